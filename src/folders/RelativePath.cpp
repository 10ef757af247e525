/*
 * Checks and borrows a folder path, then builds file paths in one buffer, so each result of
 * inside() lasts only until the next call.
 */
#include "folders/RelativePath.h"

namespace tolvan {

bool RelativePath::assign(const char* bytes, std::size_t length) {
    m_bytes = "";
    m_length = 0;
    m_prefix = 0;
    if (length == 0 || length >= PATH_MAX || bytes[length] != '\0' || std::memchr(bytes, '\0', length))
        return false;
    m_bytes = bytes;
    m_length = length;
    return true;
}

const char* RelativePath::inside(std::string_view file) {
    // Leaves room for slash and NUL: after a folder of PATH_MAX - 1 bytes, a file name of up to 15
    // fits.
    if (m_length == 0 || file.size() >= sizeof m_inside - m_length - 1)
        return "";
    if (m_prefix == 0) {
        std::memcpy(m_inside, m_bytes, m_length);
        m_prefix = m_length;
        if (m_bytes[m_length - 1] != '/')
            m_inside[m_prefix++] = '/';
    }
    std::memcpy(m_inside + m_prefix, file.data(), file.size());
    m_inside[m_prefix + file.size()] = '\0';
    return m_inside;
}

} // namespace tolvan
