/*
 * Carries hot key presses from the one backend to the handler of each registration. create()
 * installs the press handler on first use, takes an identifier and files the handler under it.
 * handlePressed() only posts the press; deliver() looks the handler up on a later turn, so a key
 * unregistered in between is dropped.
 */
#include "switcher/GlobalHotKey.h"

#include "base/PostedTask.h"

namespace tolvan {

HotKeyRegistry::HotKeyRegistry(HotKeyBackend& backend, std::uint32_t firstID, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
    , m_nextID(firstID) {}

std::uint32_t HotKeyRegistry::takeID() {
    // After a wrap, never 0 and never an identifier still in use.
    while (m_nextID == 0 || m_handlers.contains(m_nextID))
        ++m_nextID;
    // With 0 next after a wrap and 1 still in use, this returns 2 and leaves 3 for the next call.
    return m_nextID++;
}

int HotKeyRegistry::handlePressed(HotKeyIdentifier identifier, std::uint32_t time) {
    if (identifier.signature != HotKeyIdentifier::appSignature)
        return 0;
    // Recorded before the handler is posted, so the handler already finds this press in
    // newestUserTime(); a time of 0 keeps the earlier value.
    if (time != 0)
        m_newestUserTime = time;
    const std::uint32_t id = identifier.id;
    postCall(this, [this, id] { deliver(id); });
    return 0;
}

void HotKeyRegistry::deliver(std::uint32_t id) {
    const auto found = m_handlers.find(id);
    if (found == m_handlers.end())
        return;
    const std::function<void()> handler = found->second; // the handler may unregister itself
    if (handler)
        handler();
}

GlobalHotKey::GlobalHotKey(HotKeyRegistry& registry, HotKeyIdentifier identifier)
    : m_registry(&registry)
    , m_identifier(identifier) {}

std::unique_ptr<GlobalHotKey> GlobalHotKey::create(HotKeyRegistry& registry, std::uint32_t keyCode,
                                                   std::uint32_t modifiers, std::function<void()> handler) {
    if (!registry.m_handlerInstalled) {
        // The backend may keep the press handler longer than the registry lives; the QPointer
        // turns null then and the press is ignored.
        QPointer<HotKeyRegistry> target(&registry);
        registry.m_handlerInstalled =
            registry.m_backend.installPressHandler([target](HotKeyIdentifier identifier, std::uint32_t time) {
                if (target)
                    target->handlePressed(identifier, time);
            });
    }
    const HotKeyIdentifier identifier{HotKeyIdentifier::appSignature, registry.takeID()};
    if (!registry.m_backend.registerHotKey(keyCode, modifiers, identifier))
        return nullptr;
    // Filed only after the grab succeeded, so a refused combination leaves no handler behind.
    registry.m_handlers[identifier.id] = std::move(handler);
    return std::unique_ptr<GlobalHotKey>(new GlobalHotKey(registry, identifier));
}

void GlobalHotKey::unregister() {
    if (!m_registry)
        return;
    if (m_registered) {
        m_registry->m_backend.unregisterHotKey(m_identifier);
        m_registered = false;
    }
    m_registry->m_handlers.erase(m_identifier.id);
}

} // namespace tolvan
