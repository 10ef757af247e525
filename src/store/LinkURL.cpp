/*
 * Turns a pasted text into a checked web or mail address, or throws an error whose sentence can be
 * shown as it is. The parse trims the text, turns away what looks like a path, lets QUrl read the
 * rest strictly, and then applies the rules of the scheme it found. The order of the checks
 * decides which reason is reported when several would apply. The length test for link notes stands
 * apart and shares no state with the parse.
 */
#include "store/LinkURL.h"

#include "store/Link.h"

namespace tolvan {

bool Link::notesWithinLimit(const QString& notes) {
    // Counts code points, not UTF-16 units: a letter followed by one surrogate pair has size() 3
    // but counts as 2. An unpaired surrogate counts as one.
    qsizetype scalars = 0;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (notes.at(i).isHighSurrogate() && i + 1 < notes.size() && notes.at(i + 1).isLowSurrogate())
            ++i;
        ++scalars;
    }
    return scalars <= maximumNotesLength;
}

LinkURLError::LinkURLError(Kind kind, QString scheme)
    : DescribedError(describe(kind, scheme))
    , m_kind(kind)
    , m_scheme(std::move(scheme)) {}

QString LinkURLError::describe(Kind kind, const QString& scheme) {
    switch (kind) {
    case Kind::empty:
        return QStringLiteral("Paste a link first.");
    case Kind::looksLikeAFilePath:
        return QStringLiteral("That looks like a file, not a link. Files are attached with Add File, which keeps "
                              "working if you move or rename them.");
    case Kind::missingScheme:
        return QStringLiteral("Add https:// to the front, or copy the whole address from your browser.");
    case Kind::incomplete:
        return QStringLiteral("That link is missing its address.");
    case Kind::unsupportedScheme:
        return QStringLiteral("Tolvan opens web and email links. It will not open a ") + scheme +
               QStringLiteral(": link.");
    case Kind::attachesLocalFiles:
        return QStringLiteral("That email link asks to attach files from this computer. Tolvan will not open "
                              "links that send your files.");
    }
    return {};
}

namespace {

// Link texts are trimmed of exactly these four characters.
bool isLinkBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

QString trimmedLinkBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isLinkBlank(text.at(begin)))
        ++begin;
    while (end > begin && isLinkBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Mail programs attach the local files named by these query parameters ("attach", "attachment", any case).
bool asksToAttachFiles(const QUrl& url) {
    // Split while still encoded, so that a %26 inside a value does not start a new parameter.
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return false;
    const QStringList items = query.split(u'&');
    for (const QString& item : items) {
        const qsizetype equals = item.indexOf(u'=');
        const QString encodedKey = equals < 0 ? item : item.left(equals);
        // Decoding after the split lets disguised spellings match: "%61ttach" becomes "attach",
        // and "+Attach" becomes " Attach", is trimmed and lower-cased to the same key.
        const QString key =
            trimmedLinkBlanks(QUrl::fromPercentEncoding(encodedKey.toUtf8()).replace(u'+', u' ')).toLower();
        if (key == u"attach" || key == u"attachment")
            return true;
    }
    return false;
}

} // namespace

LinkURL LinkURL::parse(const QString& text) {
    const QString trimmed = trimmedLinkBlanks(text);
    if (trimmed.isEmpty())
        throw LinkURLError(LinkURLError::Kind::empty);
    // Tested before parsing, because "/tmp/a" is a valid relative URL and would otherwise be
    // reported as missing its scheme.
    if (trimmed.startsWith(u'/') || trimmed.startsWith(u'~') || trimmed.startsWith(u"./"))
        throw LinkURLError(LinkURLError::Kind::looksLikeAFilePath);

    const QUrl url(trimmed, QUrl::StrictMode);
    // A bare "example.com" parses as a relative path with no scheme, so it ends here too.
    if (!url.isValid() || url.scheme().isEmpty())
        throw LinkURLError(LinkURLError::Kind::missingScheme);

    const QString scheme = url.scheme().toLower();
    // Must come before the general scheme test, which would also refuse "file" but without the
    // hint about attaching files.
    if (scheme == u"file")
        throw LinkURLError(LinkURLError::Kind::looksLikeAFilePath);
    if (scheme != u"http" && scheme != u"https" && scheme != u"mailto")
        throw LinkURLError(LinkURLError::Kind::unsupportedScheme, scheme);

    if (scheme == u"mailto") {
        // The recipient of a mail link is its path, so "mailto:?subject=x" is incomplete. Decoding
        // first makes "mailto:%20" count as blank as well.
        if (trimmedLinkBlanks(url.path(QUrl::FullyDecoded)).isEmpty())
            throw LinkURLError(LinkURLError::Kind::incomplete);
        if (asksToAttachFiles(url))
            throw LinkURLError(LinkURLError::Kind::attachesLocalFiles);
    } else if (url.host(QUrl::FullyEncoded).isEmpty()) {
        throw LinkURLError(LinkURLError::Kind::incomplete);
    }
    return LinkURL{trimmed, url};
}

} // namespace tolvan
