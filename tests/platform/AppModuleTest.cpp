#include "platform/AppModule.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// The test programs have the build's module folder on their run path, as the app has its own.
TEST(AppModule, findsTheEntryPointOfAModuleInTheProgramsRunPathOrSaysWhyNot) {
    QString failure;
    EXPECT_NE(AppModule::entryPoint("libtolvan_https_fetch.so", "tolvan_https_fetch_get", &failure), nullptr)
        << failure.toStdString();

    EXPECT_EQ(AppModule::entryPoint("libtolvan_https_fetch.so", "tolvan_no_such_entry", &failure), nullptr);
    EXPECT_TRUE(failure.contains(u"tolvan_no_such_entry"_qs)) << failure.toStdString();

    EXPECT_EQ(AppModule::entryPoint("libtolvan_no_such_module.so", "tolvan_https_fetch_get", &failure), nullptr);
    EXPECT_TRUE(failure.contains(u"libtolvan_no_such_module.so"_qs)) << failure.toStdString();
}

} // namespace
} // namespace tolvan
