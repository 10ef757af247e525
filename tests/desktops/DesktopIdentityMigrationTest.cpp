/*
 * Tests the model that handles desktop names and colours stored by earlier versions: it reads them
 * from the defaults, decides whether to show a notice, and lets the user reveal, export or delete
 * them. The decision rests on a fingerprint of the names and chosen colours, stored on
 * acknowledgement; the notice returns once the data no longer match it. A launch is imitated by
 * making a new model over the same defaults, so whatever must survive has to be stored there.
 * Export tests use a scripted file chooser and injected file system errors.
 */
#include "desktops/DesktopIdentityMigration.h"
#include "folders/FileSystemFaults.h"
#include "folders/SystemError.h"
#include "support/ScriptedSaveChooser.h"
#include "support/TestEnvironment.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <cerrno>
#include <sys/stat.h>

namespace tolvan {
namespace {

using Migration = DesktopIdentityMigration;

QVariantMap texts(std::initializer_list<std::pair<QString, QString>> entries) {
    QVariantMap map;
    for (const auto& [key, value] : entries)
        map.insert(key, value);
    return map;
}

// The frame around the counts is the same in all cases, so the tests spell out just the part that
// varies.
QString expectedSummary(const QString& middle) {
    return u"Tolvan has "_qs + middle +
           u" from an earlier version. Desktops now take their name and color from the card assigned to them, so "
           u"Tolvan no longer shows these. They are still on this computer, unchanged."_qs;
}

// GoogleTest builds a new fixture for each test, so each starts with its own model and defaults
// objects.
class DesktopIdentityMigrationTest : public ::testing::Test {
protected:
    // Declared before the defaults because their path is built from it, and members are
    // initialised in order of declaration.
    QString folder = test::makeTempDirectory(u"names"_qs);
    Defaults defaults{folder + u"/suite.json"_qs};

