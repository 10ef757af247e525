#include "services/RelocationPlan.h"

#include "folders/PackageExtensions.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace tolvan {

namespace {

constexpr std::array<const char*, 16> kRawValues = {
    "unreadable",
    "systemOwned",
    "plainFolder",
    "application",
    "symbolicLink",
    "finderAlias",
    "alreadyInsideDestination",
    "nameCollisionInMoveMode",
    "immutableSourceInMoveMode",
    "notMaterialised",
    "destinationUnreadable",
    "containmentUnknown",
    "packageContainsImmutableDescendant",
    "packageContainsDatalessDescendant",
    "unclassified",
    "noFreeNameInCopyMode",
};

// The longest file name in bytes that the file systems here store.
constexpr qsizetype kNameByteLimit = 255;

// The length of the text in UTF-8.
qsizetype utf8Length(QStringView text) {
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3; // a surrogate pair makes 4
    }
    return bytes;
}

// The base cut so that it and the tail together fit the name limit, never splitting a surrogate pair; empty when
// the tail alone leaves no room.
QString fittedBase(const QString& base, const QString& tail) {
    const qsizetype tailBytes = utf8Length(tail);
    if (tailBytes >= kNameByteLimit)
        return {};
    qsizetype size = base.size();
    qsizetype bytes = utf8Length(base);
    while (size > 0 && bytes + tailBytes > kNameByteLimit) {
        --size;
        if (size > 0 && base.at(size).isLowSurrogate() && base.at(size - 1).isHighSurrogate())
            --size;
        bytes = utf8Length(QStringView(base).left(size));
    }
    return base.left(size);
}

} // namespace

QString rawValue(RelocationRefusal refusal) {
    return QString::fromLatin1(kRawValues.at(static_cast<std::size_t>(refusal)));
}

std::optional<RelocationRefusal> relocationRefusalFromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < kRawValues.size(); ++i) {
        if (raw == QLatin1String(kRawValues[i]))
            return static_cast<RelocationRefusal>(i);
    }
    return std::nullopt;
}

QString relocationNameKey(QString name) {
    // Plain ASCII is already composed, and its lower case is one table step: the common names of a large folder
    // skip the normaliser, and a name with no capital letter is its own key (handed on, not copied).
    bool ascii = true;
    bool hasCapital = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        hasCapital = hasCapital || (u >= u'A' && u <= u'Z');
    }
    if (ascii) {
        if (hasCapital) {
            for (QChar& c : name) {
                if (c >= u'A' && c <= u'Z')
                    c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
            }
        }
        return name;
    }
    // QString's case mapping is the Unicode default one (special casings included) and ignores the locale.
    return name.normalized(QString::NormalizationForm_C).toLower();
}

namespace {

template <typename Keys> std::optional<QString> firstFreeName(const QString& name, const Keys& takenKeys) {
    const QString extension = PackageExtensions::pathExtension(name);
    const QString base = extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
    for (int n = 2; n <= 999; ++n) {
        QString tail = u' ' + QString::number(n);
        if (!extension.isEmpty())
            tail += u'.' + extension;
        // Three bytes a UTF-16 unit at most: a short name always fits.
        QString candidate = base + tail;
        if (candidate.size() * 3 > kNameByteLimit && utf8Length(candidate) > kNameByteLimit) {
            const QString fitted = fittedBase(base, tail);
            if (fitted.isEmpty())
                return std::nullopt;
            candidate = fitted + tail;
        }
        if (!takenKeys.contains(relocationNameKey(candidate)))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> RelocationPlan::freeName(const QString& name, const QSet<QString>& takenKeys) {
    return firstFreeName(name, takenKeys);
}

std::optional<QString> RelocationNameKeys::freeName(const QString& name) const {
    return firstFreeName(name, *this);
}

std::size_t RelocationNameKeys::slotOf(QStringView key, std::size_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = quint32(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.offset < 0)
            return i;
        if (slot.hash == quint32(hash) && qsizetype(slot.length) == key.size() &&
            QStringView(m_text).sliced(slot.offset, slot.length) == key)
            return i;
    }
}

void RelocationNameKeys::grow() {
    // A small table (16 bytes a slot, at most three quarters full) keeps the lookups of a large folder in cache.
    std::vector<Slot> old(std::max<std::size_t>(64, m_slots.size() * 2));
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.offset < 0)
            continue;
        std::size_t i = slot.hash & mask;
        while (m_slots[i].offset >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

bool RelocationNameKeys::contains(QStringView key) const {
    if (m_count == 0)
        return false;
    return m_slots[slotOf(key, qHash(key))].offset >= 0;
}

bool RelocationNameKeys::insert(QStringView key) {
    if (std::size_t(m_count + 1) * 4 > m_slots.size() * 3)
        grow();
    const std::size_t hash = qHash(key);
    Slot& slot = m_slots[slotOf(key, hash)];
    if (slot.offset >= 0)
        return false;
    slot = {m_text.size(), quint32(key.size()), quint32(hash)};
    m_text.append(key);
    ++m_count;
    return true;
}

bool RelocationNameKeys::insertKeyOf(QStringView name) {
    // Plain ASCII lower-cased on the stack; anything else through the full key.
    QVarLengthArray<char16_t, 256> lowered;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return insert(relocationNameKey(name.toString()));
        lowered.append(u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u);
    }
    return insert(QStringView(lowered.constData(), lowered.size()));
}

} // namespace tolvan
