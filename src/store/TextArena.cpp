#include "store/TextArena.h"

#include <algorithm>

namespace tolvan {

// Each text on its own, a leading byte order mark dropped, as QString::fromUtf8 does.
TextArena::TextArena()
    : m_decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless) {}

TextArena::~TextArena() = default;

QString TextArena::text(const RawText& raw) {
    if (raw.isNull())
        return QString();
    return text(raw.data, raw.size);
}

QString TextArena::text(const char* utf8, qsizetype size) {
    if (size == 0)
        return QString::fromUtf8(utf8, 0); // empty, not null, and no allocation
    // At most one UTF-16 unit per byte of UTF-8, plus the terminating null each text keeps after it.
    const qsizetype needed = m_decoder.requiredSpace(size) + 1;
    if (needed > longestSharedText)
        return QString::fromUtf8(utf8, size);
    if (needed > m_left)
        startBlock(needed);
    char16_t* begin = m_next;
    QChar* end = m_decoder.appendToBuffer(reinterpret_cast<QChar*>(begin), QByteArrayView(utf8, size));
    const qsizetype length = reinterpret_cast<char16_t*>(end) - begin;
    begin[length] = u'\0';
    m_next = begin + length + 1;
    m_left -= length + 1;
    m_block.d_ptr()->ref();
    return QString(QString::DataPointer(m_block.d_ptr(), begin, length));
}

void TextArena::startBlock(qsizetype atLeast) {
    const qsizetype units = std::max(m_nextBlockUnits, atLeast);
    m_nextBlockUnits = std::min(2 * m_nextBlockUnits, largestBlockUnits);
    auto [header, data] = QTypedArrayData<char16_t>::allocate(units);
    Q_CHECK_PTR(data);
    // The block itself holds no text: its own size stays 0, and the texts carved from it each take a reference.
    m_block = QString::DataPointer(header, data, 0);
    m_next = data;
    m_left = units;
}

} // namespace tolvan
