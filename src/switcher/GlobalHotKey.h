#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace tolvan {

// The record that travels with a press: the app's signature and the registration's identifier.
struct HotKeyIdentifier {
    static constexpr std::uint32_t appSignature = 0x746C766E; // 'tlvn'
    std::uint32_t signature = appSignature;
    std::uint32_t id = 0;
};

// What reaches the system: grabbing a key combination for the whole display, and telling of presses.
class HotKeyBackend {
public:
    virtual ~HotKeyBackend() = default;
    // Installs the one handler of presses; true when it is in place (it stays for the backend's life).
    virtual bool installPressHandler(std::function<void(HotKeyIdentifier, std::uint32_t time)> handler) = 0;
    // Grabs the combination for the identifier; false when the system refuses it (nothing is then held).
    virtual bool registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyIdentifier identifier) = 0;
    virtual void unregisterHotKey(HotKeyIdentifier identifier) = 0;
};

// The process's table of hot keys over one backend: identifiers, handlers and the press handler. Main thread only.
class HotKeyRegistry : public QObject {
    Q_OBJECT
public:
    explicit HotKeyRegistry(HotKeyBackend& backend, std::uint32_t firstID = 1, QObject* parent = nullptr);

    HotKeyBackend& backend() { return m_backend; }
    std::size_t handlerCount() const { return m_handlers.size(); }
    // The server time of the newest press of a hot key (0 before any): the user's newest action, with which the
    // panel a press opens may take the keyboard.
    std::uint32_t newestUserTime() const { return m_newestUserTime; }

    // A press as the backend tells it: answers 0 and calls the handler on a later turn, looked up then; another
    // signature is ignored.
    int handlePressed(HotKeyIdentifier identifier, std::uint32_t time);

private:
    friend class GlobalHotKey;
    std::uint32_t takeID();
    void deliver(std::uint32_t id);

    HotKeyBackend& m_backend;
    std::uint32_t m_nextID;
    bool m_handlerInstalled = false;
    std::map<std::uint32_t, std::function<void()>> m_handlers;
    std::uint32_t m_newestUserTime = 0;
};

// One registered key combination, whichever application is active. The owner calls unregister() before it lets
// go of it: releasing it alone unregisters nothing.
class GlobalHotKey {
public:
    // Registers the combination; nothing when the system refused it (its identifier is used up all the same).
    static std::unique_ptr<GlobalHotKey> create(HotKeyRegistry& registry, std::uint32_t keyCode,
                                                std::uint32_t modifiers, std::function<void()> handler);

    std::uint32_t id() const { return m_identifier.id; }
    // Ends the registration (the backend is asked once); removes the handler in any case.
    void unregister();

private:
    GlobalHotKey(HotKeyRegistry& registry, HotKeyIdentifier identifier);

    QPointer<HotKeyRegistry> m_registry;
    HotKeyIdentifier m_identifier;
    bool m_registered = true;
};

} // namespace tolvan