    // Three names, two colours of which the user chose one.
    void storeThreeNamesAndOneChosenColour() {
        ASSERT_TRUE(defaults.set(Migration::labelsKey(),
                                 texts({{u"d1"_qs, u"Mail"_qs}, {u"d2"_qs, u"Code"_qs}, {u"d3"_qs, u"Music"_qs}})));
        ASSERT_TRUE(
            defaults.set(Migration::colorsKey(), texts({{u"d1"_qs, u"#FF0000"_qs}, {u"d2"_qs, u"#00FF00"_qs}})));
        ASSERT_TRUE(defaults.set(Migration::chosenColorsKey(), QVariantList{u"d1"_qs}));
    }
    QUrl fileIn(const QString& name) const { return QUrl::fromLocalFile(folder + u'/' + name); }
    // A launch: a new model over the same defaults, read again as start-up does.
    bool launchRequestsNotice() {
        // The model is gone when the function returns, so its answer can reach a later launch
        // through the defaults alone.
        Migration launched(defaults);
        launched.reload();
        return launched.isPresentationRequested();
    }
};

TEST_F(DesktopIdentityMigrationTest, withNoKeyNothingIsReadAndNoNoticeIsAsked) {
    Migration model(defaults);
    EXPECT_TRUE(model.legacy().isEmpty());
    model.reload();
    EXPECT_FALSE(model.isPresentationRequested());
    // With nothing stored the summary still falls back to the wording for assigned colours. This
    // is harmless to the user because no notice is requested.
    EXPECT_EQ(model.summary(), expectedSummary(u"desktop colors it assigned"_qs));
    // Reading must not write: an acknowledgement stored here would come from nobody.
    EXPECT_FALSE(defaults.contains(Migration::acknowledgedKey()));
}

TEST_F(DesktopIdentityMigrationTest, theSummaryCountsNamesAndChosenColours) {
    struct Case {
        const char* name;
        int names;
        int chosen;
        QString middle;
    };
    const Case cases[] = {
        {"three names, one chosen colour", 3, 1, u"3 desktop names and 1 desktop color you chose"_qs},
        {"one name, two chosen colours", 1, 2, u"1 desktop name and 2 desktop colors you chose"_qs},
        {"names only", 2, 0, u"2 desktop names"_qs},
        {"one chosen colour only", 0, 1, u"1 desktop color you chose"_qs},
        {"colours only", 0, 0, u"desktop colors it assigned"_qs},
    };
    // The fixture's defaults are shared by all cases, so each round sets all three keys and leaves
    // nothing over from the round before.
    for (const Case& c : cases) {
        QVariantMap labels;
        for (int i = 0; i < c.names; ++i)
            labels.insert(u"d"_qs + QString::number(i), u"Name "_qs + QString::number(i));
        QVariantList chosen;
        for (int i = 0; i < c.chosen; ++i)
            chosen.append(u"d0"_qs); // duplicates count
        // An empty collection is set as an invalid QVariant, to stand for a missing value and not
        // for a stored empty one.
        defaults.set(Migration::labelsKey(), labels.isEmpty() ? QVariant() : QVariant(labels));
        defaults.set(Migration::chosenColorsKey(), chosen.isEmpty() ? QVariant() : QVariant(chosen));
        // One colour is stored in every case, even for names only. It is mentioned as assigned
        // just when both counts are zero; otherwise the summary leaves it out.
        defaults.set(Migration::colorsKey(), texts({{u"d0"_qs, u"#123456"_qs}}));
        // The constructor already reads the defaults, so the summary is right without a reload().
        EXPECT_EQ(Migration(defaults).summary(), expectedSummary(c.middle)) << c.name;
    }
}

TEST_F(DesktopIdentityMigrationTest, aCollectionHoldingOneValueThatIsNoTextReadsAsEmpty) {
    QVariantMap labels = texts({{u"d1"_qs, u"Mail"_qs}, {u"d2"_qs, u"Code"_qs}});
    // One number among the texts makes the whole collection read as empty. The two sound names are
    // dropped as well, not kept as a partial result.
    labels.insert(u"d3"_qs, QVariant::fromValue<qint64>(3));
    ASSERT_TRUE(defaults.set(Migration::labelsKey(), labels));
    ASSERT_TRUE(defaults.set(Migration::colorsKey(), u"#FF0000"_qs)); // not a dictionary
    ASSERT_TRUE(defaults.set(Migration::chosenColorsKey(), QVariantList{u"d1"_qs, true}));
    Migration model(defaults);
    EXPECT_TRUE(model.legacy().isEmpty());

    // Each key is read on its own: sound colours still count.
    ASSERT_TRUE(defaults.set(Migration::colorsKey(), texts({{u"d1"_qs, u"#FF0000"_qs}})));
    // Reads the defaults again into the same model, which otherwise keeps what it read when it was
    // built.
    model.refresh();
    EXPECT_TRUE(model.legacy().labels.isEmpty());
    EXPECT_EQ(model.legacy().colors.value(u"d1"_qs), u"#FF0000"_qs);
    EXPECT_TRUE(model.legacy().chosenColors.isEmpty());
}

TEST_F(DesktopIdentityMigrationTest, coloursNobodyChoseRaiseNoNoticeThoughTheyAreRead) {
    ASSERT_TRUE(defaults.set(Migration::colorsKey(), texts({{u"d1"_qs, u"#FF0000"_qs}})));
    Migration model(defaults);
    // Having data and needing a notice are separate questions: assigned colours count for the
    // first but not for the second.
    EXPECT_FALSE(model.legacy().isEmpty());
    EXPECT_FALSE(model.needsNotice());
    model.reload();
    EXPECT_FALSE(model.isPresentationRequested());
}

TEST_F(DesktopIdentityMigrationTest, theFingerprintHashesTheSortedCompactJsonOfWhatWasChosen) {
    const QMap<QString, QString> labels{{u"a"_qs, u"One/Two"_qs}};
    const QMap<QString, QString> colors{{u"a"_qs, u"#111111"_qs}, {u"b"_qs, u"#222222"_qs}};
    // Desktop b is missing because its colour was not chosen. The keys are in sorted order, there
    // is no white space, and the slash stays unescaped. A change to any of these bytes gives
    // another hash, and then acknowledgements already stored would no longer match.
    const QByteArray json =
        R"({"workspaceColors":{"a":"#111111"},"workspaceColors.chosen":["a"],"workspaceLabels":{"a":"One/Two"}})";
    const QString expected = QString::fromLatin1(QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex());
    const QString fingerprint = Migration::fingerprint(labels, colors, {u"a"_qs});
    EXPECT_EQ(fingerprint, expected);
    // SHA-256 gives 32 bytes, written as 64 lower-case hex digits.
    EXPECT_EQ(fingerprint.size(), 64);
    EXPECT_EQ(fingerprint, fingerprint.toLower());
}

TEST_F(DesktopIdentityMigrationTest, theFingerprintIgnoresOrderDuplicatesAndUnchosenColoursButNoName) {
    const QMap<QString, QString> labels{{u"a"_qs, u"Mail"_qs}, {u"b"_qs, u"Code"_qs}};
    const QMap<QString, QString> colors{{u"a"_qs, u"#111111"_qs}, {u"b"_qs, u"#222222"_qs}, {u"c"_qs, u"#333"_qs}};
    const QString base = Migration::fingerprint(labels, colors, {u"a"_qs, u"b"_qs});
    // The chosen list b, a, b is brought to a, b before hashing, so neither order nor repetition
    // counts.
    EXPECT_EQ(Migration::fingerprint(labels, colors, {u"b"_qs, u"a"_qs, u"b"_qs}), base);
    QMap<QString, QString> recoloured = colors;
    recoloured[u"c"_qs] = u"#444444"_qs;
    // Desktop c is not among the chosen, so its new colour stays out of the hash.
    EXPECT_EQ(Migration::fingerprint(labels, recoloured, {u"a"_qs, u"b"_qs}), base);

    QMap<QString, QString> renamed = labels;
    renamed[u"b"_qs] = u"Code 2"_qs;
    EXPECT_NE(Migration::fingerprint(renamed, colors, {u"a"_qs, u"b"_qs}), base);
    QMap<QString, QString> chosenRecoloured = colors;
    chosenRecoloured[u"a"_qs] = u"#999999"_qs;
    EXPECT_NE(Migration::fingerprint(labels, chosenRecoloured, {u"a"_qs, u"b"_qs}), base);
    // Dropping b from the chosen list removes both its entry there and its colour from the hashed
    // data.
    EXPECT_NE(Migration::fingerprint(labels, colors, {u"a"_qs}), base);
}

TEST_F(DesktopIdentityMigrationTest, dismissingHoldsTheNoticeBackUntilANameChanges) {
    storeThreeNamesAndOneChosenColour();
    EXPECT_TRUE(launchRequestsNotice());
    // Closed with the window's own close button: nothing is acknowledged, the next launch asks again.
    EXPECT_TRUE(launchRequestsNotice());
    {
        // The inner scope ends the model before the next launch, so the acknowledgement has to be
        // found in the defaults.
        Migration model(defaults);
        model.reload();
        model.acknowledge();
    }
    EXPECT_FALSE(launchRequestsNotice());
    // One name changes from Music to Radio. The fingerprint then differs from the acknowledged
    // one, which is enough to bring the notice back.
    ASSERT_TRUE(defaults.set(Migration::labelsKey(),
                             texts({{u"d1"_qs, u"Mail"_qs}, {u"d2"_qs, u"Code"_qs}, {u"d3"_qs, u"Radio"_qs}})));
    EXPECT_TRUE(launchRequestsNotice());
}

TEST_F(DesktopIdentityMigrationTest, reloadOnlyEverAsksAndTheFlagsTellOnlyOfChanges) {
    storeThreeNamesAndOneChosenColour();
    Migration model(defaults);
    // The spies are attached after construction, so the reading done by the constructor is not
    // counted.
    QSignalSpy requested(&model, &Migration::isPresentationRequestedChanged);
    QSignalSpy legacy(&model, &Migration::legacyChanged);
    QSignalSpy revealed(&model, &Migration::isRevealedChanged);
    model.reload();
    model.reload();
    // The second reload() finds the request already made, and a flag that keeps its value sends no
    // signal.
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(legacy.count(), 2); // every assignment of legacy tells
    model.acknowledge();
    model.reload();
    EXPECT_TRUE(model.isPresentationRequested()); // acknowledged now, yet reload never withdraws a request
    model.setRevealed(true);
    model.setRevealed(true);
    EXPECT_EQ(revealed.count(), 1);
}

TEST_F(DesktopIdentityMigrationTest, revealedNamesComeInFileManagerOrderOnlyWhileRevealed) {
    ASSERT_TRUE(
        defaults.set(Migration::labelsKey(),
                     texts({{u"k1"_qs, u"Desktop 10"_qs}, {u"k2"_qs, u"desktop 2"_qs}, {u"k3"_qs, u"Alpha"_qs}})));
    Migration model(defaults);
    // The name is stored and read already, but the list stays empty until the user asks to see it.
    EXPECT_TRUE(model.revealedNames().isEmpty());
    model.setRevealed(true);
    // Case is ignored and digits compare as numbers: 2 comes before 10, where a plain text
    // comparison would put "Desktop 10" first.
    EXPECT_EQ(model.revealedNames(), (QStringList{u"Alpha"_qs, u"desktop 2"_qs, u"Desktop 10"_qs}));
    model.resetWindowState();
    EXPECT_TRUE(model.revealedNames().isEmpty());
}

TEST_F(DesktopIdentityMigrationTest, anExportWritesANewPrivateFileAndAcknowledges) {
    storeThreeNamesAndOneChosenColour();
    // The same desktop is chosen twice to show that the export writes the stored list as it is,
    // unlike the fingerprint, which drops repetitions.
    ASSERT_TRUE(defaults.set(Migration::chosenColorsKey(), QVariantList{u"d1"_qs, u"d1"_qs}));
    Migration model(defaults);
    test::ScriptedSaveChooser chooser;
    model.setSaveChooser(&chooser);
    const QUrl file = fileIn(Migration::proposedExportName());
    // The chooser is given its answer in advance, so the export runs to its end without a dialog.
    chooser.answers = {file};
    test::await(model.exportLegacy());

    // Asserted, since the checks below index the first request.
    ASSERT_EQ(chooser.requests.size(), 1);
    EXPECT_EQ(chooser.requests[0].proposedName, u"Tolvan desktop names.json"_qs);
    EXPECT_EQ(chooser.requests[0].message, u"Export the desktop names and colors earlier versions stored."_qs);
    EXPECT_EQ(chooser.requests[0].nameFilters, QStringList{u"JSON (*.json)"_qs});
    EXPECT_TRUE(chooser.requests[0].canCreateDirectories);
    EXPECT_EQ(model.exportedFileName(), u"Tolvan desktop names.json"_qs);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(file.toLocalFile()).constData(), &status), 0);
    // The mask keeps the permission bits and drops the file type. 0600 lets the owner read and
    // write and gives group and others nothing.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    QFile written(file.toLocalFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.contains("\n    \"workspaceColors\": {")); // pretty-printed, members sorted
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(object.keys(), (QStringList{u"workspaceColors"_qs, u"workspaceColors.chosen"_qs, u"workspaceLabels"_qs}));
    // Two colours are written although one desktop was chosen. The file holds everything that was
    // stored, while the fingerprint covers the chosen part.
    EXPECT_EQ(object.value(u"workspaceColors"_qs).toObject().size(), 2);       // unfiltered
    EXPECT_EQ(object.value(u"workspaceColors.chosen"_qs).toArray().size(), 2); // duplicates kept
    EXPECT_EQ(object.value(u"workspaceLabels"_qs).toObject().value(u"d3"_qs).toString(), u"Music"_qs);
    // A successful export counts as an acknowledgement, just as dismissing the notice does.
    EXPECT_FALSE(launchRequestsNotice());
}

