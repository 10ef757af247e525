#pragma once

#include "folders/SaveChooser.h"

#include <QList>

#include <optional>

namespace tolvan::test {

// A save chooser that answers at once with the next scripted file (none: the user cancels) and records what each
// call asked for.
class ScriptedSaveChooser : public SaveChooser {
public:
    QCoro::Task<std::optional<QUrl>> chooseSaveLocation(SaveRequest request) override {
        requests.append(request);
        std::optional<QUrl> answer;
        if (!answers.isEmpty())
            answer = answers.takeFirst();
        co_return answer;
    }

    QList<std::optional<QUrl>> answers;
    QList<SaveRequest> requests;
};

} // namespace tolvan::test
