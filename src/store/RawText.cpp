#include "store/RawText.h"

namespace tolvan {

QString RawText::toString() const {
    return data ? QString::fromUtf8(data, size) : QString();
}

QString RepeatedTexts::get(const RawText& raw) {
    for (const Known& known : m_known) {
        if (raw.equals(QByteArrayView(known.bytes)))
            return known.text;
    }
    QString text = raw.toString();
    if (m_known.size() < 16)
        m_known.push_back({QByteArray(raw.data, raw.size), text});
    return text;
}

} // namespace tolvan
