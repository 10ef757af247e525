/*
 * Loads a shared library and looks up one symbol in it. The search folders come from the dynamic
 * loader, asked through a handle on the program itself. The first folder that holds the file
 * decides; when none does, the loader searches by the bare file name.
 */
#include "platform/AppModule.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <memory>

namespace tolvan {

namespace {

// The folders the loader searches for the program's own libraries: its run path (with $ORIGIN made absolute), then
// LD_LIBRARY_PATH and the system's.
QList<QByteArray> programSearchPath() {
    QList<QByteArray> folders;
    void* program = ::dlopen(nullptr, RTLD_NOW);
    if (!program)
        return folders;
    // Asked in two steps: first for the size and count, then for the list itself, into a buffer of
    // that size whose header must carry both numbers before the second call.
    Dl_serinfo size{};
    if (::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        std::unique_ptr<Dl_serinfo, decltype(&std::free)> info(static_cast<Dl_serinfo*>(std::malloc(size.dls_size)),
                                                               &std::free);
        if (info) {
            info->dls_size = size.dls_size;
            info->dls_cnt = size.dls_cnt;
            if (::dlinfo(program, RTLD_DI_SERINFO, info.get()) == 0) {
                // Each name is copied, because the strings lie in the buffer that is freed with
                // info.
                for (unsigned i = 0; i < info->dls_cnt; ++i)
                    folders.append(QByteArray(info->dls_serpath[i].dls_name));
            }
        }
    }
    ::dlclose(program);
    return folders;
}

} // namespace

void* AppModule::entryPoint(const char* fileName, const char* entryName, QString* failure) {
    void* module = nullptr;
    QByteArray reason;
    for (const QByteArray& folder : programSearchPath()) {
        const QByteArray path = folder + '/' + fileName;
        if (!QFile::exists(QFile::decodeName(path)))
            continue;
        module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        // A file that exists but does not load ends the search, and its reason is the one
        // reported.
        if (!module)
            reason = ::dlerror();
        break;
    }
    // Not found there: the loader's own search, for its reason.
    if (!module && reason.isEmpty()) {
        module = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
        if (!module)
            reason = ::dlerror();
    }
    void* entry = module ? ::dlsym(module, entryName) : nullptr;
    if (module && !entry)
        reason = ::dlerror();
    if (!entry && failure)
        *failure = QString::fromLocal8Bit(reason);
    return entry;
}

} // namespace tolvan
