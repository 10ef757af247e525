#pragma once

#include "store/Tag.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tolvan {

class ColorChoice;

// One tag of the sheet: its colour, its name, "unused" when no card carries it, its card count and a trash button.
class TagRow : public QWidget {
    Q_OBJECT
public:
    TagRow(const Tag& tag, qint64 cardCount, QWidget* parent = nullptr);

    const Tag& tag() const { return m_tag; }
    void setTag(const Tag& tag, qint64 cardCount);
    QLabel* unusedLabel() const { return m_unused; }
    QLabel* countLabel() const { return m_count; }
    ColorChoice* colorChoice() const { return m_color; }
    QPushButton* trashButton() const { return m_trash; }

signals:
    void recolored(const Tag& tag, const QString& color);
    void deleteRequested(const Tag& tag);

private:
    Tag m_tag;
    ColorChoice* m_color;
    QLabel* m_name;
    QLabel* m_unused;
    QLabel* m_count;
    QPushButton* m_trash;
};

} // namespace tolvan
