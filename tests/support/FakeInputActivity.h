#pragma once

#include "desktops/InputActivityReading.h"

namespace tolvan::test {

// An idle time the test sets; none until it sets one. Counts the readings.
class FakeInputActivity final : public InputActivityReading {
public:
    explicit FakeInputActivity(std::optional<double> seconds = std::nullopt)
        : m_seconds(seconds) {}

    void setSecondsSinceLastInput(std::optional<double> seconds) { m_seconds = seconds; }
    int readings() const { return m_readings; }

    std::optional<double> secondsSinceLastInput() override {
        ++m_readings;
        return m_seconds;
    }

private:
    std::optional<double> m_seconds;
    int m_readings = 0;
};

} // namespace tolvan::test
