/*
 * Provides the plain detail pane for a body that was given no factory: two centred labels between
 * equal stretches. The pane reads the selected card from the model when it is built and again on
 * each of the two signals it listens to. Its maker therefore hands it the board once and has no
 * card to pass on.
 */
#include "board_views/ui/BoardWindowSlots.h"

#include "board/BoardModel.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// Needs no Q_OBJECT: connecting by member function pointer works with an ordinary method.
class PlaceholderDetailPane : public QWidget {
public:
    PlaceholderDetailPane(BoardModel& board, QWidget* parent)
        : QWidget(parent)
        , m_board(&board)
        , m_name(new ThemedLabel(QString(), ThemeColor::text, this))
        , m_folder(new ThemedLabel(QString(), ThemeColor::secondaryText, this)) {
        setObjectName(QStringLiteral("cardDetail"));
        auto* layout = new QVBoxLayout(this);
        layout->addStretch(1);
        m_name->setObjectName(QStringLiteral("cardDetailName"));
        QFont font = scaledFont(m_name->font(), 15);
        font.setWeight(QFont::DemiBold);
        m_name->setFont(font);
        m_name->setAlignment(Qt::AlignCenter);
        m_name->setWordWrap(true);
        layout->addWidget(m_name);
        m_folder->setObjectName(QStringLiteral("cardDetailFolder"));
        m_folder->setAlignment(Qt::AlignCenter);
        m_folder->setWordWrap(true);
        m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(m_folder);
        layout->addStretch(1);
        // A change to the cards can alter the name or folder while the selected id stays the same.
        for (auto signal : {&BoardModel::selectedCardIDChanged, &BoardModel::cardsChanged})
            connect(&board, signal, this, &PlaceholderDetailPane::showCard);
        // The signals bring only later changes, so the card selected now is read here.
        showCard();
    }

private:
    void showCard() {
        const std::optional<Card> card = m_board ? m_board->selectedCard() : std::nullopt;
        // With no card the labels keep their last text.
        if (!card)
            return;
        m_name->setText(card->name());
        m_folder->setText(card->displayPath);
    }

    // Guarded, as the pane does not own the board and a signal handler may not assume it is still
    // there.
    QPointer<BoardModel> m_board;
    QLabel* m_name;
    QLabel* m_folder;
};

} // namespace

// The parent owns the pane, though it may also be deleted earlier, which takes it out of the
// parent's children.
QWidget* BoardWindowSlots::placeholderDetailPane(BoardModel& board, QWidget* parent) {
    return new PlaceholderDetailPane(board, parent);
}

} // namespace tolvan
