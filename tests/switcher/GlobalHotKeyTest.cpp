/*
 * Runs the hot key registry against a fake backend, so no real key is grabbed. Keys come from
 * GlobalHotKey::create, the backend plays a press into the registry, and the key's closure runs
 * only on a later turn of the event loop, which is why the tests process events before they count
 * presses. Keys that were granted are unregistered before their test ends.
 */
#include "switcher/GlobalHotKey.h"
#include "support/FakeHotKeys.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace tolvan {
namespace {

class GlobalHotKeyTest : public ::testing::Test {
protected:
    // Declared before the registry because members are built in this order and the registry's
    // initializer uses it.
    test::FakeHotKeyBackend backend;
    HotKeyRegistry registry{backend};
    int presses = 0;

    std::unique_ptr<GlobalHotKey> make(std::uint32_t keyCode = 49, std::uint32_t modifiers = 0x300) {
        return GlobalHotKey::create(registry, keyCode, modifiers, [this] { ++presses; });
    }
};

TEST_F(GlobalHotKeyTest, identifiersCountFromOneAndARefusedAttemptUsesItsNumber) {
    auto first = make();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id(), 1u);
    backend.holdElsewhere(0, 0x100);
    EXPECT_FALSE(make(0, 0x100));
    EXPECT_EQ(registry.handlerCount(), 1u); // nothing of the refused attempt is kept
    auto third = make(1, 0x100);
    ASSERT_TRUE(third);
    // The refused attempt used up 2.
    EXPECT_EQ(third->id(), 3u);
    EXPECT_EQ(backend.installs, 1); // the press handler is installed once
    first->unregister();
    third->unregister();
}

TEST_F(GlobalHotKeyTest, aPressIsDeliveredOnALaterTurnAndOnlyWhileItsKeyIsRegistered) {
    auto key = make();
    backend.pressID(key->id(), 1234);
    EXPECT_EQ(presses, 0); // never from inside the callback
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(registry.newestUserTime(), 1234u);

    backend.pressID(key->id());
    key->unregister();
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1); // queued when its key went: calls nothing
    // A second unregister is harmless: the key is ungrabbed once.
    key->unregister();
    EXPECT_EQ(backend.ungrabs, 1);
}

TEST_F(GlobalHotKeyTest, aPressOfAnotherSignatureIsAnsweredAndIgnored) {
    auto key = make();
    // The id is a live one, so only the signature can make the registry ignore this press; its
    // time, 5, is not taken up either.
    EXPECT_EQ(registry.handlePressed(HotKeyIdentifier{0x41424344, key->id()}, 5), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(registry.newestUserTime(), 0u);
    key->unregister();
}

TEST(GlobalHotKeyWrapTest, afterTheLargestIdentifierTheCounterSkipsZero) {
    test::FakeHotKeyBackend backend;
    // Numbering starts at the largest 32-bit value; the next would wrap to 0, so 1 is given
    // instead.
    HotKeyRegistry registry(backend, 0xFFFFFFFFu);
    auto last = GlobalHotKey::create(registry, 0, 0x100, [] {});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id(), 0xFFFFFFFFu);
    auto wrapped = GlobalHotKey::create(registry, 1, 0x100, [] {});
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->id(), 1u);
    last->unregister();
    wrapped->unregister();
}

} // namespace
} // namespace tolvan
