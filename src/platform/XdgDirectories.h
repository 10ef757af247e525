#pragma once

#include <QString>

#include <optional>

namespace tolvan {

// The user's base directories of the XDG Base Directory convention, found as every XDG program finds them: the
// variable's value when it is set and an absolute path, else the usual place inside $HOME (as the process
// environment gives it). None when neither yields an absolute path.
struct XdgDirectories {
    // $XDG_DATA_HOME, else $HOME/.local/share.
    static std::optional<QString> dataHome();
    // $XDG_CONFIG_HOME, else $HOME/.config.
    static std::optional<QString> configHome();
    // $XDG_STATE_HOME, else $HOME/.local/state.
    static std::optional<QString> stateHome();

    // The rule itself: the variable's value when absolute, else the home directory (when absolute) joined with the
    // relative default.
    static std::optional<QString> resolve(const QString& variableValue, const QString& homeDirectory,
                                          const QString& defaultInHome);

    // The home directory of the current user's entry in the user database, else the process's home directory.
    static QString userDatabaseHome();
};

} // namespace tolvan
