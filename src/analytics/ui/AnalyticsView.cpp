#include "analytics/ui/AnalyticsView.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsBarChart.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"
#include "base/PostedTask.h"
#include "look/ui/Banners.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {

namespace Rules = AnalyticsViewRules;

namespace {

// Wrapping lines in the secondary colour, 10 points unless told.
QLabel* secondaryLines(QWidget* parent, qreal points = 10) {
    auto* label = secondaryTextLabel(QString(), points, parent);
    label->setWordWrap(true);
    return label;
}

// A line at the trailing edge (the total lines and the check line).
QLabel* trailingLine(QWidget* parent) {
    auto* label = secondaryLines(parent);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setContentsMargins(0, scaledPixels(4), 0, 0);
    return label;
}

void fillPicker(QComboBox* picker, const QList<Rules::PickerItem>& items, int selected) {
    const QSignalBlocker blocker(picker);
    picker->clear();
    int selectedRow = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Option names are shown as they are; the data tells the item's place among the options.
        picker->addItem(items[i].title, int(i));
        if (i == selected)
            selectedRow = picker->count() - 1;
        if (items[i].separatorAfter)
            picker->insertSeparator(picker->count());
    }
    picker->setCurrentIndex(selectedRow);
}

} // namespace

AnalyticsView::AnalyticsView(AnalyticsModel& model, QWidget* parent)
    : QScrollArea(parent)
    , m_model(&model) {
    setObjectName(QStringLiteral("analytics"));
    setMinimumSize(scaledPixels(700), scaledPixels(560));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_page = new QWidget();
    m_page->setObjectName(QStringLiteral("analyticsPage"));
    m_column = new QVBoxLayout(m_page);
    m_column->setSpacing(scaledPixels(24));
    const int padding = scaledPixels(18);
    m_column->setContentsMargins(padding, padding, padding, padding);

    // 1. The error banner, while there is an error.
    m_bannerSlot = new QWidget(m_page);
    m_bannerSlot->setLayout(new QVBoxLayout());
    m_bannerSlot->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_bannerSlot);
    // 2. The filters, 3. the running line.
    buildFilters();
    m_running = new QWidget(m_page);
    auto* runningRow = new QHBoxLayout(m_running);
    runningRow->setContentsMargins(0, 0, 0, 0);
    runningRow->setSpacing(scaledPixels(6));
    m_runningIcon = new QLabel(m_running);
    m_runningText = secondaryLines(m_running);
    runningRow->addWidget(m_runningIcon);
    runningRow->addWidget(m_runningText, 1);
    m_column->addWidget(m_running);

    // 4. The cards waiting on others.
    QWidget* stuck = section(QStringLiteral("Waiting on Others for more than a week"), m_stuckHeading);
    m_stuckHeading->setSubtitle(QStringLiteral("Longest first."));
    m_stuckEmpty = secondaryTextLabel(QStringLiteral("Nothing has been waiting more than seven days."), 13, stuck);
    m_stuckEmpty->setContentsMargins(0, scaledPixels(6), 0, scaledPixels(6));
    m_stuckRows = new RowsView(stuck);
    m_stuckRows->setObjectName(QStringLiteral("analytics.stuck"));
    stuck->layout()->addWidget(m_stuckEmpty);
    stuck->layout()->addWidget(m_stuckRows);
    m_column->addWidget(makeDivider(m_page));

    // 6. Hours per project.
    QWidget* weekly = section(QStringLiteral("Hours per project"), m_weeklyHeading);
    m_weeklyEmpty = new EmptyChartHint(weekly);
    m_weeklyChart = new AnalyticsBarChart(220, AnalyticsBarChart::ValueAxis::hours, weekly);
    m_weeklyChart->setObjectName(QStringLiteral("analytics.weeklyChart"));
    weekly->layout()->addWidget(m_weeklyEmpty);
    weekly->layout()->addWidget(m_weeklyChart);
    m_column->addWidget(makeDivider(m_page));

    // 8. Cards completed.
    QWidget* completions = section(QStringLiteral("Cards completed"), m_completionsHeading);
    m_completionsHeading->setSubtitle(
        QStringLiteral("Last eight weeks, by the week each card last moved into Complete."));
    m_completionsChart = new AnalyticsBarChart(160, AnalyticsBarChart::ValueAxis::cards, completions);
    m_completionsChart->setObjectName(QStringLiteral("analytics.completionsChart"));
    completions->layout()->addWidget(m_completionsChart);
    m_column->addWidget(makeDivider(m_page));

    // 10. The range, 11. where the time went.
    buildRange();
    QWidget* projects = section(QStringLiteral("Where the time went"), m_projectsHeading);
    m_projectsEmpty = secondaryTextLabel(QStringLiteral("Nothing tracked yet."), 13, projects);
    m_projectRows = new RowsView(projects);
    m_projectRows->setObjectName(QStringLiteral("analytics.projects"));
    m_projectsTotal = trailingLine(projects);
    m_projectsCaption = secondaryLines(projects);
    m_projectsCaption->setContentsMargins(0, scaledPixels(2), 0, 0);
    for (QWidget* child : {static_cast<QWidget*>(m_projectsEmpty), static_cast<QWidget*>(m_projectRows),
                           static_cast<QWidget*>(m_projectsTotal), static_cast<QWidget*>(m_projectsCaption)})
        projects->layout()->addWidget(child);
    m_column->addWidget(makeDivider(m_page));

    // 13. Time per day.
    QWidget* daily = section(QStringLiteral("Time per day"), m_dailyHeading);
    m_dailyEmpty = new EmptyChartHint(daily);
    m_dailyChart = new AnalyticsBarChart(200, AnalyticsBarChart::ValueAxis::hours, daily);
    m_dailyChart->setObjectName(QStringLiteral("analytics.dailyChart"));
    daily->layout()->addWidget(m_dailyEmpty);
    daily->layout()->addWidget(m_dailyChart);
    m_column->addWidget(makeDivider(m_page));

    // 15. How it was recorded, with its divider, while there is on-desktop time.
    m_recordingSection = section(QStringLiteral("How it was recorded"), m_recordingHeading);
    m_recordingSection->setObjectName(QStringLiteral("analytics.recording"));
    m_recordingRows = new RowsView(m_recordingSection);
    m_recordingTotal = trailingLine(m_recordingSection);
    auto* recordingCaption =
        secondaryTextLabel(QStringLiteral("On-desktop time leaves out gaps of more than 5 minutes without input."), 10,
                           m_recordingSection);
    m_recordingSection->layout()->addWidget(m_recordingRows);
    m_recordingSection->layout()->addWidget(m_recordingTotal);
    m_recordingSection->layout()->addWidget(recordingCaption);
    m_recordingDivider = makeDivider(m_page);
    m_column->addWidget(m_recordingDivider);

    // 16. How the work felt.
    QWidget* mood = section(QStringLiteral("How the work felt"), m_moodHeading);
    m_moodEmpty = secondaryTextLabel(QStringLiteral("Nothing tracked yet."), 13, mood);
    m_moodRows = new RowsView(mood);
    m_moodRows->setObjectName(QStringLiteral("analytics.mood"));
    m_moodFooter = new RowsView(mood);
    m_moodCaption = secondaryLines(mood);
    for (QWidget* child : {static_cast<QWidget*>(m_moodEmpty), static_cast<QWidget*>(m_moodRows),
                           static_cast<QWidget*>(m_moodFooter), static_cast<QWidget*>(m_moodCaption)})
        mood->layout()->addWidget(child);
    m_column->addWidget(makeDivider(m_page));

    // 18. How sessions ended.
    QWidget* endings = section(QStringLiteral("How sessions ended"), m_endingsHeading);
    m_endingsNotice = secondaryLines(endings, 13);
    m_endingRows = new RowsView(endings);
    m_endingRows->setObjectName(QStringLiteral("analytics.endings"));
    m_endingsCheck = trailingLine(endings);
    m_unrated = new QWidget(endings);
    auto* unrated = new QVBoxLayout(m_unrated);
    unrated->setContentsMargins(0, scaledPixels(6), 0, 0);
    unrated->setSpacing(scaledPixels(4));
    for (int i = 0; i < 3; ++i) {
        // The first line in the text colour, the others below it in the secondary one.
        QLabel* line = i == 0 ? plainLabel(QString(), m_unrated) : secondaryTextLabel(QString(), 10, m_unrated);
        line->setWordWrap(true);
        unrated->addWidget(line);
        m_unratedLines.append(line);
    }
    for (QWidget* child : {static_cast<QWidget*>(m_endingsNotice), static_cast<QWidget*>(m_endingRows),
                           static_cast<QWidget*>(m_endingsCheck), m_unrated})
        endings->layout()->addWidget(child);
    m_column->addStretch(1);
    setWidget(m_page);

    // Each section redraws when what it shows changes.
    connect(&model, &AnalyticsModel::errorMessageChanged, this, &AnalyticsView::refreshBanner);
    for (auto signal : {&AnalyticsModel::projectOptionsChanged, &AnalyticsModel::projectFilterChanged,
                        &AnalyticsModel::tagOptionsChanged, &AnalyticsModel::tagFilterChanged,
                        &AnalyticsModel::cardOptionsChanged, &AnalyticsModel::cardFilterChanged})
        connect(&model, signal, this, &AnalyticsView::refreshFilters);
    connect(&model, &AnalyticsModel::stuckInWaitingChanged, this, &AnalyticsView::refreshStuck);
    connect(&model, &AnalyticsModel::weeklyChanged, this, &AnalyticsView::refreshWeekly);
    connect(&model, &AnalyticsModel::hasAnyTrackedTimeChanged, this, &AnalyticsView::refreshWeekly);
    connect(&model, &AnalyticsModel::completionsChanged, this, &AnalyticsView::refreshCompletions);
    connect(&model, &AnalyticsModel::rangeChanged, this, &AnalyticsView::refreshRange);
    connect(&model, &AnalyticsModel::dailyChanged, this, &AnalyticsView::refreshDaily);
    connect(&model, &AnalyticsModel::snapshotChanged, this, &AnalyticsView::refreshSnapshotSections);
    refreshAll();
}

