#pragma once

#include "base/DescribedError.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

namespace tolvan {

// Making the folder of a new card inside the folder chosen for new cards (the new-card root): how a typed name
// becomes one safe folder name, how a free name is found (the name, then the name followed by a blank and 2 … 999)
// past names that cards hold and names that exist on disk, and the failures. The name rules and the single
// creation attempt are shared with task folders and with the new-card sheet's preview.
//
// Locations are file URLs. A typed name only ever becomes one path component: every folder is
// made with mkdirat() relative to a descriptor of its parent, exclusively, so a name taken at the same moment by
// someone else is met as taken and never reused or overwritten.
class NewCardFolder {
public:
    NewCardFolder() = delete;

    // Why a new card's folder could not be made.
    class Failure : public DescribedError {
    public:
        enum class Kind {
            couldNotCreate,   // reason: the system's text for the error
            couldNotBookmark, // createdFolder, reason: the folder exists (and stays) but has no bookmark
            rootInTrash,
            rootUnavailable,
            rootMissing,
            rootNotWritable,
            nameUnusable,
            namesExhausted,
        };

        static Failure couldNotCreate(QString reason);
        static Failure couldNotBookmark(QUrl createdFolder, QString reason);
        static Failure rootInTrash() { return Failure(Kind::rootInTrash); }
        static Failure rootUnavailable() { return Failure(Kind::rootUnavailable); }
        static Failure rootMissing() { return Failure(Kind::rootMissing); }
        static Failure rootNotWritable() { return Failure(Kind::rootNotWritable); }
        static Failure nameUnusable() { return Failure(Kind::nameUnusable); }
        static Failure namesExhausted() { return Failure(Kind::namesExhausted); }

        Kind kind() const { return m_kind; }
        const QString& reason() const { return m_reason; }
        const QUrl& createdFolder() const { return m_createdFolder; }

        // The failures the new-card model clears when the typed name changes (couldNotCreate, nameUnusable,
        // namesExhausted); every other case is about the root.
        bool isNameProblem() const;
        bool isRootProblem() const { return !isNameProblem(); }

        // The user's text for the failure. typedName is the folder name that was asked for, rootName the name of
        // the new-card root; settingsPointer adds the pointer to the Settings window where it applies.
        QString message(const std::optional<QString>& typedName, const std::optional<QString>& rootName,
                        bool settingsPointer) const;
        // description(): the text without a name, a root or the Settings pointer.

        bool operator==(const Failure& other) const {
            return m_kind == other.m_kind && m_reason == other.m_reason && m_createdFolder == other.m_createdFolder;
        }

    private:
        explicit Failure(Kind kind, QString reason = QString(), QUrl createdFolder = QUrl());
        static QString compose(Kind kind, const QString& reason, const QUrl& createdFolder,
                               const std::optional<QString>& typedName, const std::optional<QString>& rootName,
                               bool settingsPointer);

        Kind m_kind;
        QString m_reason;
        QUrl m_createdFolder;
    };

    // A successful creation.
    struct Created {
        QUrl url;              // the new folder
        QByteArray bookmark;   // its bookmark
        int number = 1;        // 1 for the bare name, else the number appended
        QString requestedName; // the cleaned name that was asked for, without number
        bool bareNameHeldByACard = false;
        QUrl rootURL;                                    // the resolved new-card root
        std::optional<QByteArray> refreshedRootBookmark; // a new root bookmark when the stored one was stale

        // The notice that a numbered name was used; nothing for the bare name.
        std::optional<QString> renameNotice() const;

        bool operator==(const Created&) const = default;
    };

    // The resolved new-card root.
    struct Root {
        QUrl url;
        std::optional<QByteArray> refreshedBookmark;
        bool operator==(const Root&) const = default;
    };

