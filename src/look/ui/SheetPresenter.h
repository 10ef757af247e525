#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tolvan {

// One sheet over a window that follows a value of a model: shown window-modal while the value asks for it, built
// afresh by its factory each time, and gone when the value says nothing is pending. Closing the sheet by any route
// (its own buttons, Escape, its window's close) runs dismissed once; a sheet that the presenter closes or replaces
// itself answers nothing.
class SheetPresenter : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<QDialog*(QWidget* parent)>;

    // The owner's window becomes the sheets' parent.
    explicit SheetPresenter(QWidget* owner);
    ~SheetPresenter() override;

    // Shows the sheet the factory makes (a factory that makes none shows nothing), in place of one shown.
    void present(const Factory& factory, std::function<void()> dismissed);
    // Closes the sheet shown, without running its dismissed.
    void close();
    QDialog* sheet() const { return m_sheet; }

signals:
    // The sheet went, by any route.
    void sheetGone();

private:
    QPointer<QWidget> m_owner;
    QPointer<QDialog> m_sheet;
};

} // namespace tolvan