AnalyticsView::~AnalyticsView() = default;

QWidget* AnalyticsView::section(const QString& title, SectionHeading*& heading) {
    auto* body = new QWidget(m_page);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scaledPixels(10));
    heading = new SectionHeading(title, body);
    column->addWidget(heading);
    m_column->addWidget(body);
    return body;
}

void AnalyticsView::buildFilters() {
    auto* row = new QWidget(m_page);
    row->setObjectName(QStringLiteral("analytics.filters"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scaledPixels(12));
    const auto picker = [&](const QString& name, bool stretches) {
        auto* combo = new QComboBox(row);
        combo->setAccessibleName(name);
        combo->setObjectName(QStringLiteral("analytics.filter.") + name.toLower());
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        layout->addWidget(combo, stretches ? 1 : 0);
        return combo;
    };
    m_projectPicker = picker(QStringLiteral("Project"), false);
    m_tagPicker = picker(QStringLiteral("Tag"), false);
    m_cardPicker = picker(QStringLiteral("Card"), true);
    m_cardPicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cardPicker->setMinimumContentsLength(16);
    const auto chosen = [this](QComboBox* combo, bool (*choose)(AnalyticsModel&, int)) {
        connect(combo, &QComboBox::activated, this, [this, combo, choose](int row) {
            if (m_model)
                choose(*m_model, combo->itemData(row).toInt());
        });
    };
    chosen(m_projectPicker, &Rules::chooseProject);
    chosen(m_tagPicker, &Rules::chooseTag);
    chosen(m_cardPicker, &Rules::chooseCard);
    m_column->addWidget(row);
}

void AnalyticsView::buildRange() {
    m_rangeControl = new QWidget(m_page);
    m_rangeControl->setObjectName(QStringLiteral("analytics.range"));
    m_rangeControl->setAccessibleName(QStringLiteral("Time range"));
    auto* layout = new QHBoxLayout(m_rangeControl);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_rangeButtons = new QButtonGroup(m_rangeControl);
    m_rangeButtons->setExclusive(true);
    for (StatsRange range : allStatsRanges()) {
        auto* button = new QPushButton(title(range), m_rangeControl);
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("analytics.range.") + rawValue(range));
        m_rangeButtons->addButton(button, int(range));
        layout->addWidget(button);
        // Every click sets the range, also the selected one (the model ignores an equal range).
        connect(button, &QPushButton::clicked, this, [this, range] {
            if (m_model)
                m_model->setRange(range);
        });
    }
    layout->addStretch(1);
    m_column->addWidget(m_rangeControl);
}

