#pragma once

#include <QCoroTask>

#include <optional>

namespace tolvan {

// The session-length prompt, as the board uses it when focus starts: asks the user how long the session should be.
class FocusBudgetAsking {
public:
    virtual ~FocusBudgetAsking() = default;

    // The length picked, in seconds, or none when the user cancelled. An earlier ask still waiting is answered with
    // none first.
    virtual QCoro::Task<std::optional<qint64>> ask() = 0;
};

} // namespace tolvan
