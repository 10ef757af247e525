/*
 * Picks the title and the description for a verdict, each in a switch of its own. The two must
 * cover the same verdicts, or the window would show a title without its explanation.
 */
#include "folders/InstallLocationGate.h"

namespace tolvan {

QString InstallLocationGate::title() const {
    switch (verdict) {
    case InstallLocation::Verdict::translocated:
        return QStringLiteral("Install Tolvan before you use it");
    case InstallLocation::Verdict::readOnlyVolume:
        return QStringLiteral("Tolvan is running from a read-only mount");
    // Naming ok here, with no default, lets the compiler warn when a new verdict has no title.
    case InstallLocation::Verdict::ok:
        break;
    }
    return QString();
}

QString InstallLocationGate::description() const {
    switch (verdict) {
    case InstallLocation::Verdict::translocated:
        return QStringLiteral(
            "Tolvan is running from a temporary copy, so it cannot save anything and the file manager "
            "will not show its badges.\n\nUnpack the archive and install Tolvan as its README "
            "says, then open it from there. Moving this copy elsewhere will not fix this.");
    case InstallLocation::Verdict::readOnlyVolume:
        return QStringLiteral(
            "Tolvan is open from a mount that is read-only. Nothing it saves will survive, and the file "
            "manager will not show its badges.\n\nUnpack the archive and install Tolvan as its "
            "README says, then open Tolvan from there.");
    // As in title(), ok falls out of the switch to the empty text.
    case InstallLocation::Verdict::ok:
        break;
    }
    return QString();
}

} // namespace tolvan
