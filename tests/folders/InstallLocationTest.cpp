/*
 * Checks how InstallLocation judges the place the program runs from, and which texts
 * InstallLocationGate gives for each verdict. A verdict depends on the bundle's path and on
 * whether its volume is read-only. The table supplies the second answer through a probe, so its
 * paths need not exist on the machine. Further tests read the flags of a real temporary folder,
 * force a read error, and judge the running test program itself.
 */
#include "folders/InstallLocation.h"
#include "folders/FileSystemFaults.h"
#include "folders/InstallLocationGate.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cerrno>

namespace tolvan {
namespace {

using Verdict = InstallLocation::Verdict;

// The volume answer a case gives for its bundle: read-only, writable, or flags that cannot be read.
enum class Volume { readOnly, writable, unreadable };

struct VerdictCase {
    const char* name;
    const char* bundlePath;
    Volume volume;
    Verdict expected;
};

class InstallLocationVerdictTest : public testing::TestWithParam<VerdictCase> {};

TEST_P(InstallLocationVerdictTest, decidesFromThePathAndTheVolumeFlags) {
    const VerdictCase& c = GetParam();
    // Collects the paths the probe is called with, so both their number and their spelling can be
    // checked afterwards.
    QStringList asked;
    const auto probe = [&](const QString& path) -> std::optional<bool> {
        asked.append(path);
        switch (c.volume) {
        case Volume::readOnly:
            return true;
        case Volume::writable:
            return false;
        case Volume::unreadable:
            break;
        }
        // No value means that the flags could not be read. The probe keeps this apart from
        // "writable", but the verdict for both is ok, as the unreadableFlags case shows.
        return std::nullopt;
    };
    EXPECT_EQ(InstallLocation::verdict(QString::fromUtf8(c.bundlePath), probe), c.expected);
    // This holds even where the path alone settles the matter, as for a translocated bundle on a
    // writable volume.
    EXPECT_EQ(asked, QStringList{QString::fromUtf8(c.bundlePath)}) << "the bundle's own volume is asked, once";
}

// Translocation is recognised by a whole path component and outranks the volume's answer.
// Otherwise a read-only volume is refused unless the path lies under one of the system or package
// locations: /usr/bin gives ok, while /usrdata/tolvan gives readOnlyVolume because the prefix has
// to end at a slash. In the same way /nix/store is exempt, but /nix/var is not. An ordinary path
// on a writable volume is ok.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallLocationVerdictTest,
    testing::Values(
        VerdictCase{"translocatedOnAReadOnlyVolume", "/private/var/folders/AppTranslocation/1A2B/d", Volume::readOnly,
                    Verdict::translocated},
        VerdictCase{"translocatedOnAWritableVolume", "/home/me/AppTranslocation/x", Volume::writable,
                    Verdict::translocated},
        VerdictCase{"translocationNeedsBothSlashes", "/home/me/AppTranslocation", Volume::writable, Verdict::ok},
        VerdictCase{"mountedImage", "/media/me/Tolvan 1.0", Volume::readOnly, Verdict::readOnlyVolume},
        VerdictCase{"readOnlyHomeBuild", "/home/me/src/tolvan/build/src/shell", Volume::readOnly,
                    Verdict::readOnlyVolume},
        VerdictCase{"writableBuildFolder", "/home/me/src/tolvan/build/src/shell", Volume::writable, Verdict::ok},
        VerdictCase{"unreadableFlags", "/media/me/Tolvan 1.0", Volume::unreadable, Verdict::ok},
        VerdictCase{"usrBin", "/usr/bin", Volume::readOnly, Verdict::ok},
        VerdictCase{"usrLocalBin", "/usr/local/bin", Volume::readOnly, Verdict::ok},
        VerdictCase{"opt", "/opt/tolvan/bin", Volume::readOnly, Verdict::ok},
        VerdictCase{"flatpakApp", "/app/bin", Volume::readOnly, Verdict::ok},
        VerdictCase{"snap", "/snap/tolvan/12/usr/bin", Volume::readOnly, Verdict::ok},
        VerdictCase{"nixStore", "/nix/store/abc123-tolvan-1.0/bin", Volume::readOnly, Verdict::ok},
        VerdictCase{"prefixIsAWholeComponent", "/usrdata/tolvan", Volume::readOnly, Verdict::readOnlyVolume},
        VerdictCase{"optLookalike", "/optical/tolvan", Volume::readOnly, Verdict::readOnlyVolume},
        VerdictCase{"nixButNotTheStore", "/nix/var/tolvan", Volume::readOnly, Verdict::readOnlyVolume}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InstallLocationTest, readsTheVolumeFlagsOfRealPathsAndCountsAFailureAsWritable) {
    const QString folder = test::makeTempDirectory();
    // Relies on the temporary directory being on a writable volume.
    EXPECT_EQ(InstallLocation::readVolumeIsReadOnly(folder), false);
    EXPECT_FALSE(InstallLocation::isOnReadOnlyVolume(folder));
    EXPECT_EQ(InstallLocation::readVolumeIsReadOnly(folder + QStringLiteral("/not-there")), std::nullopt);
    // readVolumeIsReadOnly() reports the failed reading as no value, and isOnReadOnlyVolume()
    // turns that into false, so an unknown state does not block the program.
    EXPECT_FALSE(InstallLocation::isOnReadOnlyVolume(folder + QStringLiteral("/not-there")));

    // Installed only after the real readings, because it answers EIO for every path until the end
    // of the test. The folder still exists, so the missing value now comes from the error.
    ScopedFileSystemFault fault([](const QByteArray&) { return EIO; });
    EXPECT_EQ(InstallLocation::readVolumeIsReadOnly(folder), std::nullopt);
    EXPECT_FALSE(InstallLocation::isOnReadOnlyVolume(folder));
}

TEST(InstallLocationTest, theRunningProgramsBundleIsItsExecutablesFolder) {
    EXPECT_EQ(InstallLocation::bundlePath(), QCoreApplication::applicationDirPath());
    // The test runs from the writable build folder.
    EXPECT_EQ(InstallLocation::current(), Verdict::ok);
}

TEST(InstallLocationGateTest, givesTheTextsOfEachVerdict) {
    // The texts are compared in full, so any change of wording has to be made here too.
    const InstallLocationGate translocated{Verdict::translocated};
    EXPECT_EQ(translocated.title(), QStringLiteral("Install Tolvan before you use it"));
    EXPECT_EQ(translocated.description(),
              QStringLiteral("Tolvan is running from a temporary copy, so it cannot save anything and the file manager "
                             "will not show its badges.\n\nUnpack the archive and install Tolvan as its README "
                             "says, then open it from there. Moving this copy elsewhere will not fix this."));
    const InstallLocationGate image{Verdict::readOnlyVolume};
    EXPECT_EQ(image.title(), QStringLiteral("Tolvan is running from a read-only mount"));
    EXPECT_EQ(
        image.description(),
        QStringLiteral("Tolvan is open from a mount that is read-only. Nothing it saves will survive, and the file "
                       "manager will not show its badges.\n\nUnpack the archive and install Tolvan as its "
                       "README says, then open Tolvan from there."));
    // With nothing to object to, there is nothing to show, and both texts are empty.
    const InstallLocationGate fine{Verdict::ok};
    EXPECT_TRUE(fine.title().isEmpty());
    EXPECT_TRUE(fine.description().isEmpty());
    EXPECT_EQ(InstallLocationGate::revealButtonTitle(), QStringLiteral("Show in File Manager"));
    EXPECT_EQ(InstallLocationGate::quitButtonTitle(), QStringLiteral("Quit Tolvan"));
}

} // namespace
} // namespace tolvan