void AnalyticsView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    if (event->spontaneous())
        return; // the window came back from being minimised, it was not opened
    postTask(this, [model = m_model]() -> QCoro::Task<> {
        if (model)
            co_await model->resetAndReload(QDateTime::currentDateTimeUtc(), Calendar::current());
    });
}

void AnalyticsView::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    // The children take the new palette after this page: redraw once they all have it.
    if (event->type() == QEvent::PaletteChange && m_model)
        QTimer::singleShot(0, this, [this] {
            if (m_model)
                refreshAll();
        });
}

void AnalyticsView::refreshBanner() {
    auto* layout = m_bannerSlot->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& message = m_model->errorMessage();
    m_bannerSlot->setVisible(message.has_value());
    if (message) {
        layout->addWidget(makeErrorBanner(
            *message,
            [model = m_model] {
                if (model)
                    model->setErrorMessage(std::nullopt);
            },
            m_bannerSlot));
    }
}

void AnalyticsView::refreshFilters() {
    fillPicker(m_projectPicker, Rules::projectPickerItems(*m_model), Rules::projectPickerIndex(*m_model));
    fillPicker(m_tagPicker, Rules::tagPickerItems(*m_model), Rules::tagPickerIndex(*m_model));
    fillPicker(m_cardPicker, Rules::cardPickerItems(*m_model), Rules::cardPickerIndex(*m_model));
}

