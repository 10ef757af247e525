/*
 * Checks the texts shown after a relocation. An outcome, made of a source URL and a result, is
 * turned into one line with symbol, title, detail and tone, and a list of outcomes into one
 * summary sentence. The expected wording is written out in full, so changing a text means changing
 * it here too. No file is touched; the paths are only taken apart for their names.
 */
#include "services/RelocationReport.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using Result = RelocationOutcome::Result;
using Stage = RelocationOutcome::Stage;
using RelocationReport::Line;
using RelocationReport::Tone;

// The default path serves tests that look only at the result. The result is taken by value and
// moved into the outcome, so the caller's constant stays as it was.
RelocationOutcome outcome(Result result, const QString& path = u"/home/u/Documents/a.txt"_qs) {
    return {QUrl::fromLocalFile(path), std::move(result)};
}

TEST(RelocationReportLine, carriesTheSymbolTitleDetailAndToneOfEachResult) {
    const QString path = u"/home/u/Documents/a.txt"_qs;
    // Compares the whole line at once, so a wrong name, path, symbol or tone fails as much as a
    // wrong title. The title is printed to tell which of the calls failed.
    const auto expect = [&](const Result& result, const char* symbol, const QString& title,
                            std::optional<QString> detail, Tone tone) {
        EXPECT_EQ(RelocationReport::line(outcome(result)),
                  (Line{u"a.txt"_qs, path, QString::fromLatin1(symbol), title, detail, tone}))
            << qPrintable(title);
    };
    expect(Result::copied(u"a 2.txt"_qs), "doc.on.doc", u"Copied as a 2.txt"_qs, std::nullopt, Tone::done);
    // Without a Trash URL the detail can only say that the original is in the Trash. With one, as
    // in the next call, it also names the file there.
    expect(Result::moved(u"a.txt"_qs, std::nullopt), "arrow.right.doc.on.clipboard", u"Moved as a.txt"_qs,
           u"The original is in the Trash."_qs, Tone::done);
    expect(Result::moved(u"a.txt"_qs, QUrl::fromLocalFile(u"/home/u/.local/share/Trash/files/a.txt"_qs)),
           "arrow.right.doc.on.clipboard", u"Moved as a.txt"_qs, u"The original is in the Trash as a.txt."_qs,
           Tone::done);
    expect(Result::refused(RelocationRefusal::symbolicLink), "minus.circle", u"This is a symbolic link, not a file"_qs,
           std::nullopt, Tone::attention);
    // The title comes from the stage and the detail is the reason as it was recorded.
    expect(Result::failed(Stage::verifying, u"copied 3 bytes, expected 5"_qs), "xmark.circle",
           u"The copy did not match \u2014 the original is untouched"_qs, u"copied 3 bytes, expected 5"_qs,
           Tone::failed);
    // Both files exist after this result, so the detail says so before it adds the reason "No."
    // from the Trash. It asks for attention but is not marked as failed, because the copy is
    // there.
    expect(Result::copiedButNotTrashed(u"a.txt"_qs, u"No."_qs), "exclamationmark.triangle",
           u"Copied as a.txt, but the original could not be moved to the Trash"_qs, u"It is now in both places. No."_qs,
           Tone::attention);
}

