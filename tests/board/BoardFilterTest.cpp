/*
 * Checks how search text is folded for comparison and how a filter decides whether a card is
 * shown. Both are table driven, with SCOPED_TRACE telling which row failed. Folding is compared
 * with written results and then with a reference that decomposes the whole text first, so a
 * shortcut taken per character shows up as a difference. In the filter table each filter departs
 * from the default in at most one rule, so a failing row points at that rule.
 */
#include "board/BoardFilter.h"
#include "board/SearchFolding.h"

#include "BoardCards.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::card;

// Whether a letter loses its mark depends on its canonical decomposition. Å splits into A and a
// ring, and the ring is dropped; Ø does not split, so just its case changes. In the rows with
// musical marks, U+1D165 has combining class 216 and U+1D16D has 226, so canonical order puts
// U+1D165 first unless a character of class zero stands between them.
TEST(SearchFolding, dropsCaseAndDiacriticalMarksWithoutALocale) {
    const struct {
        QString text;
        QString folded;
    } cases[] = {
        {QStringLiteral("Café Müller"), QStringLiteral("cafe muller")},
        {QStringLiteral("CAFE\u0301"), QStringLiteral("cafe")}, // already decomposed
        {QStringLiteral("ÅNGSTRÖM Ønske"), QStringLiteral("angstrom ønske")},
        {QStringLiteral("ΣΊΣΥΦΟΣ"), QStringLiteral("σισυφοσ")},   // final sigma folds with the others
        {QStringLiteral("İstanbul"), QStringLiteral("istanbul")}, // no Turkish rule: no locale
        {QStringLiteral("Plain ASCII 42"), QStringLiteral("plain ascii 42")},
        {QStringLiteral("emoji \U0001F600 kept"), QStringLiteral("emoji \U0001F600 kept")},
        {QStringLiteral("\uAC00 Hangul"), QStringLiteral("\u1100\u1161 hangul")}, // decomposed by rule
        {QStringLiteral("\u1E69 \u01FA"), QStringLiteral("s a")},                 // two marks each
        // Spacing marks with classes of their own are kept and put in canonical order, past the dropped marks.
        {QStringLiteral("x\U0001D16D\u0301\U0001D165"), QStringLiteral("x\U0001D165\U0001D16D")},
        // A mark of class zero (the grapheme joiner, dropped) ends a run of marks before it is ordered.
        {QStringLiteral("x\U0001D16D\u034F\U0001D165"), QStringLiteral("x\U0001D16D\U0001D165")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(foldedForSearch(c.text), c.folded);
    }
}

// Folding as the whole text's canonical decomposition gives it: the reference of the folding done per character.
QString foldedByWholeDecomposition(const QString& text) {
    QString kept;
    // Normalising comes before marks are dropped, because an accent is a character of its own only
    // after decomposition. Going through UCS-4 lets a character beyond U+FFFF be classified whole
    // and not as two surrogates.
    for (const char32_t c : text.normalized(QString::NormalizationForm_D).toUcs4()) {
        const QChar::Category category = QChar::category(c);
        // Spacing marks are a third category and stay in the text, which is why their order
        // matters.
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        // A code point above U+FFFF takes two UTF-16 units: U+1D165 becomes D834 DD65. The other
        // branch can therefore narrow to char16_t without losing bits.
        if (QChar::requiresSurrogates(c)) {
            kept += QChar(QChar::highSurrogate(c));
            kept += QChar(QChar::lowSurrogate(c));
        } else {
            kept += QChar(char16_t(c));
        }
    }
    return kept.toCaseFolded();
}

TEST(SearchFolding, foldsAsTheWholeTextsDecompositionDoes) {
    QString marks = QStringLiteral("A");
    // This puts 1200 marks behind one letter. Folded, it becomes "a", 300 times U+1D165, then 300
    // times U+1D16D, so marks have to move across the whole run.
    for (int i = 0; i < 300; ++i)
        marks += QStringLiteral("\u0301\u0316\U0001D16D\U0001D165");
    const QString cases[] = {
        marks,
        QStringLiteral("\u1E0B\u0323 \u0071\u0307\u0323 \u00C5\u0316"),
        QStringLiteral("\uAC01\u0301 \u2126 \u212B \u0344 \u0F73 \u1FEE"),
        QStringLiteral("x\U0001D16D\u034F\U0001D165\u0F39\u0F7F e\u0301\u20DD"),
    };
    for (const QString& text : cases) {
        // The first text is 1801 UTF-16 units long, so the trace shows just its beginning.
        SCOPED_TRACE(text.left(24).toStdString());
        EXPECT_EQ(foldedForSearch(text), foldedByWholeDecomposition(text));
    }
}

struct MatchCase {
    const char* name;
    BoardFilter filter;
    Card card;
    // Kept beside the card because matches() takes a card's tags as an argument of its own.
    QSet<QString> tags;
    bool passes;
};

BoardFilter withSearch(const QString& text) {
    BoardFilter filter;
    filter.searchText = text;
    return filter;
}

TEST(BoardFilter, letsACardThroughOnlyWhenEveryTestPasses) {
    const Card report = card(u"r"_qs).title(u"Quarterly Report"_qs).named(u"Résumé"_qs, u"/work/Résumé"_qs);
    BoardFilter tagA;
    tagA.tagIDs = {u"a"_qs};
    BoardFilter tagsAB;
    tagsAB.tagIDs = {u"a"_qs, u"b"_qs};
    BoardFilter noStatus;
    // An empty status set hides every card, whereas an empty tag or priority set restricts
    // nothing.
    noStatus.visibleStatuses = {};
    BoardFilter archivedOnly;
    archivedOnly.archivedOnly = true;
    BoardFilter unassigned;
    unassigned.project = ProjectFilter::unassigned();
    BoardFilter projectP;
    projectP.project = ProjectFilter::project(u"P"_qs);
    BoardFilter nowOnly;
    nowOnly.priorities = {Priority::now};
    BoardFilter waitingHidden;
    waitingHidden.visibleStatuses = {CardStatus::notStarted, CardStatus::inProgress, CardStatus::complete};

    // Title, name and path are searched as one folded text, and the search is trimmed first. "
    // REPORT résumé " becomes "report resume" and is found across the join of title and name,
    // while "Report  Résumé" keeps its two inner blanks and is not.
    const MatchCase cases[] = {
        {"the default filter passes an active card", BoardFilter(), report, {}, true},
        {"title, blank and name in another case", withSearch(u"  REPORT résumé "_qs), report, {}, true},
        {"the name without its accents", withSearch(u"resume"_qs), report, {}, true},
        {"the search typed with accents the name lacks", withSearch(u"Quártérly"_qs), report, {}, true},
        {"the path is searched too", withSearch(u"/WORK/"_qs), report, {}, true},
        {"a search of blanks and line breaks passes", withSearch(u" \t\n "_qs), report, {}, true},
        {"text found nowhere", withSearch(u"invoice"_qs), report, {}, false},
        {"the parts are joined by one blank only", withSearch(u"Report  Résumé"_qs), report, {}, false},
        {"tags {a, b} pass a filter of {a}", tagA, card(u"c"_qs), {u"a"_qs, u"b"_qs}, true},
        {"tag {a} fails a filter of {a, b}", tagsAB, card(u"c"_qs), {u"a"_qs}, false},
        {"no visible status hides every card", noStatus, card(u"c"_qs), {}, false},
        {"an archived card fails the default filter", BoardFilter(), card(u"c"_qs).archived(), {}, false},
        {"an archived card passes an archived-only filter", archivedOnly, card(u"c"_qs).archived(), {}, true},
        {"an active card fails an archived-only filter", archivedOnly, card(u"c"_qs), {}, false},
        {"unassigned passes a card without a project", unassigned, card(u"c"_qs), {}, true},
        {"unassigned fails a card of a project", unassigned, card(u"c"_qs).project(u"P"_qs), {}, false},
        {"a project passes its own cards", projectP, card(u"c"_qs).project(u"P"_qs), {}, true},
        {"a project fails other projects' cards", projectP, card(u"c"_qs).project(u"Q"_qs), {}, false},
        {"a priority outside the set", nowOnly, card(u"c"_qs).priority(Priority::later), {}, false},
        {"a hidden status", waitingHidden, card(u"c"_qs).status(CardStatus::waiting), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.filter.matches(c.card, c.tags), c.passes);
    }
}

TEST(BoardFilter, theDefaultFilterShowsEveryStatusAndRestrictsNothing) {
    const BoardFilter filter;
    EXPECT_EQ(filter.project, ProjectFilter::any());
    EXPECT_TRUE(filter.tagIDs.isEmpty());
    EXPECT_TRUE(filter.priorities.isEmpty());
    // The default has to list the statuses, because an empty set would show no card.
    EXPECT_EQ(filter.visibleStatuses.size(), 4);
    EXPECT_TRUE(filter.searchText.isEmpty());
    EXPECT_FALSE(filter.archivedOnly);
}

} // namespace
} // namespace tolvan