TEST_F(DesktopIdentityMigrationTest, aSecondExportToTheSameNameIsRefusedAndTheFirstFileStays) {
    storeThreeNamesAndOneChosenColour();
    Migration model(defaults);
    test::ScriptedSaveChooser chooser;
    model.setSaveChooser(&chooser);
    const QUrl file = fileIn(u"names.json"_qs);
    chooser.answers = {file};
    test::await(model.exportLegacy());
    QFile first(file.toLocalFile());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray before = first.readAll();
    first.close();

    // The data change between the two exports, so a replaced file would show in its content and a
    // mistaken acknowledgement in the next launch.
    ASSERT_TRUE(defaults.set(Migration::labelsKey(), texts({{u"d1"_qs, u"Changed"_qs}})));
    model.refresh();
    chooser.answers = {file};
    test::await(model.exportLegacy());
    EXPECT_EQ(model.errorMessage(),
              u"A file with that name already exists. Tolvan does not replace files \u2014 choose another name."_qs);
    EXPECT_EQ(model.exportedFileName(), u"names.json"_qs); // the earlier success stays shown
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), before);
    EXPECT_TRUE(launchRequestsNotice()); // the changed data were not acknowledged

    // Cancelling the chooser only clears the failure line.
    chooser.answers = {std::nullopt};
    test::await(model.exportLegacy());
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(model.exportedFileName(), u"names.json"_qs);
}

