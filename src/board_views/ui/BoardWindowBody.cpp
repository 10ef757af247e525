#include "board_views/ui/BoardWindowBody.h"

#include "board_views/ui/BoardView.h"

#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tolvan {
namespace {

QWidget* makeInspectorPlaceholder(QWidget* parent) {
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("inspector"));
    pane->setMinimumWidth(280);
    auto* layout = new QVBoxLayout(pane);
    auto* label = new QLabel(QStringLiteral("No card selected"), pane);
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
    return pane;
}

} // namespace

BoardWindowBody::BoardWindowBody(BoardModel* board, QWidget* parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_splitter(new QSplitter(Qt::Horizontal, this))
    , m_boardView(new BoardView(board, m_splitter))
    , m_inspector(makeInspectorPlaceholder(m_splitter))
    , m_gate(new QWidget(this)) {
    m_splitter->setObjectName(QStringLiteral("boardSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_boardView);
    m_splitter->addWidget(m_inspector);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({940, 320});

    m_gate->setObjectName(QStringLiteral("installGate"));
    auto* gateLayout = new QVBoxLayout(m_gate);
    gateLayout->addStretch(1);
    auto* title = new QLabel(m_gate);
    title->setObjectName(QStringLiteral("gateTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* description = new QLabel(m_gate);
    description->setObjectName(QStringLiteral("gateDescription"));
    description->setWordWrap(true);
    description->setMaximumWidth(520);
    for (auto* label : {title, description}) {
        label->setAlignment(Qt::AlignCenter);
        gateLayout->addWidget(label, 0, Qt::AlignHCenter);
    }
    auto* buttons = new QHBoxLayout;
    auto* reveal = new QPushButton(QStringLiteral("Reveal in Finder"), m_gate);
    auto* quit = new QPushButton(QStringLiteral("Quit Tolvan"), m_gate);
    connect(reveal, &QPushButton::clicked, this, &BoardWindowBody::revealAppRequested);
    connect(quit, &QPushButton::clicked, this, &BoardWindowBody::quitRequested);
    buttons->addStretch(1);
    buttons->addWidget(reveal);
    buttons->addWidget(quit);
    buttons->addStretch(1);
    gateLayout->addLayout(buttons);
    gateLayout->addStretch(1);

    m_stack->addWidget(m_splitter);
    m_stack->addWidget(m_gate);
    m_stack->setCurrentWidget(m_splitter);
}

void BoardWindowBody::showInstallGate(const QString& title, const QString& description) {
    m_gate->findChild<QLabel*>(QStringLiteral("gateTitle"))->setText(title);
    m_gate->findChild<QLabel*>(QStringLiteral("gateDescription"))->setText(description);
    m_stack->setCurrentWidget(title.isEmpty() ? static_cast<QWidget*>(m_splitter) : m_gate);
}

bool BoardWindowBody::showsInstallGate() const {
    return m_stack->currentWidget() == m_gate;
}

} // namespace tolvan
