#pragma once

#include <QString>
#include <QToolButton>

class QMenu;

namespace tolvan {

// The colour control of the projects-and-tags sheet: a small swatch with a chevron that opens a menu of the eight
// palette colours by name, the one equal to the selection marked. Choosing an item only reports the slot's light
// colour (chosen); the owner writes it and sets the selection it then holds.
class ColorChoice : public QToolButton {
    Q_OBJECT
public:
    explicit ColorChoice(QString selection, QWidget* parent = nullptr);

    const QString& selection() const { return m_selection; }
    void setSelection(const QString& selection);
    QMenu* choices() const { return m_menu; }
    // Fills the menu for the selection (the menu does so itself as it opens).
    void rebuildMenu();
    QSize sizeHint() const override;

signals:
    void chosen(const QString& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_selection;
    QMenu* m_menu;
};

} // namespace tolvan