void AnalyticsView::refreshRunning() {
    const auto text = Rules::runningLineText(m_model->snapshot());
    m_running->setVisible(text.has_value());
    if (!text)
        return;
    m_runningText->setText(*text);
    m_running->setAccessibleName(*text);
    const int side = scaledPixels(12);
    const QColor secondary = resolved(Rules::secondaryText, *this);
    if (m_model->snapshot().running->kind == AnalyticsSnapshot::RecordingKind::focus) {
        m_runningIcon->setPixmap(symbolPixmap(QStringLiteral("record.circle"), side, secondary, devicePixelRatioF()));
    } else {
        QPixmap mark(side * devicePixelRatioF(), side * devicePixelRatioF());
        mark.setDevicePixelRatio(devicePixelRatioF());
        mark.fill(Qt::transparent);
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(secondary);
        painter.drawRoundedRect(QRectF(0.5, 0.5, side * 11.0 / 12.0, side * 11.0 / 12.0), 2.5, 2.5);
        painter.end();
        m_runningIcon->setPixmap(mark);
    }
}

void AnalyticsView::refreshStuck() {
    QList<RowsView::Row> rows;
    for (const auto& source : Rules::stuckRows(m_model->stuckInWaiting())) {
        RowsView::Row row;
        row.name = source.name;
        row.caption = source.caption;
        row.trailing = source.trailing;
        row.trailingWarns = source.trailingWarns;
        rows.append(row);
    }
    m_stuckEmpty->setVisible(rows.isEmpty());
    m_stuckRows->setVisible(!rows.isEmpty());
    m_stuckRows->setRows(std::move(rows));
}

void AnalyticsView::refreshWeekly() {
    m_weeklyHeading->setSubtitle(Rules::weeklySubtitle(m_model->snapshot()));
    const auto empty = m_model->weeklyEmptyText();
    m_weeklyEmpty->setVisible(empty.has_value());
    m_weeklyChart->setVisible(!empty.has_value());
    if (empty) {
        m_weeklyEmpty->setMessage(*empty);
        return;
    }
    const bool dark = isDark(*this);
    const QStringList colors = Rules::seriesColorTexts(m_model->seriesNames(), m_model->seriesColors());
    QList<AnalyticsBarChart::Series> series;
    for (qsizetype i = 0; i < m_model->seriesNames().size(); ++i) {
        const auto hex = Rules::seriesColorHex(colors[i], dark);
        AnalyticsBarChart::Series s{
            m_model->seriesNames()[i], hex ? QColor(*hex) : resolved(Rules::secondaryText, *this), {}};
        for (const QString& week : m_model->weekLabels()) {
            qreal hours = 0;
            for (const WeeklyChartRow& row : m_model->weeklyRows()) {
                if (row.weekLabel == week && row.seriesName == s.name)
                    hours = row.hours;
            }
            s.values.append(hours);
        }
        series.append(std::move(s));
    }
    QStringList weeks;
    for (const QString& week : m_model->weekLabels())
        weeks.append(Rules::chartCategoryLabel(week));
    m_weeklyChart->setData(weeks, series, Rules::weeklyLegendShown(m_model->seriesNames()));
}

