/*
 * Checks how typed text becomes a link address or a refusal, without any database. A table of
 * cases drives one test body through LinkURL::parse: accepted input is compared by its stored
 * text, refused input by the kind of error and the exact sentence shown to the user. The single
 * tests after it cover the parsed address, the characters that are trimmed, the sentence for an
 * address already in use and the length limit of notes.
 */
#include "store/Link.h"
#include "store/LinkStoreError.h"
#include "store/LinkURL.h"

#include <gtest/gtest.h>

#include <optional>

namespace tolvan {
namespace {

using Kind = LinkURLError::Kind;

// One row of the table. Whether refusal is set decides how the test reads storedOrText, so the two
// must be filled in together.
struct ParseCase {
    // Becomes part of the test's name, so it must be unique in the table and consist of letters
    // and digits.
    const char* name;
    QString input;
    std::optional<Kind> refusal; // none: accepted
    QString storedOrText;        // accepted: the stored text; refused: the description
};

// These sentences do not depend on the input, so several rows share them; the one for an
// unsupported scheme contains the scheme and is written out in its rows.
const QString fileText = QStringLiteral("That looks like a file, not a link. Files are attached with Add File, which "
                                        "keeps working if you move or rename them.");
const QString schemeText = QStringLiteral("Add https:// to the front, or copy the whole address from your browser.");
const QString incompleteText = QStringLiteral("That link is missing its address.");
const QString attachText = QStringLiteral(
    "That email link asks to attach files from this computer. Tolvan will not open links that send your files.");

// googletest prints the parameter of a case with this operator; without it a failure would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.name; }

class LinkURLParse : public testing::TestWithParam<ParseCase> {};

TEST_P(LinkURLParse, AcceptsOrRefusesWithItsSentence) {
    const ParseCase& c = GetParam();
    // For an accepted case nothing is caught, so an unexpected refusal escapes and fails the test.
    if (!c.refusal) {
        const LinkURL link = LinkURL::parse(c.input);
        EXPECT_EQ(link.stored, c.storedOrText);
        EXPECT_TRUE(link.url.isValid());
        return;
    }
    try {
        const LinkURL link = LinkURL::parse(c.input);
        ADD_FAILURE() << "accepted as " << link.stored.toStdString();
    } catch (const LinkURLError& error) {
        EXPECT_EQ(error.kind(), *c.refusal);
        EXPECT_EQ(error.description(), c.storedOrText);
        // what() must carry the same sentence in UTF-8. The temporary byte array lives until the
        // end of the statement, long enough for the comparison.
        EXPECT_STREQ(error.what(), c.storedOrText.toUtf8().constData());
    }
}

// The rows also fix which refusal wins. Blanks are trimmed first, so "  /a" is still a path, and a
// file: address counts as a path rather than as an unsupported scheme. "http:foo" has a scheme but
// no host and is incomplete, as is a mail address that is blank once %20 is decoded. The names of
// mail fields are compared decoded and without regard to case, so "%61ttach" is read as "attach",
// while the word "attachment" in the body text is harmless. The lambda at the end names each test
// after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkURLParse,
    testing::Values(
        ParseCase{"TrimsBlanksAndLineBreaks", QStringLiteral(" \t https://Example.com/A?b=C \r\n"), std::nullopt,
                  QStringLiteral("https://Example.com/A?b=C")},
        ParseCase{"KeepsCapitalsOfScheme", QStringLiteral("HTTPS://example.com"), std::nullopt,
                  QStringLiteral("HTTPS://example.com")},
        ParseCase{"MailAddress", QStringLiteral("mailto:someone@example.com?subject=Hi"), std::nullopt,
                  QStringLiteral("mailto:someone@example.com?subject=Hi")},
        ParseCase{"MailWithAttachmentInBodyText", QStringLiteral("mailto:a@example.com?body=see%20attachment"),
                  std::nullopt, QStringLiteral("mailto:a@example.com?body=see%20attachment")},
        ParseCase{"Empty", QStringLiteral(""), Kind::empty, QStringLiteral("Paste a link first.")},
        ParseCase{"OnlyBlanks", QStringLiteral(" \t\r\n "), Kind::empty, QStringLiteral("Paste a link first.")},
        ParseCase{"Ftp", QStringLiteral("ftp://x"), Kind::unsupportedScheme,
                  QStringLiteral("Tolvan opens web and email links. It will not open a ftp: link.")},
        ParseCase{"UnsupportedSchemeInLowerCase", QStringLiteral("SSH://host"), Kind::unsupportedScheme,
                  QStringLiteral("Tolvan opens web and email links. It will not open a ssh: link.")},
        ParseCase{"NoScheme", QStringLiteral("example.com/page"), Kind::missingScheme, schemeText},
        ParseCase{"DoesNotParse", QStringLiteral("https://exa mple.com"), Kind::missingScheme, schemeText},
        ParseCase{"HomePath", QStringLiteral("~/a"), Kind::looksLikeAFilePath, fileText},
        ParseCase{"RelativePath", QStringLiteral("./a"), Kind::looksLikeAFilePath, fileText},
        ParseCase{"AbsolutePath", QStringLiteral("/a"), Kind::looksLikeAFilePath, fileText},
        ParseCase{"PathAfterBlanks", QStringLiteral("  /a"), Kind::looksLikeAFilePath, fileText},
        ParseCase{"FileAddress", QStringLiteral("file:///a"), Kind::looksLikeAFilePath, fileText},
        ParseCase{"FileAddressInCapitals", QStringLiteral("FILE:///a"), Kind::looksLikeAFilePath, fileText},
        ParseCase{"MailWithoutAddress", QStringLiteral("mailto:"), Kind::incomplete, incompleteText},
        ParseCase{"MailWithEncodedBlankOnly", QStringLiteral("mailto:%20"), Kind::incomplete, incompleteText},
        ParseCase{"WebWithoutHost", QStringLiteral("https://"), Kind::incomplete, incompleteText},
        ParseCase{"WebWithoutSlashes", QStringLiteral("http:foo"), Kind::incomplete, incompleteText},
        ParseCase{"MailAttach", QStringLiteral("mailto:a@example.com?attach=/home/me/.ssh/id_rsa"),
                  Kind::attachesLocalFiles, attachText},
        ParseCase{"MailAttachmentAnyCase", QStringLiteral("mailto:a@example.com?subject=x&AttachMent=%2Fetc%2Fpasswd"),
                  Kind::attachesLocalFiles, attachText},
        ParseCase{"MailAttachPercentEncodedName", QStringLiteral("mailto:a@example.com?%61ttach=/etc/passwd"),
                  Kind::attachesLocalFiles, attachText}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(LinkURLTest, UrlIsTheParsedAddress) {
    const LinkURL link = LinkURL::parse(QStringLiteral("https://example.com/path?q=1"));
    // The url member is split into its parts, while stored keeps the text; the query must not end
    // up in the path.
    EXPECT_EQ(link.url.host(), QStringLiteral("example.com"));
    EXPECT_EQ(link.url.path(), QStringLiteral("/path"));
}

TEST(LinkURLTest, OnlyTheFourBlankCharactersAreTrimmed) {
    // A no-break space is not one of them, so the text keeps it and does not read as an address with a scheme.
    try {
        LinkURL::parse(QStringLiteral("\u00A0https://example.com"));
        ADD_FAILURE() << "accepted";
    } catch (const LinkURLError& error) {
        EXPECT_EQ(error.kind(), Kind::missingScheme);
    }
}

TEST(LinkStoreErrorTest, ClashNamesTheOtherLinksLabelInCurlyQuotes) {
    // The error is built directly from the label, so its wording is checked without storing two
    // links. Here too the escape ends after four digits, and the "D" of "Design" stays a letter.
    EXPECT_EQ(LinkStoreError::urlAlreadyUsed(QStringLiteral("Design doc")).description(),
              QStringLiteral("That address is already saved as \u201CDesign doc\u201D."));
}

TEST(LinkTest, NotesLimitCountsUnicodeScalars) {
    // The limit is inclusive: 2000 passes and 2001 does not.
    EXPECT_TRUE(Link::notesWithinLimit(QString(2000, u'a')));
    EXPECT_FALSE(Link::notesWithinLimit(QString(2001, u'a')));
    // 2000 characters outside the basic plane are 4000 UTF-16 units but 2000 scalar values.
    QString wide;
    // Each round appends one character as a surrogate pair, so size() grows by 2.
    for (int i = 0; i < 2000; ++i)
        wide += QString::fromUcs4(U"\U0001F600", 1);
    // A limit checked against size() would see 4000 and refuse this text.
    EXPECT_TRUE(Link::notesWithinLimit(wide));
    // One plain letter makes it 2001 scalar values, just over the limit.
    EXPECT_FALSE(Link::notesWithinLimit(wide + u'a'));
}

} // namespace
} // namespace tolvan
