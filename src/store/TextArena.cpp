#include "store/TextArena.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolvan {

namespace {
// Widens ASCII to UTF-16, sixteen bytes at a time where it can; false, with the output left part-written, as soon as
// a byte is not ASCII. Most stored texts (ids, paths, stored values) are ASCII, and widening them costs far less than
// decoding them.
bool widenAscii(const char* in, qsizetype size, char16_t* out) {
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(chunk) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
#endif
    for (; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(in[i]);
        if (byte >= 0x80)
            return false;
        out[i] = byte;
    }
    return true;
}
} // namespace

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
    if (needed > m_texts.largestPiece)
        return QString::fromUtf8(utf8, size);
    char16_t* begin = m_texts.room(needed);
    qsizetype length = size;
    if (!widenAscii(utf8, size, begin)) {
        QChar* end = m_decoder.appendToBuffer(reinterpret_cast<QChar*>(begin), QByteArrayView(utf8, size));
        length = reinterpret_cast<char16_t*>(end) - begin;
    }
    begin[length] = u'\0';
    return QString(m_texts.take(length, length + 1));
}

QByteArray TextArena::bytes(const char* data, qsizetype size) {
    // Byte arrays keep a terminating null too.
    if (size + 1 > m_bytes.largestPiece)
        return QByteArray(data, size);
    char* begin = m_bytes.room(size + 1);
    std::memcpy(begin, data, std::size_t(size));
    begin[size] = '\0';
    return QByteArray(m_bytes.take(size, size + 1));
}

} // namespace tolvan