void AnalyticsView::refreshCompletions() {
    QStringList weeks;
    AnalyticsBarChart::Series cards{QStringLiteral("Cards"), palette().color(QPalette::Highlight), {}};
    for (const CompletionRow& row : m_model->completions()) {
        weeks.append(Rules::chartCategoryLabel(row.weekLabel));
        cards.values.append(qreal(row.count));
    }
    m_completionsChart->setData(weeks, {cards}, false);
}

void AnalyticsView::refreshRange() {
    if (QAbstractButton* button = m_rangeButtons->button(int(m_model->range())))
        button->setChecked(true);
    // The chosen segment also reads in bold: a checked button alone is faint in some styles.
    for (QAbstractButton* button : m_rangeButtons->buttons()) {
        QFont font = button->font();
        font.setBold(button->isChecked());
        button->setFont(font);
    }
}

void AnalyticsView::refreshProjects() {
    const AnalyticsSnapshot& snapshot = m_model->snapshot();
    m_projectsHeading->setSubtitle(snapshot.rangeLabel);
    const bool empty = snapshot.projectRows.isEmpty();
    m_projectsEmpty->setVisible(empty);
    m_projectRows->setVisible(!empty);
    m_projectsTotal->setVisible(!empty);
    QList<RowsView::Row> rows;
    qint64 minutes = 0;
    for (const auto& source : Rules::projectRows(snapshot, isDark(*this))) {
        RowsView::Row row;
        row.mark = RowsView::Mark::dot;
        row.dotHex = source.markColorHex;
        row.name = source.name;
        row.caption = source.caption;
        row.percent = source.percent;
        row.trailing = source.trailing;
        row.accessibleName = source.accessibleName;
        rows.append(row);
    }
    for (const auto& row : snapshot.projectRows)
        minutes += row.displayMinutes;
    m_projectRows->setRows(std::move(rows));
    m_projectsTotal->setText(Rules::totalLine(snapshot, minutes));
    const auto caption = empty ? std::nullopt : Rules::projectCaption(snapshot);
    m_projectsCaption->setVisible(caption.has_value());
    m_projectsCaption->setText(caption.value_or(QString()));
}

void AnalyticsView::refreshDaily() {
    m_dailyHeading->setSubtitle(m_model->dailyCaption());
    const auto empty = m_model->dailyEmptyText();
    m_dailyEmpty->setVisible(empty.has_value());
    m_dailyChart->setVisible(!empty.has_value());
    if (empty) {
        m_dailyEmpty->setMessage(*empty);
        return;
    }
    const DailyChart& daily = m_model->daily();
    const bool perDay = m_model->dailyAxisDateFormat().has_value();
    QStringList days;
    for (qsizetype d = 0; d < daily.days.size(); ++d) {
        // Category labels must differ: days left unlabelled get a distinct number of invisible marks.
        const bool labelled = perDay || d % 7 == 0;
        days.append(labelled ? m_model->dailyAxisText(daily.days[d].interval.start)
                             : QString(int(d) + 1, QChar(0x200B)));
    }
    const bool dark = isDark(*this);
    const QStringList colors = Rules::seriesColorTexts(daily.seriesNames, daily.seriesColors);
    QList<AnalyticsBarChart::Series> series;
    for (qsizetype i = 0; i < daily.seriesNames.size(); ++i) {
        const auto hex = Rules::seriesColorHex(colors[i], dark);
        AnalyticsBarChart::Series s{
            daily.seriesNames[i], hex ? QColor(*hex) : resolved(Rules::secondaryText, *this), {}};
        for (const DailyChart::Day& day : daily.days) {
            qreal hours = 0;
            for (const auto& segment : day.segments) {
                if (segment.seriesName == s.name)
                    hours = qreal(segment.seconds) / 3600.0;
            }
            s.values.append(hours);
        }
        series.append(std::move(s));
    }
    m_dailyChart->setData(days, series, true);
}