    // The outcome of one creation attempt that did not succeed: the name is taken, or a failure.
    class Step {
    public:
        static Step nameTaken() { return Step(std::nullopt); }
        static Step failed(Failure failure) { return Step(std::move(failure)); }
        bool isNameTaken() const { return !m_failure.has_value(); }
        // The failure of a failed step.
        const std::optional<Failure>& failure() const { return m_failure; }
        bool operator==(const Step&) const = default;

    private:
        explicit Step(std::optional<Failure> failure)
            : m_failure(std::move(failure)) {}
        std::optional<Failure> m_failure;
    };

    // Makes a bookmark of a location; throws when it cannot (the app passes SecurityScopedBookmark::create).
    using BookmarkMaker = std::function<QByteArray(const QUrl& location)>;

    // Makes the folder of a new card. Blocks for the file-system work; run it off the main thread.
    static Created create(const QString& typedName, const QByteArray& rootBookmark, const QSet<QString>& cardPaths,
                          const BookmarkMaker& makeBookmark);

    // Resolves the root's bookmark and tests that the root is not in the Trash (rootUnavailable, rootInTrash).
    // Whether it exists or may be written shows only when a folder is made there.
    static Root resolveRoot(const QByteArray& rootBookmark);

    // Name rules.
    // Drops "/", ":", control characters and the bidirectional embeddings, overrides and isolates.
    static QString sanitizedName(const QString& text);
    // Trims white space, line breaks and full stops from both ends; nothing when nothing is left.
    static std::optional<QString> trimmedName(const QString& text);
    // True when some character is neither white space, nor default-ignorable, nor a blank-looking filler.
    static bool isUsableName(const QString& text);
    // The text for a name that isUsableName refuses.
    static QString unusableNameText();
    // The folder name for the base and a number from 1 to 999 ("Report", "Report 2", …), shortened to fit 255
    // UTF-16 units in canonical decomposition; nothing when no usable name remains.
    static std::optional<QString> candidateName(const QString& base, int number);
    // The extension of the name when it makes a folder a package, else nothing.
    static std::optional<QString> packageExtension(const QString& name);

    static constexpr int maximumNameLength = 255;
    static constexpr int highestNumber = 999;

    // Creation attempt.
    // The child of parent named name, or nothing when the name is not exactly one path component (empty, ".",
    // "..", or holding "/" or U+0000).
    static std::optional<QUrl> childURL(const QUrl& parent, const QString& name);
    // Makes the directory at child (its parent must exist); nothing on success.
    static std::optional<Step> tryCreateFolder(const QUrl& child);
    // Makes the directory name inside the open directory parentDescriptor, whose path is parentPath; nothing on
    // success.
    static std::optional<Step> tryCreateFolderAt(int parentDescriptor, const QString& parentPath, const QString& name);
    // Classifies an errno value of a failed creation as the creation attempt does.
    static Step classify(int code);

    // The comparison key of a path: trailing "/" removed (a lone "/" stays), canonical decomposition, lower case.
    static QString pathKey(const QString& path);

    // The reason text of couldNotBookmark for the error thrown by a bookmark maker.
    static QString failureReason(const std::exception_ptr& error);

    // True when the path lies in a trash: a component is exactly ".Trash" or ".Trashes", or it is inside this
    // user's freedesktop trash.
    static bool isInTrash(const QString& path);
    // The path with symbolic links resolved; the cleaned path itself when it cannot be resolved.
    static QString resolvingSymlinks(const QString& path);

    // The user texts of the new card's folder, shared by the new-card model, the sheet and the board.
    // The text for a folder that exists but is not on the board.
    static QString registrationFailureMessage(const QUrl& createdFolder, const QString& reason, bool suggestSettings);

    // Opens the directory at path for directory-relative work (O_DIRECTORY, close-on-exec; with noFollow a final
    // symbolic link is refused). Returns the descriptor, or -1 with errno set. Honours the file-system fault seam.
    static int openDirectory(const QString& path, bool noFollow);
};

} // namespace tolvan
