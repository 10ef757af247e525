/*
 * Rethrows the stored exception so the catch clauses can sort it by type; DescribedError comes
 * first because it is itself a std::exception.
 */
#include "base/DescribedError.h"

namespace tolvan {

QString describeError(const std::exception_ptr& error) {
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const DescribedError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

} // namespace tolvan