TEST(RelocationReportTexts, refusalsAndStagesReadWordForWord) {
    EXPECT_EQ(RelocationReport::refusalText(RelocationRefusal::alreadyInsideDestination), u"Already in this folder"_qs);
    EXPECT_EQ(RelocationReport::refusalText(RelocationRefusal::application), u"Applications are not moved"_qs);
    EXPECT_EQ(RelocationReport::refusalText(RelocationRefusal::immutableSourceInMoveMode),
              u"Locked, so it could not be moved to the Trash afterwards"_qs);
    EXPECT_EQ(RelocationReport::refusalText(RelocationRefusal::packageContainsDatalessDescendant),
              u"Contains something Tolvan could not read"_qs);
    EXPECT_EQ(RelocationReport::refusalText(RelocationRefusal::systemOwned),
              u"A system file, not a document \u2014 Tolvan does not move these"_qs);
    EXPECT_EQ(RelocationReport::refusalText(RelocationRefusal::unclassified), u"Not a kind of file Tolvan moves"_qs);
    EXPECT_EQ(RelocationReport::refusalText(RelocationRefusal::noFreeNameInCopyMode),
              u"A file with this name is already there, and so is every numbered name up to 999"_qs);
    // The texts not spelled out above must at least exist. The loop ends at noFreeNameInCopyMode,
    // so a refusal added after it would need a new bound.
    for (int i = 0; i <= int(RelocationRefusal::noFreeNameInCopyMode); ++i)
        EXPECT_FALSE(RelocationReport::refusalText(RelocationRefusal(i)).isEmpty()) << i;
    EXPECT_EQ(RelocationReport::stageText(Stage::materialising),
              u"Could not get it ready to copy \u2014 the original is untouched"_qs);
    EXPECT_EQ(RelocationReport::stageText(Stage::claimingName),
              u"A file with this name appeared first \u2014 the original is untouched"_qs);
    EXPECT_EQ(RelocationReport::stageText(Stage::trashing),
              u"Copied, but the original could not be moved to the Trash"_qs);
}

struct SummaryCase {
    const char* label;
    QList<Result> results;
    QString card;
    QString expected;
};

class RelocationReportSummary : public testing::TestWithParam<SummaryCase> {};

// The kind of each result decides its count; names, reasons and refusals do not appear in the
// sentence.
TEST_P(RelocationReportSummary, countsSentSkippedAndFailed) {
    QList<RelocationOutcome> outcomes;
    for (const Result& result : GetParam().results)
        outcomes.append(outcome(result));
    EXPECT_EQ(RelocationReport::summary(outcomes, GetParam().card), GetParam().expected);
}

const Result kCopied = Result::copied(u"a"_qs);
const Result kRefused = Result::refused(RelocationRefusal::plainFolder);
const Result kFailed = Result::failed(Stage::copying, u"x"_qs);
const Result kNotTrashed = Result::copiedButNotTrashed(u"a"_qs, u"x"_qs);

// A copy whose original stayed counts as skipped, not as sent: one of these beside one copy reads
// "1 item sent to Taxes, 1 skipped." When nothing was sent, skipped and failed are added up, so
// one refused and one failed give "2 items". An empty list is no failure and reads "0 items sent".
INSTANTIATE_TEST_SUITE_P(
    Cases, RelocationReportSummary,
    testing::Values(
        SummaryCase{"oneCopied", {kCopied}, u"Inbox"_qs, u"1 item sent to Inbox."_qs},
        SummaryCase{"nothingAtAll", {}, u"Inbox"_qs, u"0 items sent to Inbox."_qs},
        SummaryCase{"copiedAndNotTrashed", {kCopied, kNotTrashed}, u"Taxes"_qs, u"1 item sent to Taxes, 1 skipped."_qs},
        SummaryCase{"mixed",
                    {kCopied, kRefused, kCopied, kFailed},
                    u"Taxes"_qs,
                    u"2 items sent to Taxes, 1 skipped, 1 failed."_qs},
        SummaryCase{
            "oneRefused", {kRefused}, u"Taxes"_qs, u"Nothing was sent to Taxes \u2014 1 item could not be moved."_qs},
        SummaryCase{"threeRefused",
                    {kRefused, kRefused, kRefused},
                    u"Taxes"_qs,
                    u"Nothing was sent to Taxes \u2014 3 items could not be moved."_qs},
        SummaryCase{"onlyNotTrashed",
                    {kNotTrashed},
                    u"Taxes"_qs,
                    u"Nothing was sent to Taxes \u2014 1 item could not be moved."_qs},
        SummaryCase{"refusedAndFailed",
                    {kRefused, kFailed},
                    u"the card"_qs,
                    u"Nothing was sent to the card \u2014 2 items could not be moved."_qs}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace tolvan
