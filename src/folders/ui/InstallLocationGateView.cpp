/*
 * Builds the notice in its constructor and wires its two actions: revealing the bundle through the
 * workspace, and quitting through the callback it was handed. The gate is read only during
 * construction, so the view keeps no copy of it. Quitting can start from the button or from the
 * key handler, while revealing runs as a posted task with its own copies of what it needs.
 */
#include "folders/ui/InstallLocationGateView.h"

#include "base/PostedTask.h"
#include "look/TextStyle.h"
#include "platform/Workspace.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tolvan {

namespace {
// Takes its arguments by value, so the coroutine's frame owns the list of URLs and refers to
// nothing in the view. The workspace is a plain pointer and has to live until the await ends.
QCoro::Task<> revealBundle(Workspace* workspace, QList<QUrl> bundle) {
    auto revealing = workspace->reveal(std::move(bundle));
    co_await std::move(revealing);
}
} // namespace

InstallLocationGateView::InstallLocationGateView(InstallLocationGate gate, Workspace* workspace, QString bundlePath,
                                                 std::function<void()> quit, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_bundlePath(std::move(bundlePath))
    , m_quit(std::move(quit)) {
    setObjectName(QLatin1String(viewName));
    setMinimumSize(900, 460);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("installLocationGate.icon"));
    icon->setAccessibleName(InstallLocationGate::symbolName());
    icon->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(48, 48));

    auto* title = new QLabel(gate.title(), this);
    title->setObjectName(QLatin1String(titleName));
    title->setFont(TextStyle::sized(title->font(), 22, QFont::Bold));

    auto* description = new QLabel(gate.description(), this);
    description->setObjectName(QLatin1String(descriptionName));
    // Keeps the label from detecting rich text, so characters such as < appear as they stand.
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    description->setFixedWidth(520);
    // A label with an alignment in its layout is not given its height for its width; keep its wrapped height.
    description->setMinimumHeight(description->heightForWidth(520));

    auto* revealButton = new QPushButton(InstallLocationGate::revealButtonTitle(), this);
    revealButton->setObjectName(QLatin1String(revealName));
    // With auto-default on, this button would click itself on Return while focused; off, it leaves
    // the key to keyPressEvent, which quits.
    revealButton->setAutoDefault(false);
    auto* quitButton = new QPushButton(InstallLocationGate::quitButtonTitle(), this);
    quitButton->setObjectName(QLatin1String(quitName));
    quitButton->setDefault(true);
    connect(revealButton, &QPushButton::clicked, this, &InstallLocationGateView::reveal);
    connect(quitButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so without a callback the click does nothing.
        if (m_quit)
            m_quit();
    });

    auto* heading = new QHBoxLayout;
    heading->addStretch();
    heading->addWidget(icon);
    heading->addWidget(title);
    heading->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(revealButton);
    buttons->addWidget(quitButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    // This stretch and the one at the end share the leftover height, which keeps the notice
    // centred vertically.
    layout->addStretch();
    layout->addLayout(heading);
    layout->addSpacing(8);
    layout->addWidget(description, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    layout->addStretch();
}

void InstallLocationGateView::keyPressEvent(QKeyEvent* event) {
    // Return and Enter quit, as the default button of the notice, wherever the focus is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_quit)
            m_quit();
        // Skips the base class, which would ignore the event and let it travel on to the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

void InstallLocationGateView::reveal() {
    if (!m_workspace)
        return;
    // Copied to locals so that the task's lambda captures the pointer and the list rather than the
    // view.
    Workspace* workspace = m_workspace;
    QList<QUrl> bundle{QUrl::fromLocalFile(m_bundlePath)};
    postTask(this, [workspace, bundle]() { return revealBundle(workspace, bundle); });
}

} // namespace tolvan
