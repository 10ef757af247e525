#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tolvan {

class DesktopIdentityMigration;

// The window "Desktop Names": what earlier versions stored about desktops, explained, the names listed on request,
// and the buttons that export, delete or dismiss them. It keeps no state of its own: every flag and text lives in
// the model. Showing the window reads the keys again; hiding it by any route forgets what it showed. The window
// takes exactly the size of its content, 440 points wide.
class DesktopIdentityMigrationView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* identifier = "desktopNames";
    static constexpr const char* windowTitleText = "Desktop Names";

    // A top-level window over the model, which must outlive it.
    explicit DesktopIdentityMigrationView(DesktopIdentityMigration* model, QWidget* parent = nullptr);
    ~DesktopIdentityMigrationView() override;

    // The deletion confirmation while it is shown, else null.
    QMessageBox* confirmation() const { return m_confirmation; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    QWidget* makeSymbolLine(const char* name, QLabel*& symbol, QLabel*& text);
    void update();
    void updateNames();
    void colourSymbols();
    void fitToContent();
    void followConfirmation();

    DesktopIdentityMigration* m_model;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_showNames = nullptr;
    QScrollArea* m_names = nullptr;
    QWidget* m_namesContent = nullptr;
    QWidget* m_exported = nullptr;
    QLabel* m_exportedSymbol = nullptr;
    QLabel* m_exportedText = nullptr;
    QWidget* m_failure = nullptr;
    QLabel* m_failureSymbol = nullptr;
    QLabel* m_failureText = nullptr;
    QPointer<QMessageBox> m_confirmation;
};

// Opens the window "desktopNames" when the model asks for it: while the board window's root view is shown, and
// once when it is first shown, each request opens (or brings forward) the window and is then cleared. Lives as a
// child of the root view.
class DesktopIdentityMigrationPresenter : public QObject {
    Q_OBJECT
public:
    DesktopIdentityMigrationPresenter(DesktopIdentityMigration* model, QWidget* rootView,
                                      std::function<void()> openWindow);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present();

    QPointer<DesktopIdentityMigration> m_model;
    QWidget* m_rootView;
    std::function<void()> m_openWindow;
};

} // namespace tolvan
