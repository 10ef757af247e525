#pragma once

#include <QByteArray>

#include <climits>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace tolvan {

// A folder's relative path (a name, or a longer path) and, on request, the path of a file inside it, made on the
// stack. The folder's path is not copied: it stays where it was given, and must outlive the object.
class RelativePath {
public:
    // A native name or path of the given length, followed by a NUL and holding none. False for anything else, and
    // then every path asked for is empty.
    bool assign(const char* bytes, std::size_t length);
    bool assign(const QByteArray& path) { return assign(path.constData(), static_cast<std::size_t>(path.size())); }

    const char* name() const { return m_bytes; }
    bool holdsDot() const { return std::memchr(m_bytes, '.', m_length) != nullptr; }

    // The path of a file inside the folder: the folder, a slash and the file's name (a short name, NUL-terminated).
    // The folder and its slash are copied once for all the files asked for.
    const char* inside(std::string_view file);

private:
    const char* m_bytes = "";
    std::size_t m_length = 0;
    std::size_t m_prefix = 0; // how much of m_inside holds the folder and its slash
    char m_inside[PATH_MAX + 16];
};

} // namespace tolvan
