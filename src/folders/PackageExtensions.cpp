/*
 * Tests whether a name ends in an extension from a fixed list and words the warning for one that
 * does. A name is cut after its last dot by pathExtension, and the result is looked up in lower
 * case in a hash set filled from the list. Both the list and the set are built on first use and do
 * not change afterwards.
 */
#include "folders/PackageExtensions.h"

#include <QSet>

namespace tolvan {

namespace {

// Filled from all() on the first call; as a function-local static it is initialised once, even
// when several threads arrive together, and needs no order among global objects.
const QSet<QString>& table() {
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const QString& e : PackageExtensions::all())
            s.insert(e);
        return s;
    }();
    return set;
}

} // namespace

const QStringList& PackageExtensions::all() {
    // Entries must be lower case and without the dot: a lookup lowers only its argument, so an
    // entry "App" would never match.
    static const QStringList extensions = {
        // Programs, their extensions and loadable bundles.
        QStringLiteral("app"),
        QStringLiteral("appex"),
        QStringLiteral("bundle"),
        QStringLiteral("framework"),
        QStringLiteral("plugin"),
        QStringLiteral("kext"),
        QStringLiteral("dext"),
        QStringLiteral("systemextension"),
        QStringLiteral("xpc"),
        QStringLiteral("component"),
        QStringLiteral("mdimporter"),
        QStringLiteral("qlgenerator"),
        QStringLiteral("prefpane"),
        QStringLiteral("saver"),
        QStringLiteral("wdgt"),
        QStringLiteral("menu"),
        QStringLiteral("colorpicker"),
        QStringLiteral("action"),
        QStringLiteral("workflow"),
        QStringLiteral("scptd"),
        QStringLiteral("ideplugin"),
        QStringLiteral("xcplugin"),
        // Installer packages.
        QStringLiteral("pkg"),
        QStringLiteral("mpkg"),
        // Documents kept as folders.
        QStringLiteral("rtfd"),
        QStringLiteral("pages"),
        QStringLiteral("numbers"),
        QStringLiteral("key"),
        QStringLiteral("nib"),
        QStringLiteral("playground"),
        QStringLiteral("xcodeproj"),
        QStringLiteral("xcworkspace"),
        QStringLiteral("xcarchive"),
        QStringLiteral("xcappdata"),
        QStringLiteral("dsym"),
        QStringLiteral("mlpackage"),
        QStringLiteral("mlmodelc"),
        QStringLiteral("docset"),
        QStringLiteral("band"),
        QStringLiteral("logicx"),
        QStringLiteral("fcpbundle"),
        QStringLiteral("abbu"),
        QStringLiteral("download"),
        // Libraries of media applications.
        QStringLiteral("photoslibrary"),
        QStringLiteral("photolibrary"),
        QStringLiteral("aplibrary"),
        QStringLiteral("migratedphotolibrary"),
        QStringLiteral("imovielibrary"),
        QStringLiteral("musiclibrary"),
        QStringLiteral("tvlibrary"),
        QStringLiteral("theater"),
        // Disk images and virtual machines kept as folders.
        QStringLiteral("sparsebundle"),
        QStringLiteral("vmwarevm"),
        QStringLiteral("pvm"),
        QStringLiteral("utm"),
    };
    return extensions;
}

bool PackageExtensions::isPackageExtension(const QString& extension) {
    // "APP" is lowered to "app" and found; an empty extension, which pathExtension gives for a
    // name without one, is answered before the table is built.
    return !extension.isEmpty() && table().contains(extension.toLower());
}

QString PackageExtensions::pathExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // Covers no dot (-1), a leading dot (0) and a final dot. In "a.tar.pkg" the last dot is at 5,
    // so the result is "pkg".
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

std::optional<QString> PackageExtensions::packageExtension(const QString& name) {
    const QString extension = pathExtension(name);
    if (!isPackageExtension(extension))
        return std::nullopt;
    // Keeps the typed letter case: "Notes.RTFD" gives "RTFD", so a warning can quote it.
    return extension;
}

QString PackageExtensions::warning(const QString& extension) {
    return QStringLiteral("A name ending in \u201C.") + extension +
           QStringLiteral(
               "\u201D makes the folder a package, shown as a file, not a folder. Change or remove \u201C.") +
           extension + QStringLiteral("\u201D.");
}

} // namespace tolvan
