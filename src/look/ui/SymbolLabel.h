#pragma once

#include "look/ThemeColor.h"

#include <QLabel>
#include <QString>

#include <optional>

namespace tolvan {

// A bundled symbol shown as the label's picture, side pixels across, in one of the app's colour pairs (none: the
// palette's window text colour), drawn again whenever the look changes. The label's own size is the caller's.
class SymbolLabel : public QLabel {
    Q_OBJECT
public:
    SymbolLabel(QString symbol, std::optional<DynamicColor> color, int side, QWidget* parent = nullptr);

    // A label exactly as large as its symbol.
    static SymbolLabel* fitted(QString symbol, std::optional<DynamicColor> color, int side, QWidget* parent);

    void setSymbol(QString symbol, std::optional<DynamicColor> color);
    int side() const { return m_side; }

protected:
    void changeEvent(QEvent* event) override;
    // Called before each drawing; a label whose side follows something else (its font) sets it here.
    virtual void fitSide() {}
    void setSide(int side) { m_side = side; }
    void draw();

private:
    QString m_symbol;
    std::optional<DynamicColor> m_color;
    int m_side;
};

} // namespace tolvan
