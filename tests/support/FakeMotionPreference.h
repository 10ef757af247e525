#pragma once

#include "platform/MotionPreference.h"

namespace tolvan::test {

// A Reduce Motion setting a test sets; it starts at "animate".
class FakeMotionPreference : public MotionPreference {
public:
    using MotionPreference::MotionPreference;

    bool reduceMotion() const override { return m_reduce; }
    void setReduceMotion(bool reduce) {
        if (reduce == m_reduce)
            return;
        m_reduce = reduce;
        emit reduceMotionChanged();
    }

private:
    bool m_reduce = false;
};

} // namespace tolvan::test
