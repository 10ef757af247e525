/*
 * Shows a start-up error with a button that runs the callback given at construction. The view does
 * not track start-up itself: its owner passes the text through setMessage(), and the message label
 * is the only place that text is kept.
 */
#include "shell/ui/StartupFailureView.h"
#include "platform/SizeScale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tolvan {

StartupFailureView::StartupFailureView(std::function<void()> retry, QWidget* parent)
    : QWidget(parent)
    , m_retry(std::move(retry))
    , m_message(new QLabel(this))
    , m_retryButton(new QPushButton(QStringLiteral("Try again"), this)) {
    setObjectName(QStringLiteral("startupFailure"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("startupFailureIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    icon->setAlignment(Qt::AlignHCenter);

    auto* title = new QLabel(QStringLiteral("Tolvan could not start"), this);
    title->setObjectName(QStringLiteral("startupFailureTitle"));
    QFont titleFont = title->font();
    titleFont = scaledFont(titleFont, 20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);

    m_message->setObjectName(QStringLiteral("startupFailureMessage"));
    // Error text may contain angle brackets or ampersands; as plain text they are shown as they
    // are and not read as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->setMaximumWidth(640);
    m_message->setAccessibleName(QStringLiteral("Start-up error"));

    m_retryButton->setObjectName(QStringLiteral("startupRetryButton"));
    // Outside a dialog this is off by default, and Enter would then not press the focused button.
    m_retryButton->setAutoDefault(true);
    connect(m_retryButton, &QPushButton::clicked, this, [this] {
        // Without a callback the click does nothing.
        if (m_retry)
            m_retry();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addSpacing(6);
    // The message takes up to 640 points and wraps; the row centres it.
    auto* messageRow = new QHBoxLayout;
    messageRow->addStretch(1);
    // Leaving margins and spacing aside, a row 900 wide splits into 150, 600 and 150. At 1200 the
    // message's share would be 800, so its maximum of 640 holds and the sides take 280 each.
    messageRow->addWidget(m_message, 4);
    messageRow->addStretch(1);
    layout->addLayout(messageRow);
    layout->addSpacing(12);
    layout->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    layout->addStretch();
}

// Replaces the earlier text, so the same page can serve again after another failed attempt.
void StartupFailureView::setMessage(const QString& message) {
    m_message->setText(message);
}

QString StartupFailureView::message() const {
    return m_message->text();
}

} // namespace tolvan