void AnalyticsView::refreshRecording() {
    const AnalyticsSnapshot& snapshot = m_model->snapshot();
    const bool shown = Rules::showsRecordingSplit(snapshot);
    m_recordingSection->setVisible(shown);
    m_recordingDivider->setVisible(shown);
    if (!shown)
        return;
    m_recordingHeading->setSubtitle(snapshot.rangeLabel);
    QList<RowsView::Row> rows;
    const auto sources = Rules::recordingListRows(snapshot);
    qint64 minutes = 0;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        RowsView::Row row;
        row.mark = i == 0 ? RowsView::Mark::hourglass : RowsView::Mark::onDesktop;
        row.name = sources[i].name;
        row.trailing = sources[i].trailing;
        row.accessibleName = sources[i].accessibleName;
        rows.append(row);
    }
    for (const auto& row : Rules::recordingRows(snapshot))
        minutes += row.displayMinutes;
    m_recordingRows->setRows(std::move(rows));
    m_recordingTotal->setText(Rules::totalLine(snapshot, minutes));
}

void AnalyticsView::refreshMood() {
    const AnalyticsSnapshot& snapshot = m_model->snapshot();
    m_moodHeading->setSubtitle(snapshot.rangeLabel);
    const bool empty = snapshot.totalSeconds == 0;
    m_moodEmpty->setVisible(empty);
    m_moodRows->setVisible(!empty);
    m_moodFooter->setVisible(!empty);
    const auto caption = Rules::moodCaption(snapshot);
    m_moodCaption->setVisible(!empty && caption.has_value());
    m_moodCaption->setText(caption.value_or(QString()));
    QList<RowsView::Row> rows;
    const auto rungs = Rules::moodRungs(snapshot);
    for (qsizetype i = 0; i < rungs.size(); ++i) {
        RowsView::Row row;
        row.mark = RowsView::Mark::emojiChip;
        row.leading = rungs[i].emoji;
        row.chip = rungs[i].chip;
        row.chipText = rungs[i].chipText;
        row.chipBackground = rungs[i].chipBackground;
        row.name = rungs[i].name;
        row.nameColor = rungs[i].nameColor;
        row.percent = rungs[i].percent;
        row.trailing = rungs[i].duration;
        row.accessibleName = rungs[i].accessibleName;
        const bool unrated = i == rungs.size() - 1;
        row.ruleAbove = unrated;
        row.ruleBelow = !unrated;
        rows.append(row);
    }
    m_moodRows->setRows(std::move(rows));
    RowsView::Row footer;
    footer.name = Rules::moodFooterLabel(snapshot);
    footer.nameColor = Rules::secondaryText;
    footer.percent = Rules::moodFooterPercent(snapshot);
    footer.trailing = Rules::moodFooterDuration(snapshot);
    footer.ruleBelow = false;
    m_moodFooter->setRows({footer});
}

void AnalyticsView::refreshEndings() {
    const AnalyticsSnapshot& snapshot = m_model->snapshot();
    m_endingsHeading->setSubtitle(Rules::endingsSubtitle(snapshot));
    const auto notice = Rules::endingsNotice(snapshot);
    m_endingsNotice->setVisible(notice.has_value());
    m_endingsNotice->setText(notice.value_or(QString()));
    m_endingRows->setVisible(!notice);
    m_endingsCheck->setVisible(!notice);
    QList<RowsView::Row> rows;
    for (const auto& line : Rules::endingLines(snapshot)) {
        RowsView::Row row;
        row.mark = RowsView::Mark::symbol;
        row.leading = line.symbol;
        row.name = line.title;
        row.subline = line.explanation;
        row.trailing = line.duration;
        row.accessibleName = line.accessibleName;
        rows.append(row);
    }
    m_endingRows->setRows(std::move(rows));
    m_endingsCheck->setText(Rules::endingsCheckLine(snapshot));
    const QStringList lines = Rules::unratedLines(snapshot);
    m_unrated->setVisible(!lines.isEmpty());
    for (qsizetype i = 0; i < m_unratedLines.size(); ++i) {
        m_unratedLines[i]->setVisible(i < lines.size());
        m_unratedLines[i]->setText(lines.value(i));
    }
}

void AnalyticsView::refreshSnapshotSections() {
    refreshRunning();
    refreshWeekly(); // its subtitle tells of on-desktop time
    refreshProjects();
    refreshDaily(); // its caption is the range's
    refreshRecording();
    refreshMood();
    refreshEndings();
}

void AnalyticsView::refreshAll() {
    refreshBanner();
    refreshFilters();
    refreshStuck();
    refreshCompletions();
    refreshRange();
    refreshSnapshotSections();
}

} // namespace tolvan
