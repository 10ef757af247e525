#pragma once

#include <QString>

namespace tolvan {

// One of the app's own libraries that it loads when first needed (the analytics charts, the https transport), by
// its file name, from the folders of the program's run path ($ORIGIN/../lib/tolvan once installed, the build's
// module folder in the build). The folders are read from the program itself, so that the search does not depend on
// which library calls dlopen (a sanitizer's, in the sanitizer build). A module is never closed.
struct AppModule {
    // The address of the named entry point in the module, or null (with failure set to the reason).
    static void* entryPoint(const char* fileName, const char* entryName, QString* failure = nullptr);
};

} // namespace tolvan
