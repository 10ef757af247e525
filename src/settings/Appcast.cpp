/*
 * Reads an update feed as a stream of XML tokens and compares its builds with the running one.
 * parse() hands start and end tags to two helpers that share a Reader: enclosure attributes and
 * child elements fill in the current build and short version, and the end of an item turns them
 * into an Item. verdict() then looks for the greatest build. buildNumber() converts the text of
 * attributes and elements alike, so both follow the same rules.
 */
#include "settings/Appcast.h"

#include <QXmlStreamReader>

#include <limits>

namespace tolvan::Appcast {

namespace {

bool isBlankOrBreak(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c.isSpace();
}

QString trimmed(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOrBreak(text[start]))
        ++start;
    while (end > start && isBlankOrBreak(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

void elementStarted(Reader& reader, const QXmlStreamReader& xml) {
    // Every tag, opening or closing, empties the buffer, so an element's value is only the text
    // since the last tag before its end.
    reader.text.clear();
    const QStringView name = xml.qualifiedName();
    if (name == u"channel") {
        reader.sawChannel = true;
    } else if (name == u"item") {
        // Cleared per item, so an item without a build cannot inherit the previous one's.
        reader.build.reset();
        reader.shortVersion.reset();
    } else if (name == u"enclosure") {
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute& attribute : attributes) {
            const QStringView attributeName = attribute.qualifiedName();
            // An attribute only fills a gap; a value already read for this item stays.
            if (attributeName == u"sparkle:version" && !reader.build) {
                if (const auto number = buildNumber(attribute.value().toString()))
                    reader.build = number;
            } else if (attributeName == u"sparkle:shortVersionString" && !reader.shortVersion) {
                reader.shortVersion = attribute.value().toString();
            }
        }
    }
}

void elementEnded(Reader& reader, const QXmlStreamReader& xml) {
    const QStringView name = xml.qualifiedName();
    if (name == u"sparkle:version") {
        // An element replaces what is there, so it wins over an enclosure attribute in either
        // order: attribute 120 and element 121 give 121. Text that is no build number leaves the
        // earlier value.
        if (const auto number = buildNumber(reader.text))
            reader.build = number;
    } else if (name == u"sparkle:shortVersionString") {
        const QString version = trimmed(reader.text);
        if (!version.isEmpty())
            reader.shortVersion = version;
    } else if (name == u"item") {
        // An item without a build is dropped, as there would be nothing to compare.
        if (reader.build)
            reader.items.push_back(Item{*reader.build, reader.shortVersion.value_or(QString())});
    }
    reader.text.clear();
}

} // namespace

std::optional<std::vector<Item>> parse(const QByteArray& data) {
    if (data.isEmpty())
        return std::nullopt;
    QXmlStreamReader xml(data);
    // Names as written, prefix included: only the prefix "sparkle" counts, whatever namespace it is bound to.
    xml.setNamespaceProcessing(false);
    // No entity resolver: an external entity is never resolved. The reader's own limit on entity expansion stays.
    Reader reader;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            elementStarted(reader, xml);
            break;
        case QXmlStreamReader::EndElement:
            elementEnded(reader, xml);
            break;
        case QXmlStreamReader::Characters:
            // Ordinary text can arrive in several pieces, hence the appending. CDATA sections add
            // nothing.
            if (!xml.isCDATA())
                reader.text += xml.text();
            break;
        default:
            break;
        }
    }
    // An error also ends the loop, so it has to be told apart from a proper end here; items
    // gathered before it are discarded.
    if (xml.hasError() || !reader.sawChannel)
        return std::nullopt;
    return std::move(reader.items);
}

Verdict verdict(const std::optional<std::vector<Item>>& items, qint64 runningBuild) {
    if (!items)
        return Verdict::unknown();
    if (items->empty())
        return Verdict::upToDate();
    const Item* newest = &items->front();
    for (const Item& item : *items) {
        if (item.build > newest->build)
            newest = &item;
    }
    // An equal build is not an update: with builds 118 and 121, a running 120 is offered 121,
    // while a running 121 is up to date.
    if (newest->build > runningBuild)
        return Verdict::updateAvailable(*newest);
    return Verdict::upToDate();
}

std::optional<qint64> buildNumber(const QString& text) {
    const QString digits = trimmed(text);
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        // Signs and dots are refused too, so "-5" and "1.2" give none.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, so the next line cannot overflow. The maximum ends in 807:
        // after 922337203685477580 a digit 7 is still accepted, and 8 is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace tolvan::Appcast
