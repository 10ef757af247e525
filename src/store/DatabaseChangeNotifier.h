#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tolvan {

class NoticeTransport;

// The notice that the database changed, sent to every process of the user (the app, the Finder extension). It
// carries no payload: receivers re-read what they show. A plain value; copies post and observe the same name.
class DatabaseChangeNotifier {
public:
    // A registration for notices; delivery stops when it is released.
    class Observation {
    public:
        ~Observation();
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;

    private:
        friend class DatabaseChangeNotifier;
        struct Impl;
        explicit Observation(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> m_impl;
    };

    explicit DatabaseChangeNotifier(QString name)
        : m_name(std::move(name)) {}
    // The notifier of an App Group: "<identifier>.databaseDidChange".
    static DatabaseChangeNotifier forAppGroup(const QString& identifier);

    const QString& name() const { return m_name; }

    // Tells every observer of the name. Safe from any thread (the database thread posts after its commits);
    // failures are ignored.
    void post() const;

    // Calls handler on the context's thread for each notice until the observation is released. Call on the
    // context's thread (the main thread in the app). Nothing when registration fails; then no notices arrive.
    std::unique_ptr<Observation> observe(QObject* context, std::function<void()> handler) const;

    bool operator==(const DatabaseChangeNotifier&) const = default;

private:
    QString m_name;
};

} // namespace tolvan
