#pragma once

#include "base/DescribedError.h"

#include <QString>
#include <QUrl>

namespace tolvan {

// Why a pasted text is not an address the board keeps; description() is the sentence shown to the user.
class LinkURLError : public DescribedError {
public:
    enum class Kind {
        empty,
        looksLikeAFilePath,
        missingScheme,
        incomplete,
        unsupportedScheme,
        // A mail link that asks the mail program to attach local files.
        attachesLocalFiles,
    };

    explicit LinkURLError(Kind kind, QString scheme = {});

    Kind kind() const { return m_kind; }
    // The lower-cased scheme of an unsupported address; empty for the other kinds.
    const QString& scheme() const { return m_scheme; }
    // The sentence shown for a kind (with the scheme for an unsupported address).
    static QString describe(Kind kind, const QString& scheme);

    bool operator==(const LinkURLError& other) const { return m_kind == other.m_kind && m_scheme == other.m_scheme; }

private:
    Kind m_kind;
    QString m_scheme;
};

// A validated web or mail address: `stored` is the trimmed text as the user gave it (what `links.url` holds),
// `url` the parsed address.
struct LinkURL {
    QString stored;
    QUrl url;

    bool operator==(const LinkURL&) const = default;

    // Checks a pasted text; throws LinkURLError with the reason when the board does not keep it.
    static LinkURL parse(const QString& text);
};

} // namespace tolvan
