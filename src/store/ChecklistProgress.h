#pragma once

#include <QtGlobal>

namespace tolvan {

// The key files of one card: how many are ticked, and how many there are.
struct ChecklistProgress {
    qint64 done = 0;
    qint64 total = 0;

    bool operator==(const ChecklistProgress&) const = default;
};

} // namespace tolvan
