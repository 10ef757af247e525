#include "support/TestEnvironment.h"

#include <QApplication>

namespace tolvan::test::detail {
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    return std::make_unique<QApplication>(argc, argv);
}
} // namespace tolvan::test::detail
