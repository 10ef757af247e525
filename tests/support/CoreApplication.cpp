/*
 * Makes the tests' application object a QCoreApplication, which needs no display.
 */
#include "support/TestEnvironment.h"

namespace tolvan::test::detail {
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    return std::make_unique<QCoreApplication>(argc, argv);
}
} // namespace tolvan::test::detail
