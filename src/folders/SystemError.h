#pragma once

#include "base/DescribedError.h"

namespace tolvan {

// An error of a system call: the errno value, described by the system's text for it ("No space left on device").
class SystemError : public DescribedError {
public:
    explicit SystemError(int code);
    int code() const { return m_code; }

    // The system's text for an errno value.
    static QString describe(int code);

private:
    int m_code;
};

} // namespace tolvan
