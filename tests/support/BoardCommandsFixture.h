#pragma once

// The board model fixture with the collaborators of the card commands: a recording file manager and clipboard, a
// Locate panel that answers as a test says, a session-length prompt and a work coordinator that start focus through
// the timer.

#include "support/BoardModelFixture.h"

#include "board/FocusBudgetAsking.h"
#include "support/RecordingPasteboard.h"
#include "support/RecordingWorkspace.h"
#include "timing/TimerModel.h"

#include <QList>

namespace tolvan::test {

class FakeBudgetPrompt final : public FocusBudgetAsking {
public:
    QCoro::Task<std::optional<qint64>> ask() override {
        ++asks;
        co_return answer;
    }
    std::optional<qint64> answer;
    int asks = 0;
};

class BoardCommandsFixture : public BoardModelFixture {
protected:
    void SetUp() override {
        BoardModelFixture::SetUp();
        connectCollaborators();
    }
    // Hands the recording collaborators to the (possibly rebuilt) model.
    void connectCollaborators() {
        model->setWorkspace(&workspace);
        model->setPasteboard(&pasteboard);
        model->setLocatePanel([this](BoardModel::LocateRequest request) -> QCoro::Task<std::optional<QUrl>> {
            locateRequests.append(request);
            co_return locateAnswer;
        });
    }

    // The card as the board holds it now.
    Card stored(const QString& id) const {
        const Card* card = model->picture().card(id);
        return card ? *card : Card();
    }
    // Opens a focus session on the card through the timer.
    void startSession(const Card& card) { awaitOrThrow(timer->start(card, 1500, false)); }
    void blockSessionUpdates() {
        execute(u"CREATE TRIGGER block_session_updates BEFORE UPDATE ON time_sessions "
                "BEGIN SELECT RAISE(ABORT, 'session updates blocked'); END"_qs);
    }

    RecordingWorkspace workspace;
    RecordingPasteboard pasteboard;
    QList<BoardModel::LocateRequest> locateRequests;
    std::optional<QUrl> locateAnswer;
};

} // namespace tolvan::test
