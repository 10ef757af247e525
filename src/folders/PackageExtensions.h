#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

// File-name extensions that make a folder a package: a file manager that follows the convention shows such a
// folder as one document or program, not as a folder that can be opened. The table covers the package types
// the desktop platform declares for directories (applications, bundles, plug-ins, installer packages, rich text
// with attachments, project and library documents of the common tools). Lookups ignore letter case.
class PackageExtensions {
public:
    // Every extension of the table, lower case, without the dot.
    static const QStringList& all();

    // Whether the extension (without the dot) names a package type.
    static bool isPackageExtension(const QString& extension);

    // The part of a file name after its last "."; empty when the name holds no "." or ends in one, and for a
    // name whose only "." is its first character (a hidden name has no extension).
    static QString pathExtension(const QString& name);

    // The extension of the name, as it is written there, when it names a package type; nothing otherwise.
    static std::optional<QString> packageExtension(const QString& name);

    // The warning for a name that ends in the package extension (without the dot).
    static QString warning(const QString& extension);
};

} // namespace tolvan
