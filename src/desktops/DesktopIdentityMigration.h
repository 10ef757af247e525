#pragma once

#include "folders/SaveChooser.h"
#include "platform/Defaults.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <optional>

namespace tolvan {

// The desktop names and colours that earlier versions kept in the standard defaults. Desktops now take their name
// and colour from their card, so nothing shows these any more; this model reads them, decides once per launch
// whether to tell the user, and lets the user review, export, acknowledge or delete them. It never writes the three
// keys of earlier versions (it only removes them, on request); the one key it writes is its acknowledgement.
//
// The flags and texts notify only when their value changes; every assignment of legacy notifies.
class DesktopIdentityMigration : public QObject {
    Q_OBJECT
public:
    struct Legacy {
        QMap<QString, QString> labels; // key to desktop name
        QMap<QString, QString> colors; // key to colour text
        QStringList chosenColors;      // keys whose colour the user chose, in stored order, duplicates kept
        bool operator==(const Legacy&) const = default;
        bool isEmpty() const { return labels.isEmpty() && colors.isEmpty() && chosenColors.isEmpty(); }
    };

    static QString labelsKey() { return QStringLiteral("workspaceLabels"); }
    static QString colorsKey() { return QStringLiteral("workspaceColors"); }
    static QString chosenColorsKey() { return QStringLiteral("workspaceColors.chosen"); }
    static QString acknowledgedKey() { return QStringLiteral("desktopIdentityMigration.acknowledged"); }
    static QString proposedExportName() { return QStringLiteral("Tolvan desktop names.json"); }
    static QString exportMessage() {
        return QStringLiteral("Export the desktop names and colors earlier versions stored.");
    }

    // Reads the keys at once; decides nothing about the notice.
    explicit DesktopIdentityMigration(Defaults defaults, QObject* parent = nullptr);

    const Legacy& legacy() const { return m_legacy; }
    bool isPresentationRequested() const { return m_isPresentationRequested; }
    bool isRevealed() const { return m_isRevealed; }
    bool isConfirmingDelete() const { return m_isConfirmingDelete; }
    const std::optional<QString>& exportedFileName() const { return m_exportedFileName; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const Defaults& defaults() const { return m_defaults; }

    void setLegacy(Legacy legacy);
    void setPresentationRequested(bool requested);
    void setRevealed(bool revealed);
    void setConfirmingDelete(bool confirming);
    void setExportedFileName(std::optional<QString> name);
    void setErrorMessage(std::optional<QString> message);

    // The panel in which an export's file is chosen (held, not owned; none: every export is cancelled).
    void setSaveChooser(SaveChooser* chooser) { m_chooser = chooser; }

    // The three keys as stored: a dictionary counts only when every value is a text, the array only when every
    // element is; anything else reads as empty.
    Legacy readLegacy() const;
    // Reads the keys again and asks for the notice when it is due. Never withdraws a request.
    void reload();
    // Reads the keys again, nothing else (the window does it each time it is shown).
    void refresh();
    // Whether the notice is due: names or chosen colours are stored and they are not the ones last acknowledged.
    bool needsNotice() const;
    // The SHA-256 of the names, the chosen colours and the set of chosen keys, as 64 lower-case hexadecimal digits.
    // Neither the order nor the duplicates of chosenColors, nor the colours of keys not chosen, change it.
    static QString fingerprint(const QMap<QString, QString>& labels, const QMap<QString, QString>& colors,
                               const QStringList& chosenColors);
    // The sentence the window shows.
    QString summary() const;
    // The old names, sorted as a file manager sorts names, while they are revealed; else none.
    QStringList revealedNames() const;
    // Stores the fingerprint of what is read now as acknowledged.
    void acknowledge();

    // Asks for a file with the save chooser and writes the export there; reports through exportedFileName and
    // errorMessage, throws nothing.
    QCoro::Task<> exportLegacy();
    // The export after the file was chosen: writes a new file, then acknowledges. Throws what failed.
    void writeExport(const QUrl& file);
    // The three collections as one JSON object (keys sorted, "/" not escaped, UTF-8), indented when pretty.
    static QByteArray exportData(bool pretty, const QMap<QString, QString>& labels,
                                 const QMap<QString, QString>& colors, const QStringList& chosenColors);

    // Removes the three keys and acknowledges what remains, only while a deletion is being confirmed.
    void deleteLegacy();
    // Forgets what the window showed: the names hidden, no confirmation, no export result or failure.
    void resetWindowState();

signals:
    void legacyChanged();
    void isPresentationRequestedChanged();
    void isRevealedChanged();
    void isConfirmingDeleteChanged();
    void exportedFileNameChanged();
    void errorMessageChanged();

private:
    Defaults m_defaults;
    Legacy m_legacy;
    bool m_isPresentationRequested = false;
    bool m_isRevealed = false;
    bool m_isConfirmingDelete = false;
    std::optional<QString> m_exportedFileName;
    std::optional<QString> m_errorMessage;
    SaveChooser* m_chooser = nullptr;
};

// Creates the file (never replacing or truncating one, owner read and write only) and writes the bytes. Throws the
// SystemError of the failing call (EIO when it set no errno); a file that was created stays, complete or not.
void writeNewFile(const QByteArray& bytes, const QUrl& file);

// The failure line of an export.
QString exportFailureText(const std::exception_ptr& error);

} // namespace tolvan
