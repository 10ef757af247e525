#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

// Notices without payload that cross processes of the same user, without a daemon. Each observer of a name binds
// one Unix datagram socket inside a per-user private directory (mode 0700, owned by the user, never reached through
// a symbolic link): "$XDG_RUNTIME_DIR/tolvan-notices", or "/tmp/tolvan-notices-<uid>" when there is no usable
// runtime directory. A name maps to a sub-directory named by its hash, so any text is a safe name. Posting sends
// one datagram to every socket of the name; a receiver whose queue is full already has notices waiting, so notices
// may coalesce but an observer is always told after a post. Delivery runs on the observer's context thread: each
// turn of its event loop reads a bounded batch of waiting datagrams and makes them one notice, so a flood of
// datagrams from another process keeps the loop responsive.
class NoticeTransport {
public:
    // One registration; releasing it stops delivery and removes its socket.
    class Registration {
    public:
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        friend class NoticeTransport;
        struct State;
        explicit Registration(std::shared_ptr<State> state);
        std::shared_ptr<State> m_state;
    };

    // Sends the notice to every current observer of the name. Safe from any thread; failures are ignored.
    static void post(const QString& name);

    // Calls handler on the context's thread for the notices of the name (once for those read in one turn) until the
    // registration is released or the context is destroyed. Must be called on the context's thread. Nothing (no
    // registration) when no private directory or socket could be made.
    static std::unique_ptr<Registration> observe(const QString& name, QObject* context, std::function<void()> handler);

    // The private directory that holds the notice sockets (created when absent), or nothing when it is not safe.
    static std::optional<QString> directory();

    // The file name used for a notice name: hexadecimal digits of its SHA-256 digest.
    static QString fileNameFor(const QString& name);
};

} // namespace tolvan
