#pragma once

#include "base/DescribedError.h"

#include <QString>

namespace tolvan {

// A link write refused by the store: the address is already saved under another link.
class LinkStoreError : public DescribedError {
public:
    enum class Kind { urlAlreadyUsed };

    // The address is taken by another link with the given label.
    static LinkStoreError urlAlreadyUsed(const QString& otherLabel) {
        return LinkStoreError(Kind::urlAlreadyUsed, otherLabel);
    }

    Kind kind() const { return m_kind; }
    const QString& otherLabel() const { return m_otherLabel; }

private:
    LinkStoreError(Kind kind, const QString& otherLabel)
        : DescribedError(QStringLiteral("That address is already saved as \u201C") + otherLabel +
                         QStringLiteral("\u201D."))
        , m_kind(kind)
        , m_otherLabel(otherLabel) {}

    Kind m_kind;
    QString m_otherLabel;
};

} // namespace tolvan
