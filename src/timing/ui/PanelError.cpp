/*
 * Lays out a warning sign, a wrapping message and a close button in one row; the button's click is
 * passed on as dismissed(), and hiding the row is left to the owner.
 */
#include "timing/ui/PanelError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace tolvan {

PanelError::PanelError(QWidget* parent)
    : QFrame(parent)
    , m_message(new QLabel(this))
    , m_dismiss(new QToolButton(this)) {
    setObjectName(QStringLiteral("focusPanel.error"));
    // The object name contains a dot, which in a style sheet selector would start a class name,
    // hence the escape. The selector also keeps the background off the child widgets.
    setStyleSheet(QStringLiteral("#focusPanel\\.error { background: rgba(128, 128, 128, 0.12); border-radius: 6px; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto* sign = new QLabel(QStringLiteral("⚠"), this);
    sign->setStyleSheet(QStringLiteral("color: #FF9500;"));
    layout->addWidget(sign, 0, Qt::AlignTop);

    QFont caption = m_message->font();
    caption.setPixelSize(11);
    m_message->setFont(caption);
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(320);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Four lines at the caption's own spacing: 14 pixels a line would give 56.
    m_message->setMaximumHeight(QFontMetrics(caption).lineSpacing() * 4);
    layout->addWidget(m_message, 1, Qt::AlignTop);

    m_dismiss->setObjectName(QStringLiteral("focusPanel.error.dismiss"));
    m_dismiss->setAutoRaise(true);
    m_dismiss->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    // A click here leaves the keyboard where it was.
    m_dismiss->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_dismiss, 0, Qt::AlignTop);
    connect(m_dismiss, &QToolButton::clicked, this, &PanelError::dismissed);
}

void PanelError::setMessage(const QString& message) {
    m_message->setText(message);
}

QString PanelError::message() const {
    return m_message->text();
}

} // namespace tolvan
