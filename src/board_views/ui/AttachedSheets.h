#pragma once

#include <QObject>
#include <QPointer>

namespace tolvan {

class BoardModel;

// Keeps the board told whether any window of the app has a sheet attached: a window-modal dialog shown over it.
// Every show and hide of a window-modal window anywhere in the app asks for a fresh look over all windows, on the
// next turn of the event loop; the board hears only of changes.
class AttachedSheets : public QObject {
    Q_OBJECT
public:
    explicit AttachedSheets(BoardModel* board, QObject* parent = nullptr);
    ~AttachedSheets() override;

    // Whether a window of the application has a sheet attached now.
    static bool anyWindowHasSheet();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recount();

    QPointer<BoardModel> m_board;
    bool m_recountPosted = false;
};

} // namespace tolvan
