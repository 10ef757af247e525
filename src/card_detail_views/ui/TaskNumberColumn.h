#pragma once

#include <QString>
#include <QWidget>

namespace tolvan {

// A task card's number column: the widest number reserves the width, the task's prefix is drawn at its leading edge
// in the monospaced caption font.
class TaskNumberColumn : public QWidget {
public:
    explicit TaskNumberColumn(QWidget* parent);
    void show(const QString& text, const QString& widest);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QString m_widest = QStringLiteral("00");
};

} // namespace tolvan
