/*
 * Names the change notice after the app group and hands posting and observing to NoticeTransport,
 * whose registration lives inside the returned Observation, so destroying that object ends
 * delivery.
 */
#include "store/DatabaseChangeNotifier.h"

#include "platform/NoticeTransport.h"

namespace tolvan {

struct DatabaseChangeNotifier::Observation::Impl {
    std::unique_ptr<NoticeTransport::Registration> registration;
};

DatabaseChangeNotifier::Observation::Observation(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl)) {}

// Defaulted here, not in the header, because unique_ptr can delete Impl only where it is a
// complete type.
DatabaseChangeNotifier::Observation::~Observation() = default;

DatabaseChangeNotifier DatabaseChangeNotifier::forAppGroup(const QString& identifier) {
    return DatabaseChangeNotifier(identifier + QStringLiteral(".databaseDidChange"));
}

void DatabaseChangeNotifier::post() const {
    NoticeTransport::post(m_name);
}

std::unique_ptr<DatabaseChangeNotifier::Observation>
DatabaseChangeNotifier::observe(QObject* context, std::function<void()> handler) const {
    auto registration = NoticeTransport::observe(m_name, context, std::move(handler));
    if (!registration)
        return nullptr;
    // Uses new directly because make_unique cannot reach the private constructor.
    return std::unique_ptr<Observation>(new Observation(std::make_unique<Observation::Impl>(std::move(registration))));
}

} // namespace tolvan
