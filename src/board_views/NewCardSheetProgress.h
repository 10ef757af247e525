#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>

namespace tolvan {

class Clock;

// The new-card sheet's rule for its progress line: while the board makes the folder, the line appears once
// 400 ms have passed; it goes the moment the making ends, and a making that ends sooner never shows it. Each change
// of the making state cancels the wait before it.
class NewCardSheetProgress final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds delay{400};

    // The clock must outlive every wait begun on it.
    explicit NewCardSheetProgress(Clock& clock, QObject* parent = nullptr);

    bool isCreating() const { return m_isCreating; }
    void setCreating(bool creating);
    bool showsProgress() const { return m_showsProgress; }

signals:
    void showsProgressChanged();

private:
    void setShowsProgress(bool shows);

    Clock& m_clock;
    bool m_isCreating = false;
    bool m_showsProgress = false;
    quint64 m_run = 0;
};

} // namespace tolvan
