/*
 * Shows a path elided to the label's present width, working from the full text in m_path, so
 * widening the label brings hidden parts back.
 */
#include "card_detail_views/ui/PathLine.h"

#include <QTextDocument>

namespace tolvan {

PathLine::PathLine(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignoring the width hint keeps the elided text from influencing the width it was cut to.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setWordWrap(false);
}

void PathLine::setPath(const QString& path) {
    m_path = path;
    // Converted so that characters such as < in a path are not read as markup.
    setToolTip(Qt::convertFromPlainText(path));
    elide();
}

void PathLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void PathLine::elide() {
    setText(fontMetrics().elidedText(m_path, Qt::ElideLeft, std::max(0, width())));
}

} // namespace tolvan
