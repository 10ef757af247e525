/*
 * Looks up an errno value's text at construction; glibc gives null for a number it does not know,
 * hence the numbered fallback.
 */
#include "folders/SystemError.h"

#include <cstring>

namespace tolvan {

SystemError::SystemError(int code)
    : DescribedError(describe(code))
    , m_code(code) {}

QString SystemError::describe(int code) {
    if (const char* description = ::strerrordesc_np(code))
        return QString::fromUtf8(description);
    return QStringLiteral("Unknown error %1").arg(code);
}

} // namespace tolvan
