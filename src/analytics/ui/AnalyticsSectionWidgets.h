#pragma once

#include "analytics/AnalyticsViewRules.h"
#include "look/ThemeColor.h"
#include "look/ui/PlainLabel.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPainter;

namespace tolvan {

// A colour pair of the analytics rules, resolved for the widget's look when drawn.
QColor resolved(DynamicColor pair, const QWidget& widget);
bool isDark(const QWidget& widget);

// The heading of a section: the title, and the subtitle in the secondary colour when there is one.
class SectionHeading : public QWidget {
    Q_OBJECT
public:
    explicit SectionHeading(const QString& title, QWidget* parent = nullptr);
    void setSubtitle(const std::optional<QString>& subtitle);

private:
    QLabel* m_subtitle;
};

// What stands where a chart would: the message centred on a rounded, faint fill at least 120 points high.
class EmptyChartHint : public QWidget {
    Q_OBJECT
public:
    explicit EmptyChartHint(QWidget* parent = nullptr);
    void setMessage(const QString& message);
    const QString& message() const { return m_message; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_message;
};

// The rows of a list section, painted in one widget (a list may hold hundreds of cards), each followed by a rule.
// Rows read as one for accessibility get a bare child named by the row's texts.
class RowsView : public QWidget {
    Q_OBJECT
public:
    enum class Mark { none, dot, hourglass, onDesktop, emojiChip, symbol };
    struct Row {
        Mark mark = Mark::none;
        QString leading; // the emoji or the symbol
        std::optional<QString> dotHex;
        QString chip; // the mood chip's text
        DynamicColor chipText{u"#000000", u"#000000"};
        DynamicColor chipBackground{u"#000000", u"#000000"};
        QString name;
        DynamicColor nameColor = AnalyticsViewRules::text;
        QString caption; // after the name, small and secondary
        QString subline; // under the name, small and secondary
        std::optional<QString> percent;
        QString trailing;
        bool trailingWarns = false;
        QString accessibleName; // empty: not combined
        bool ruleAbove = false; // the faint rule before the unrated rung
        bool ruleBelow = true;
    };

    explicit RowsView(QWidget* parent = nullptr);
    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Ink;

    int rowHeight(const Row& row) const;
    void placeAccessibleRows();
    // The parts of one row, left to right: each mark answers where the name starts, the trailing texts where the
    // name's room ends.
    void paintRuleAbove(QPainter& painter, int y, const Ink& ink) const;
    int paintMark(QPainter& painter, const Row& row, const QRect& line, const Ink& ink) const;
    int paintEmojiChip(QPainter& painter, const Row& row, const QRect& line, const Ink& ink) const;
    int paintTrailing(QPainter& painter, const Row& row, const QRect& line, const Ink& ink) const;
    void paintName(QPainter& painter, const Row& row, const QRect& line, int x, int right, const Ink& ink) const;
    void paintSubline(QPainter& painter, const Row& row, const QRect& line, int x, const Ink& ink) const;

    QList<Row> m_rows;
    QList<QWidget*> m_accessible;
};

// A rule between sections.
QWidget* makeDivider(QWidget* parent);

} // namespace tolvan
