#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tolvan {

class SectionHeading;

// A section of the analytics page: its heading, with what the section shows in a column under it.
class AnalyticsSection : public QWidget {
    Q_OBJECT
public:
    AnalyticsSection(const QString& title, QWidget* parent);

protected:
    SectionHeading* heading() const { return m_heading; }
    // Adds a widget under the heading and what came before it.
    void addPart(QWidget* part);

private:
    QVBoxLayout* m_column;
    SectionHeading* m_heading;
};

// Wrapping lines in the secondary colour, 10 points unless told.
QLabel* analyticsSecondaryLines(QWidget* parent, qreal points = 10);
// A line at the trailing edge (the total lines and the check line).
QLabel* analyticsTrailingLine(QWidget* parent);

} // namespace tolvan
