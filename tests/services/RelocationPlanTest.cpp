/*
 * Checks how a relocation is planned: source facts, a mode and the names in the destination go in,
 * and one decision for each item comes out, either a name to use or a reason to refuse. The first
 * tests take the name key and the numbered names by themselves. The middle ones pass hand-made
 * facts and a FakeEnvironment to decide and plan, so they need no files. The last ones make real
 * files, read their facts through BoardRelocationEnvironment and give them to the same plan
 * function. Items of one plan share the set of taken names, so their order decides which of them
 * keeps a name.
 */
#include "RelocationFixture.h"

#include "folders/FileAttributeFaults.h"
#include "folders/FileSystemError.h"
#include "folders/FileSystemFaults.h"
#include "services/BoardRelocationEnvironment.h"

#include <QSet>

#include <sys/stat.h>

#include <vector>

namespace tolvan {
namespace {

using test::RelocationFixture;
using R = RelocationRefusal;

// freeName looks names up by key, so the taken names of a case are turned into keys first. Names
// that differ only in case or composition fall together into one entry.
QSet<QString> keysOf(const QStringList& names) {
    QSet<QString> keys;
    for (const QString& name : names)
        keys.insert(relocationNameKey(name));
    return keys;
}

// --- Names ------------------------------------------------------------------------------------------------------

struct FreeNameCase {
    const char* label;
    QString name;
    QStringList taken;
    // Empty when no number from 2 to 999 gives a name that is both free and short enough.
    std::optional<QString> expected;
};

class FreeName : public testing::TestWithParam<FreeNameCase> {};

// freeName does not ask whether the plain name is free: it starts at 2 even when nothing is taken,
// so report.final.pdf gives "report.final 2.pdf". Testing the plain name first is left to the
// caller.
TEST_P(FreeName, isTheFirstNumberedVariantWhoseKeyIsFree) {
    EXPECT_EQ(RelocationPlan::freeName(GetParam().name, keysOf(GetParam().taken)), GetParam().expected);
}

// The plain name sits at index 0 and number n at index n - 1, 999 names in all. So mid(0, 998)
// ends with "a 998.txt" and leaves just "a 999.txt" free.
QStringList allVariants(const QString& base, const QString& extension) {
    QStringList names{base + extension};
    for (int n = 2; n <= 999; ++n)
        names.append(base + u' ' + QString::number(n) + extension);
    return names;
}

// The limit counts UTF-8 bytes, not characters. 125 letters of two bytes and ".txt" make 254
// bytes; " 2" would make 256, so one whole letter goes: 248 + 2 + 4 = 254. 63 emoji of four bytes
// and ".t" also make 254, and dropping one whole emoji gives 248 + 2 + 2 = 252; each is two UTF-16
// units, so a cut by units could split one. In the last case the extension alone takes 253 bytes,
// which leaves no room for a base beside " 2".
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeName,
    testing::Values(
        FreeNameCase{"noExtension", u"Makefile"_qs, {u"Makefile"_qs}, u"Makefile 2"_qs},
        FreeNameCase{"lastDotOnly", u"report.final.pdf"_qs, {}, u"report.final 2.pdf"_qs},
        FreeNameCase{"doubleExtension", u"archive.tar.gz"_qs, {}, u"archive.tar 2.gz"_qs},
        FreeNameCase{"keysIgnoreCase", u"Report.pdf"_qs, {u"report.PDF"_qs, u"REPORT 2.pdf"_qs}, u"Report 3.pdf"_qs},
        FreeNameCase{"package", u"Notes.rtfd"_qs, {u"Notes 2.rtfd"_qs}, u"Notes 3.rtfd"_qs},
        FreeNameCase{"hiddenNameHasNoExtension", u".env"_qs, {}, u".env 2"_qs},
        FreeNameCase{"lastVariantFree", u"a.txt"_qs, allVariants(u"a"_qs, u".txt"_qs).mid(0, 998), u"a 999.txt"_qs},
        FreeNameCase{"allTaken", u"a.txt"_qs, allVariants(u"a"_qs, u".txt"_qs), std::nullopt},
        // A taken name of 254 bytes: the number fits by a shorter base, within 255 bytes, the extension kept.
        FreeNameCase{"longAsciiName",
                     QString(250, u'x') + u".txt"_qs,
                     {QString(250, u'x') + u".txt"_qs},
                     QString(249, u'x') + u" 2.txt"_qs},
        FreeNameCase{"longNameOfTwoByteLetters",
                     QString(125, u'\u00E9') + u".txt"_qs,
                     {},
                     QString(124, u'\u00E9') + u" 2.txt"_qs},
        FreeNameCase{"longNameOfFourByteLettersCutWhole",
                     QString(u"\U0001F600"_qs).repeated(63) + u".t"_qs,
                     {},
                     QString(u"\U0001F600"_qs).repeated(62) + u" 2.t"_qs},
        FreeNameCase{"longNameFullyTakenShortened",
                     QString(250, u'x') + u".txt"_qs,
                     {QString(249, u'x') + u" 2.txt"_qs},
                     QString(249, u'x') + u" 3.txt"_qs},
        FreeNameCase{"extensionLeavesNoRoom", u"a."_qs + QString(252, u'e'), {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RelocationNameKey, composesThenLowerCasesWithoutALocale) {
    // The left name spells each accented letter as e plus a combining accent, the right one as a
    // single character. Lower-casing alone would leave them different, so the key has to compose
    // as well.
    EXPECT_EQ(relocationNameKey(u"Re\u0301sume\u0301.pdf"_qs), relocationNameKey(u"r\u00E9sum\u00E9.PDF"_qs));
    EXPECT_EQ(relocationNameKey(u"STRASSE"_qs), u"strasse"_qs);
    EXPECT_EQ(relocationNameKey(u"I"_qs), u"i"_qs); // no Turkish dotless i, whatever the locale
}

// The key must agree with QString::toLower for plain ASCII, so that a shortcut for such names can
// never give another key than the general way.
TEST(RelocationNameKey, lowerCasesEveryAsciiCharacterAsTheUnicodeMappingDoes) {
    QString everyAscii;
    for (char16_t c = 1; c < 0x80; ++c)
        everyAscii += QChar(c);
    // The second text holds the neighbours of the letter ranges: @ and [ stand just outside A to
    // Z, the backtick and { just outside a to z. A range test that is off by one would change one
    // of them.
    for (const QString& name : {everyAscii, u"@AZ[`az{"_qs, u"entry 12.txt"_qs, u"MiXeD 2.TXT"_qs, u""_qs})
        EXPECT_EQ(relocationNameKey(name), name.toLower()) << name.toStdString();
}

// insert tells whether the key was new, so its answer doubles as the duplicate test. A thousand
// keys make the set grow while it is in use, and the second loop shows that none got lost or was
// stored twice on the way.
TEST(RelocationNameKeys, holdsEachKeyOnceThroughGrowthAndKeysNamesAsRelocationNameKeyDoes) {
    RelocationNameKeys keys;
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(keys.insert(u"entry "_qs + QString::number(i)));
    EXPECT_EQ(keys.size(), 1000);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(keys.contains(u"entry "_qs + QString::number(i))) << i;
        EXPECT_FALSE(keys.insert(u"entry "_qs + QString::number(i))) << i;
    }
    // The keys run from "entry 0" to "entry 999", so this is the first number not held. The next
    // check takes a mere prefix of the held keys, which must not count as a match.
    EXPECT_FALSE(keys.contains(u"entry 1000"_qs));
    EXPECT_FALSE(keys.contains(u"entry"_qs));
    EXPECT_FALSE(keys.contains(u""_qs));
    EXPECT_TRUE(keys.insert(u""_qs));
    EXPECT_TRUE(keys.contains(u""_qs));

    // insert and contains take a finished key, while insertKeyOf takes a name and makes the key
    // itself. Mixing them up would store a name with capitals that no lookup by key could find.
    RelocationNameKeys named;
    for (const QString& name : {u"MiXeD 2.TXT"_qs, u"Re\u0301sume\u0301.pdf"_qs, u"\u00C4rger.txt"_qs})
        EXPECT_TRUE(named.insertKeyOf(name));
    for (const QString& name : {u"mixed 2.txt"_qs, u"r\u00E9sum\u00E9.PDF"_qs, u"\u00E4RGER.TXT"_qs}) {
        EXPECT_TRUE(named.contains(relocationNameKey(name))) << name.toStdString();
        EXPECT_FALSE(named.insertKeyOf(name)) << name.toStdString();
    }
    EXPECT_EQ(named.size(), 3);
    // "mixed 2.txt" is held from the loop above, so number 2 is passed over and 3 is the first
    // free one. The result keeps the capital M of the name that was asked for.
    EXPECT_EQ(named.freeName(u"Mixed.txt"_qs), u"Mixed 3.txt"_qs);
}

TEST(RelocationRefusalRawValue, roundTripsEveryCaseAndRejectsOtherTexts) {
    // The loop takes the enumerators as consecutive from 0 up to noFreeNameInCopyMode. A case
    // added after that one would not be covered until the bound is moved.
    for (int i = 0; i <= int(R::noFreeNameInCopyMode); ++i) {
        const auto refusal = static_cast<R>(i);
        EXPECT_EQ(relocationRefusalFromRawValue(rawValue(refusal)), refusal);
    }
    EXPECT_EQ(rawValue(R::nameCollisionInMoveMode), u"nameCollisionInMoveMode"_qs);
    // A text that belongs to no case gives nothing, not some default refusal.
    EXPECT_EQ(relocationRefusalFromRawValue(u"Unreadable"_qs), std::nullopt);
}

// --- The classifier over recorded facts ---------------------------------------------------------------------------

class FakeEnvironment final : public RelocationEnvironment {
public:
    QStringList names;
    bool listingFails = false;
    QSet<QUrl> inside;
    bool containmentFails = false;
    // Mutable because destinationNames is const. The count goes up before the failure is thrown,
    // so failed listings are counted too.
    mutable int listings = 0;

    QStringList destinationNames() const override {
        ++listings;
        if (listingFails)
            throw FileSystemError(EACCES, u"/card"_qs);
        return names;
    }
    // Only the exact URLs put into the set count as inside; no folder is compared here. The
    // failure flag comes first, so with it set even a listed URL throws.
    bool isInsideDestination(const QUrl& source) const override {
        if (containmentFails)
            throw FileSystemError(EIO, source.toLocalFile());
        return inside.contains(source);
    }
};

// The smallest set of facts that gets a file relocated: readable and regular, with the other flags
// left at their defaults. Nothing has to exist at the path.
SourceFacts fileFacts(const QString& path) {
    SourceFacts facts;
    facts.url = QUrl::fromLocalFile(path);
    facts.isReadable = true;
    facts.isRegularFile = true;
    return facts;
}

SourceFacts packageFacts(const QString& path) {
    SourceFacts facts = fileFacts(path);
    // fileFacts has set this flag, and a package is a directory, so it must be taken back.
    facts.isRegularFile = false;
    facts.isDirectory = true;
    facts.isPackage = true;
    return facts;
}

struct ClassifierCase {
    const char* label;
    SourceFacts facts;
    std::optional<R> copy; // nothing: relocated
    std::optional<R> move;
};

class Classifier : public testing::TestWithParam<ClassifierCase> {};

// The environment has no names and nothing inside it, so a refusal can come only from the facts.
// Without a refusal the item must keep its own file name.
TEST_P(Classifier, refusesByTheFirstTestThatAppliesInEachMode) {
    FakeEnvironment environment;
    for (const RelocationMode mode : {RelocationMode::copy, RelocationMode::move}) {
        // Each mode gets a fresh set, so a name taken in the copy round cannot count as a
        // collision in the move round.
        RelocationNameKeys taken;
        const RelocationDecision decision =
            BoardRelocationEnvironment::decide(GetParam().facts, mode, environment, taken);
        const std::optional<R> expected = mode == RelocationMode::copy ? GetParam().copy : GetParam().move;
        if (expected)
            EXPECT_EQ(decision, RelocationDecision::refuse(*expected)) << int(mode);
        else
            EXPECT_EQ(decision, RelocationDecision::relocate(GetParam().facts.url.fileName())) << int(mode);
    }
}

// The facts are taken by value and changed through a reference to that copy, so a case can start
// from fileFacts or packageFacts and flip only the flags it is about.
template <typename F> SourceFacts with(SourceFacts facts, F change) {
    change(facts);
    return facts;
}

const QString kFile = u"/src/a.txt"_qs;

// Where a case sets two flags, the result shows which test comes first: an unreadable system file
// is refused as unreadable, a system-owned link as system-owned, a file both dataless and
// immutable as not materialised. Being locked matters only in move mode, where the original has to
// leave its place; copying a locked file or a package with a locked item inside is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Classifier,
    testing::Values(
        ClassifierCase{"plainFile", fileFacts(kFile), std::nullopt, std::nullopt},
        ClassifierCase{"unreadableBeforeEverything",
                       with(fileFacts(kFile), [](auto& f) { f.isReadable = false, f.isSystemOwned = true; }),
                       R::unreadable, R::unreadable},
        ClassifierCase{"systemOwnedBeforeLink",
                       with(fileFacts(kFile), [](auto& f) { f.isSystemOwned = true, f.isSymbolicLink = true; }),
                       R::systemOwned, R::systemOwned},
        ClassifierCase{"linkToADocument", with(fileFacts(kFile), [](auto& f) { f.isSymbolicLink = true; }),
                       R::symbolicLink, R::symbolicLink},
        ClassifierCase{"alias", with(fileFacts(kFile), [](auto& f) { f.isAliasFile = true; }), R::finderAlias,
                       R::finderAlias},
        ClassifierCase{"plainFolder", with(packageFacts(u"/src/f"_qs), [](auto& f) { f.isPackage = false; }),
                       R::plainFolder, R::plainFolder},
        ClassifierCase{"application", with(packageFacts(u"/src/X.app"_qs), [](auto& f) { f.isApplication = true; }),
                       R::application, R::application},
        ClassifierCase{"documentPackage", packageFacts(u"/src/Notes.rtfd"_qs), std::nullopt, std::nullopt},
        ClassifierCase{"notARegularFile", with(fileFacts(u"/src/pipe"_qs), [](auto& f) { f.isRegularFile = false; }),
                       R::unclassified, R::unclassified},
        ClassifierCase{"dataless", with(fileFacts(kFile), [](auto& f) { f.isDataless = true, f.isImmutable = true; }),
                       R::notMaterialised, R::notMaterialised},
        ClassifierCase{"packageWithDatalessInside",
                       with(packageFacts(u"/src/N.rtfd"_qs),
                            [](auto& f) { f.containsDatalessDescendant = true, f.containsImmutableDescendant = true; }),
                       R::packageContainsDatalessDescendant, R::packageContainsDatalessDescendant},
        ClassifierCase{"lockedFile", with(fileFacts(kFile), [](auto& f) { f.isImmutable = true; }), std::nullopt,
                       R::immutableSourceInMoveMode},
        ClassifierCase{"packageWithLockedInside",
                       with(packageFacts(u"/src/N.rtfd"_qs), [](auto& f) { f.containsImmutableDescendant = true; }),
                       std::nullopt, R::packageContainsImmutableDescendant}),
    [](const auto& info) { return std::string(info.param.label); });

// Both items have the same URL, which lies inside the destination. The link is still refused as a
// link, so the kind of an item is judged before its place.
TEST(RelocationPlanning, containmentComesAfterTheKindTestsAndItsFailureRefusesOneItem) {
    FakeEnvironment environment;
    environment.inside.insert(QUrl::fromLocalFile(kFile));
    const SourceFacts link = with(fileFacts(kFile), [](auto& f) { f.isSymbolicLink = true; });
    const RelocationPlan plan =
        BoardRelocationEnvironment::plan({fileFacts(kFile), link}, RelocationMode::copy, environment);
    EXPECT_EQ(plan.items[0].decision, RelocationDecision::refuse(R::alreadyInsideDestination));
    EXPECT_EQ(plan.items[1].decision, RelocationDecision::refuse(R::symbolicLink));

    // From here each containment question throws. The exception must stay with the item that
    // asked: the first becomes containmentUnknown, and the second, unreadable, still gets its own
    // reason.
    environment.containmentFails = true;
    const RelocationPlan failing = BoardRelocationEnvironment::plan(
        {fileFacts(kFile), with(fileFacts(u"/src/b"_qs), [](auto& f) { f.isReadable = false; })}, RelocationMode::copy,
        environment);
    EXPECT_EQ(failing.items[0].decision, RelocationDecision::refuse(R::containmentUnknown));
    EXPECT_EQ(failing.items[1].decision, RelocationDecision::refuse(R::unreadable));
}

// The set of taken names starts with the listing and grows with each relocated item. "a.txt" is
// free and takes its key, so "A.txt" from another folder collides with it and becomes "A 2.txt".
// The composed name collides with the decomposed one in the listing and is numbered with its own
// spelling and capitals kept.
TEST(RelocationPlanning, namesCollideByKeyAndOnlyRelocatedItemsReserveOne) {
    FakeEnvironment environment;
    environment.names = {u"Re\u0301sume\u0301.pdf"_qs};
    const QList<SourceFacts> facts{fileFacts(u"/one/a.txt"_qs), fileFacts(u"/two/A.txt"_qs),
                                   fileFacts(u"/one/r\u00E9sum\u00E9.PDF"_qs)};
    const RelocationPlan copy = BoardRelocationEnvironment::plan(facts, RelocationMode::copy, environment);
    EXPECT_EQ(copy.mode, RelocationMode::copy);
    EXPECT_EQ(copy.items[0].decision, RelocationDecision::relocate(u"a.txt"_qs));
    EXPECT_EQ(copy.items[1].decision, RelocationDecision::relocate(u"A 2.txt"_qs));
    EXPECT_EQ(copy.items[2].decision, RelocationDecision::relocate(u"r\u00E9sum\u00E9 2.PDF"_qs));

    // Move mode never numbers a name: a collision is a refusal, also when the other file is not in
    // the destination yet but comes earlier in the same plan, as "a.txt" does here.
    const RelocationPlan move = BoardRelocationEnvironment::plan(facts, RelocationMode::move, environment);
    EXPECT_EQ(move.items[1].decision, RelocationDecision::refuse(R::nameCollisionInMoveMode));
    EXPECT_EQ(move.items[2].decision, RelocationDecision::refuse(R::nameCollisionInMoveMode));

    // Of two x.txt in move mode, the first unreadable: the second keeps the name.
    const RelocationPlan reserved = BoardRelocationEnvironment::plan(
        {with(fileFacts(u"/one/x.txt"_qs), [](auto& f) { f.isReadable = false; }), fileFacts(u"/two/x.txt"_qs)},
        RelocationMode::move, environment);
    // A refused item must not hold on to its name, or a file that will never arrive would block
    // one that could.
    EXPECT_EQ(reserved.items[1].decision, RelocationDecision::relocate(u"x.txt"_qs));
    EXPECT_EQ(environment.listings, 3); // once per plan
}

// The listing holds "a.txt" and the numbers 2 to 999, so the search runs out. Copy mode needs a
// reason of its own for this, since the move-mode collision would tell the user something else.
TEST(RelocationPlanning, everyVariantTakenRefusesInCopyModeAsNoFreeNameNotAsAMoveModeCollision) {
    FakeEnvironment environment;
    environment.names = allVariants(u"a"_qs, u".txt"_qs);
    const RelocationPlan plan =
        BoardRelocationEnvironment::plan({fileFacts(u"/s/a.txt"_qs)}, RelocationMode::copy, environment);
    EXPECT_EQ(plan.items[0].decision, RelocationDecision::refuse(R::noFreeNameInCopyMode));
    EXPECT_EQ(rawValue(R::noFreeNameInCopyMode), u"noFreeNameInCopyMode"_qs);
}

// The listing comes before the tests of the items: the link, too, is refused as
// destinationUnreadable and not as a symbolic link. Without the names no collision could be
// judged, so nothing may be relocated.
TEST(RelocationPlanning, anUnlistableDestinationRefusesEveryItemAndAnEmptySelectionPlansNothing) {
    FakeEnvironment environment;
    environment.listingFails = true;
    const RelocationPlan plan = BoardRelocationEnvironment::plan(
        {fileFacts(u"/s/a"_qs), with(fileFacts(u"/s/b"_qs), [](auto& f) { f.isSymbolicLink = true; })},
        RelocationMode::move, environment);
    ASSERT_EQ(plan.items.size(), 2);
    for (const RelocationPlan::Item& item : plan.items)
        EXPECT_EQ(item.decision, RelocationDecision::refuse(R::destinationUnreadable));
    EXPECT_TRUE(BoardRelocationEnvironment::plan({}, RelocationMode::copy, FakeEnvironment()).items.isEmpty());
}

// --- Facts and containment on real folders --------------------------------------------------------------------------

class RelocationFacts : public RelocationFixture {};

// Facts describe the item itself and never what a link points to. Each kind of item is made on
// disk, its flags are checked, and then the same facts go through plan to show which refusal each
// of them leads to.
TEST_F(RelocationFacts, tellFilesLinksFoldersPackagesApplicationsAndOtherItemsApart) {
    writeFile(u"Sources/a.txt"_qs);
    makeLink(path(u"Sources/a.txt"_qs), u"Sources/link.txt"_qs);
    makeFolder(u"Sources/Plain"_qs);
    writeFile(u"Sources/Notes.rtfd/TXT.rtf"_qs);
    writeFile(u"Sources/Tool.app/Contents/Info.plist"_qs);
    // A named pipe stands for items that are neither file, folder nor link.
    ASSERT_EQ(::mkfifo(native(path(u"Sources/pipe"_qs)).constData(), 0600), 0);
    const BoardRelocationEnvironment environment(card());

    const SourceFacts file = environment.facts(url(u"Sources/a.txt"_qs));
    EXPECT_TRUE(file.isReadable && file.isRegularFile);
    EXPECT_FALSE(file.isDirectory || file.isSymbolicLink || file.isSystemOwned || file.isImmutable);

    const SourceFacts link = environment.facts(url(u"Sources/link.txt"_qs));
    EXPECT_TRUE(link.isSymbolicLink);
    // The target is a regular file, so following the link would set this flag.
    EXPECT_FALSE(link.isRegularFile);

    const SourceFacts plain = environment.facts(url(u"Sources/Plain"_qs));
    EXPECT_TRUE(plain.isDirectory);
    EXPECT_FALSE(plain.isPackage);

    const SourceFacts package = environment.facts(url(u"Sources/Notes.rtfd"_qs));
    EXPECT_TRUE(package.isDirectory && package.isPackage);
    EXPECT_FALSE(package.isApplication || package.containsDatalessDescendant || package.containsImmutableDescendant);

    EXPECT_TRUE(environment.facts(url(u"Sources/Tool.app"_qs)).isApplication);

    const SourceFacts pipe = environment.facts(url(u"Sources/pipe"_qs));
    EXPECT_FALSE(pipe.isRegularFile || pipe.isDirectory);

    const SourceFacts missing = environment.facts(url(u"Sources/gone.txt"_qs));
    // A path with nothing there does not throw. It yields facts with only the URL filled in, so
    // isReadable stays false and the plan below refuses the item as unreadable.
    EXPECT_EQ(missing, SourceFacts{url(u"Sources/gone.txt"_qs)});

    const RelocationPlan plan = BoardRelocationEnvironment::plan(
        {file, link, plain, package, environment.facts(url(u"Sources/Tool.app"_qs)), pipe, missing},
        RelocationMode::copy, environment);
    QList<RelocationDecision> decisions;
    for (const auto& item : plan.items)
        decisions.append(item.decision);
    EXPECT_EQ(decisions, (QList<RelocationDecision>{
                             RelocationDecision::relocate(u"a.txt"_qs), RelocationDecision::refuse(R::symbolicLink),
                             RelocationDecision::refuse(R::plainFolder), RelocationDecision::relocate(u"Notes.rtfd"_qs),
                             RelocationDecision::refuse(R::application), RelocationDecision::refuse(R::unclassified),
                             RelocationDecision::refuse(R::unreadable)}));
}

TEST_F(RelocationFacts, unreadableLockedAndSystemOwnedComeFromTheSeams) {
    writeFile(u"Sources/a.txt"_qs);
    const QString locked = writeFile(u"Sources/locked.txt"_qs);
    const QString system = writeFile(u"Sources/system.txt"_qs);
    const QString denied = writeFile(u"Sources/denied.txt"_qs);
    // The function gives the error to raise for a path, or 0 to let the call through. It stays in
    // force to the end of the test and touches only denied.txt.
    ScopedFileSystemFault fault([&](const QByteArray& p) { return p == native(denied) ? EACCES : 0; });
    const auto forced = [&](const QByteArray& p) {
        FileAttributeFaults::Forced f;
        if (p == native(locked))
            f.isImmutable = true;
        if (p == native(system))
            f.owner = 0;
        else
            f.owner = 1000; // every other file is the user's (the tests run as root, where all are owned by 0)
        return f;
    };
    const BoardRelocationEnvironment environment(card());
    {
        // As a user: the file owned by the system account is system-owned.
        ScopedFileAttributeFault attributes(forced, 1000u);
        // The second argument forces the user to 1000. system.txt belongs to 0, another account,
        // and counts as the system's; a.txt belongs to 1000 and does not.
        EXPECT_TRUE(environment.facts(url(u"Sources/system.txt"_qs)).isSystemOwned);
        EXPECT_TRUE(environment.facts(url(u"Sources/locked.txt"_qs)).isImmutable);
        EXPECT_FALSE(environment.facts(url(u"Sources/denied.txt"_qs)).isReadable);
        EXPECT_FALSE(environment.facts(url(u"Sources/a.txt"_qs)).isSystemOwned);
    }
    {
        // Running as root, every file is owned by 0 and none of them counts as the system's.
        ScopedFileAttributeFault attributes(forced, 0u);
        EXPECT_FALSE(environment.facts(url(u"Sources/system.txt"_qs)).isSystemOwned);
    }
    // The blocks above have ended their faults before this one is set. locked.txt is still
    // reported as owned by 1000, so it is its lock that decides the two plans below, not its
    // owner.
    ScopedFileAttributeFault attributes(forced);
    const RelocationPlan copy = BoardRelocationEnvironment::plan({environment.facts(url(u"Sources/locked.txt"_qs))},
                                                                 RelocationMode::copy, environment);
    EXPECT_EQ(copy.items[0].decision, RelocationDecision::relocate(u"locked.txt"_qs));
    const RelocationPlan move = BoardRelocationEnvironment::plan({environment.facts(url(u"Sources/locked.txt"_qs))},
                                                                 RelocationMode::move, environment);
    EXPECT_EQ(move.items[0].decision, RelocationDecision::refuse(R::immutableSourceInMoveMode));
}

// Three packages show three ways for the scan to end: it finds a locked file two levels down, it
// meets a folder it may not open, or it has more entries than it is willing to visit.
TEST_F(RelocationFacts, thePackageScanFindsLockedAndUnexaminableItemsAndStopsAtItsBound) {
    writeFile(u"Sources/Locked.rtfd/deep/inner.txt"_qs);
    writeFile(u"Sources/Hidden.rtfd/sub/file.txt"_qs);
    const QString big = makeFolder(u"Sources/Big.rtfd"_qs);
    // 6000 entries are meant to exceed the bound of the scan. If the bound were raised above that,
    // the package would count as fully examined and the checks on Big.rtfd would fail.
    for (int i = 0; i < 6000; ++i)
        ASSERT_EQ(::close(::open(native(big + u"/f"_qs + QString::number(i)).constData(), O_CREAT | O_WRONLY, 0600)),
                  0);
    const QByteArray inner = native(path(u"Sources/Locked.rtfd/deep/inner.txt"_qs));
    const QByteArray sub = native(path(u"Sources/Hidden.rtfd/sub"_qs));
    ScopedFileAttributeFault attributes([&](const QByteArray& p) {
        FileAttributeFaults::Forced f;
        if (p == inner)
            f.isImmutable = true;
        return f;
    });
    ScopedFileSystemFault fault([&](const QByteArray& p) { return p == sub ? EACCES : 0; });
    const BoardRelocationEnvironment environment(card());

    const SourceFacts locked = environment.facts(url(u"Sources/Locked.rtfd"_qs));
    EXPECT_TRUE(locked.containsImmutableDescendant);
    EXPECT_FALSE(locked.containsDatalessDescendant);

    const SourceFacts hidden = environment.facts(url(u"Sources/Hidden.rtfd"_qs));
    // What could not be examined is taken to hold the worst of both kinds, so the package is
    // refused in either mode. The same goes for the package that is too large.
    EXPECT_TRUE(hidden.containsImmutableDescendant && hidden.containsDatalessDescendant);

    const SourceFacts large = environment.facts(url(u"Sources/Big.rtfd"_qs));
    EXPECT_TRUE(large.containsImmutableDescendant && large.containsDatalessDescendant);
    const RelocationPlan plan = BoardRelocationEnvironment::plan({large, locked}, RelocationMode::copy, environment);
    // The dataless flag refuses even a copy, while the package with only a locked item inside may
    // be copied.
    EXPECT_EQ(plan.items[0].decision, RelocationDecision::refuse(R::packageContainsDatalessDescendant));
    EXPECT_EQ(plan.items[1].decision, RelocationDecision::relocate(u"Locked.rtfd"_qs));
}

// "Card Archive" and "CardX" both begin with the letters of "Card". Comparing paths as plain text
// without the separator would wrongly place their files inside the destination.
TEST_F(RelocationFacts, containmentFindsItemsInAndBelowTheCardFolderButNotInASiblingOfASimilarName) {
    writeFile(u"Card/in.txt"_qs);
    writeFile(u"Card/sub/deep/below.txt"_qs);
    writeFile(u"Card Archive/sibling.txt"_qs);
    writeFile(u"CardX/sibling.txt"_qs);
    makeLink(path(u"Card"_qs), u"Sources/CardLink"_qs);
    const BoardRelocationEnvironment environment(card());
    EXPECT_TRUE(environment.isInsideDestination(url(u"Card/in.txt"_qs)));
    EXPECT_TRUE(environment.isInsideDestination(url(u"Card/sub/deep/below.txt"_qs)));
    EXPECT_TRUE(environment.isInsideDestination(url(u"Sources/CardLink/in.txt"_qs))); // same folder by identity
    // The whole path is put in upper case, the temporary folder included, and must still count as
    // inside.
    EXPECT_TRUE(environment.isInsideDestination(QUrl::fromLocalFile(path(u"card/sub/deep/below.txt"_qs).toUpper())));
    EXPECT_FALSE(environment.isInsideDestination(url(u"Card Archive/sibling.txt"_qs)));
    EXPECT_FALSE(environment.isInsideDestination(url(u"CardX/sibling.txt"_qs)));
    // The card folder is not inside itself; only what lies below it is.
    EXPECT_FALSE(environment.isInsideDestination(card()));

    const RelocationPlan plan = BoardRelocationEnvironment::plan(
        {environment.facts(url(u"Card/sub/deep/below.txt"_qs)), environment.facts(url(u"CardX/sibling.txt"_qs))},
        RelocationMode::copy, environment);
    EXPECT_EQ(plan.items[0].decision, RelocationDecision::refuse(R::alreadyInsideDestination));
    EXPECT_EQ(plan.items[1].decision, RelocationDecision::relocate(u"sibling.txt"_qs));
}

// One environment answers the whole list forwards and then backwards, so each path is asked after
// different neighbours. An answer carried over from the folder asked about before would show up as
// a wrong result in one of the two passes.
TEST_F(RelocationFacts, containmentIsJudgedOnCleanedPathsWhicheverFolderWasAskedAboutBefore) {
    writeFile(u"Card/in.txt"_qs);
    writeFile(u"Card/sub/below.txt"_qs);
    writeFile(u"CardX/sibling.txt"_qs);
    writeFile(u"Sources/a.txt"_qs);
    makeLink(path(u"Card"_qs), u"Sources/CardLink"_qs);
    struct Case {
        QString relative;
        bool inside;
    };
    // Paths must be cleaned before they are judged: "Card/sub/../../CardX/sibling.txt" begins with
    // the card folder but ends up in CardX, while "CardX/../Card/in.txt" does the opposite.
    const std::vector<Case> cases = {
        {u"Card/in.txt"_qs, true},
        {u"CardX/sibling.txt"_qs, false},
        {u"Card/sub/below.txt"_qs, true},
        {u"Card/in.txt"_qs, true},
        {u"Sources/a.txt"_qs, false},
        {u"Sources/CardLink/in.txt"_qs, true},
        {u"Sources/../Card/in.txt"_qs, true},
        {u"Card/./sub//below.txt"_qs, true},
        {u"Card/sub/../../CardX/sibling.txt"_qs, false},
        {u"CardX/../Card/in.txt"_qs, true},
        {u"Card/sub/.."_qs, false}, // the card folder itself
        {u"Card/"_qs, false},
        {u"Card"_qs, false},
    };
    const BoardRelocationEnvironment environment(card());
    for (const Case& c : cases)
        EXPECT_EQ(environment.isInsideDestination(url(c.relative)), c.inside) << c.relative.toStdString();
    for (auto c = cases.rbegin(); c != cases.rend(); ++c)
        EXPECT_EQ(environment.isInsideDestination(url(c->relative)), c->inside) << c->relative.toStdString();
}

// The same name rules as above, now with names read from a real folder. "Notes.md" is free
// although "notes 2.md" exists. "NOTES 2.md" collides with that file, and its number is treated as
// part of the base, so it becomes "NOTES 2 2.md" and not "NOTES 3.md".
TEST_F(RelocationFacts, namesListedInTheCardFolderCollideByKeyWhateverTheirCaseOrComposition) {
    writeFile(u"Card/REPORT.pdf"_qs);
    writeFile(u"Card/Re\u0301sume\u0301.txt"_qs);
    writeFile(u"Card/notes 2.md"_qs);
    writeFile(u"Sources/report.PDF"_qs);
    writeFile(u"Sources/r\u00E9sum\u00E9.TXT"_qs);
    writeFile(u"Sources/Notes.md"_qs);
    writeFile(u"Sources/NOTES 2.md"_qs);
    writeFile(u"Sources/fresh.txt"_qs);
    const BoardRelocationEnvironment environment(card());
    QList<SourceFacts> facts;
    for (const QString& name :
         {u"report.PDF"_qs, u"r\u00E9sum\u00E9.TXT"_qs, u"Notes.md"_qs, u"NOTES 2.md"_qs, u"fresh.txt"_qs})
        facts.append(environment.facts(url(u"Sources/"_qs + name)));
    const RelocationPlan plan = BoardRelocationEnvironment::plan(facts, RelocationMode::copy, environment);
    ASSERT_EQ(plan.items.size(), 5);
    EXPECT_EQ(plan.items[0].decision, RelocationDecision::relocate(u"report 2.PDF"_qs));
    EXPECT_EQ(plan.items[1].decision, RelocationDecision::relocate(u"r\u00E9sum\u00E9 2.TXT"_qs));
    EXPECT_EQ(plan.items[2].decision, RelocationDecision::relocate(u"Notes.md"_qs));
    EXPECT_EQ(plan.items[3].decision, RelocationDecision::relocate(u"NOTES 2 2.md"_qs));
    EXPECT_EQ(plan.items[4].decision, RelocationDecision::relocate(u"fresh.txt"_qs));

    // The listing is read anew and the names given out by the copy plan are forgotten, so
    // "fresh.txt" is free again.
    const RelocationPlan moving = BoardRelocationEnvironment::plan(facts, RelocationMode::move, environment);
    EXPECT_EQ(moving.items[0].decision, RelocationDecision::refuse(R::nameCollisionInMoveMode));
    EXPECT_EQ(moving.items[4].decision, RelocationDecision::relocate(u"fresh.txt"_qs));
}

// Hidden entries and staged copies take up names like any other entry, so the listing must include
// them; a package is listed as one name, without its contents.
TEST_F(RelocationFacts, theDestinationListingHoldsHiddenEntriesAndFailsThroughTheSeam) {
    writeFile(u"Card/.hidden"_qs);
    writeFile(u"Card/.tolvan-staging-X"_qs);
    writeFile(u"Card/Notes.rtfd/a"_qs);
    const BoardRelocationEnvironment environment(card());
    QStringList names = environment.destinationNames();
    // A folder is listed in no promised order, so the names are sorted before they are compared.
    names.sort();
    EXPECT_EQ(names, (QStringList{u".hidden"_qs, u".tolvan-staging-X"_qs, u"Notes.rtfd"_qs}));

    // The same environment has just listed the folder with success. That it now throws shows that
    // the listing is read each time and not remembered.
    ScopedFileSystemFault fault([&](const QByteArray& p) { return p == native(path(u"Card"_qs)) ? EACCES : 0; });
    EXPECT_THROW(environment.destinationNames(), FileSystemError);
    const RelocationPlan plan = BoardRelocationEnvironment::plan({environment.facts(url(u"Card/.hidden"_qs))},
                                                                 RelocationMode::copy, environment);
    // The file lies inside the destination, yet the failed listing is the reason given, because it
    // comes before containment.
    EXPECT_EQ(plan.items[0].decision, RelocationDecision::refuse(R::destinationUnreadable));
}

} // namespace
} // namespace tolvan
