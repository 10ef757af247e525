#pragma once

#include "platform/X11Connection.h"
#include "support/X11Fixtures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace tolvan::test {

// A case on a bare X server of its suite's own (started once for the suite), with a second client and the app's
// connection to it. The root properties the suite names are deleted after each case, so that the next one finds the
// root as a bare server has it. Skips with the reason when no server comes up.
class BareServerTest : public ::testing::Test {
protected:
    explicit BareServerTest(std::initializer_list<const char*> rootPropertiesToClear)
        : m_rootPropertiesToClear(rootPropertiesToClear) {}

    static void SetUpTestSuite() { server = new BareXServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (server->displayName().isEmpty())
            GTEST_SKIP() << "needs a bare X server: " << server->reason().toStdString();
        client = std::make_unique<XClient>(server->displayName());
        ASSERT_TRUE(client->isOpen());
        x11 = std::make_unique<X11Connection>(server->displayName());
        ASSERT_TRUE(x11->isUsable());
    }
    void TearDown() override {
        if (!client || !client->isOpen())
            return;
        for (const char* property : m_rootPropertiesToClear)
            xcb_delete_property(client->connection(), client->root(), client->atom(property));
        client->sync();
    }

    static inline BareXServer* server = nullptr;
    std::unique_ptr<XClient> client;
    std::unique_ptr<X11Connection> x11;

private:
    std::vector<const char*> m_rootPropertiesToClear;
};

} // namespace tolvan::test