TEST_F(DesktopIdentityMigrationTest, aFailedWriteReadsAsTwoSentencesAndLeavesTheStartedFile) {
    storeThreeNamesAndOneChosenColour();
    Migration model(defaults);
    test::ScriptedSaveChooser chooser;
    model.setSaveChooser(&chooser);
    const QUrl file = fileIn(u"full.json"_qs);
    // Lives outside the lambda so that the count goes on from one intercepted call to the next.
    int calls = 0;
    {
        // The open goes through; the first write meets a full disk.
        ScopedFileSystemFault fault([&calls](const QByteArray&) { return ++calls == 2 ? ENOSPC : 0; });
        chooser.answers = {file};
        test::await(model.exportLegacy());
    }
    EXPECT_EQ(model.errorMessage(), u"The export could not be written: No space left on device. If a file was "
                                    u"started under that name, it may be incomplete."_qs);
    EXPECT_EQ(model.exportedFileName(), std::nullopt);
    EXPECT_TRUE(QFile::exists(file.toLocalFile()));
    // The file was created before the write failed and is not removed, which is why the message
    // warns that it may be incomplete.
    EXPECT_EQ(QFile(file.toLocalFile()).size(), 0);
    // A failed export must not acknowledge anything, or the user would lose the notice without
    // having a copy.
    EXPECT_TRUE(launchRequestsNotice());
}

