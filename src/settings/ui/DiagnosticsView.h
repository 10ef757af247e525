#pragma once

#include "settings/Appcast.h"
#include "settings/DiagnosticRows.h"
#include "settings/DiagnosticsModel.h"
#include "settings/LaunchCadence.h"
#include "settings/UpdateChecker.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace tolvan {

// One row of the report: the label on the leading side; on the trailing side the signal's mark and the value, and
// under them the detail in the secondary colour. Every text can be selected.
class DiagnosticRow final : public QWidget {
    Q_OBJECT
public:
    explicit DiagnosticRow(const DiagnosticRows::Row& row, QWidget* parent = nullptr);
};

// The seven sections of one report, with the window's own update check (made once per report view) and the
// notice buttons. Sections whose facts change while it is shown (the notice count, the check's verdict) are drawn
// again when they change.
class ReportView final : public QWidget {
    Q_OBJECT
public:
    ReportView(DiagnosticsReport report, DiagnosticsModel& model, LaunchCadence cadence, UpdateChecker checker,
               QWidget* parent = nullptr);

private:
    // The scrolling column the report is laid out in (its layout is a QVBoxLayout).
    QWidget* makeScrollingContent();
    // The sections under their headers, the tables' names (or why there are none), and the buttons with the hint.
    void addSections(QVBoxLayout& column, QWidget* content);
    void addTables(QVBoxLayout* tables, QWidget* content);
    void addButtons(QVBoxLayout& column, QWidget* content);
    QCoro::Task<> checkForUpdates();
    void showUpdates();
    void showNotification();

    DiagnosticsReport m_report;
    QPointer<DiagnosticsModel> m_model;
    LaunchCadence m_cadence;
    UpdateChecker m_checker;
    std::optional<Appcast::Verdict> m_verdict;
    QVBoxLayout* m_updates = nullptr;
    QVBoxLayout* m_notification = nullptr;
};

// The diagnostics window's content: "Opening the shared database…" while loading, the report when ready, and
// "Could not open the shared database" with "Try again" when the load failed.
class DiagnosticsView final : public QWidget {
    Q_OBJECT
public:
    // The checker's transport reaches the feed; the app passes the standard checker.
    DiagnosticsView(DiagnosticsModel& model, UpdateChecker checker, QWidget* parent = nullptr);

    // Starts a load on a later turn (each time the window shows this content).
    void startLoad();

    ReportView* report() const { return m_report; }

private:
    void showState();

    QPointer<DiagnosticsModel> m_model;
    UpdateChecker m_checker;
    QStackedLayout* m_pages;
    QWidget* m_loading;
    QWidget* m_failure;
    QLabel* m_failureMessage;
    ReportView* m_report = nullptr;
};

} // namespace tolvan