TEST_F(DesktopIdentityMigrationTest, anInterruptedWriteIsTriedAgain) {
    const QUrl file = fileIn(u"interrupted.json"_qs);
    int calls = 0;
    {
        // The same counter as in the full-disk test, but EINTR means the call was interrupted and
        // may be repeated, so it must not surface as an error.
        ScopedFileSystemFault fault([&calls](const QByteArray&) { return ++calls == 2 ? EINTR : 0; });
        writeNewFile("{\"a\": 1}", file);
    }
    QFile written(file.toLocalFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("{\"a\": 1}"));
    // The name is taken now, so a second write fails with an exception and does not replace the
    // file. No fault is active here; the error is a real one.
    EXPECT_THROW(writeNewFile("{}", file), SystemError);
}

TEST_F(DesktopIdentityMigrationTest, deletingActsOnlyWhileConfirmingAndAcknowledgesWhatRemains) {
    storeThreeNamesAndOneChosenColour();
    Migration model(defaults);
    // Called without the confirmation flag, this must leave both the data and the acknowledgement
    // untouched.
    model.deleteLegacy();
    EXPECT_TRUE(defaults.contains(Migration::labelsKey()));
    EXPECT_FALSE(defaults.contains(Migration::acknowledgedKey()));

    model.setConfirmingDelete(true);
    model.deleteLegacy();
    // The flag is used up by the deletion, so another one needs a new confirmation.
    EXPECT_FALSE(model.isConfirmingDelete());
    for (const QString& key : {Migration::labelsKey(), Migration::colorsKey(), Migration::chosenColorsKey()})
        EXPECT_FALSE(defaults.contains(key)) << key.toStdString();
    EXPECT_TRUE(model.legacy().isEmpty());
    // The fingerprint stored is that of empty data, taken after the removal. Storing the one from
    // before would not match what is left.
    EXPECT_EQ(defaults.stringValue(Migration::acknowledgedKey()), Migration::fingerprint({}, {}, {}));
    EXPECT_EQ(model.summary(), expectedSummary(u"desktop colors it assigned"_qs));
}

TEST_F(DesktopIdentityMigrationTest, resettingTheWindowStateClearsWhatTheWindowShowed) {
    Migration model(defaults);
    model.setRevealed(true);
    model.setConfirmingDelete(true);
    model.setExportedFileName(u"a.json"_qs);
    model.setErrorMessage(u"failed"_qs);
    // The request is set along with the window's own state because it must survive the reset: it
    // belongs to the launch and not to what the window showed.
    model.setPresentationRequested(true);
    model.resetWindowState();
    EXPECT_FALSE(model.isRevealed());
    EXPECT_FALSE(model.isConfirmingDelete());
    EXPECT_EQ(model.exportedFileName(), std::nullopt);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_TRUE(model.isPresentationRequested());
}

} // namespace
} // namespace tolvan
