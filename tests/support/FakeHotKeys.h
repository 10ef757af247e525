#pragma once

#include "switcher/GlobalHotKey.h"
#include "switcher/KeyboardLayout.h"

#include <QHash>
#include <QSet>

#include <cstdint>
#include <vector>

namespace tolvan::test {

// A hot-key backend that grants every combination not listed as held by another client, and records its calls.
class FakeHotKeyBackend : public HotKeyBackend {
public:
    struct Grab {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        std::uint32_t id;
    };

    bool installPressHandler(std::function<void(HotKeyIdentifier, std::uint32_t)> handler) override {
        ++installs;
        press = std::move(handler);
        return true;
    }
    bool registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyIdentifier identifier) override {
        ++attempts;
        if (heldElsewhere.contains((static_cast<quint64>(keyCode) << 32) | modifiers))
            return false;
        grabs.push_back({keyCode, modifiers, identifier.id});
        return true;
    }
    void unregisterHotKey(HotKeyIdentifier identifier) override {
        ++ungrabs;
        std::erase_if(grabs, [&](const Grab& grab) { return grab.id == identifier.id; });
    }

    // Another client holds the combination.
    void holdElsewhere(std::uint32_t keyCode, std::uint32_t modifiers) {
        heldElsewhere.insert((static_cast<quint64>(keyCode) << 32) | modifiers);
    }
    // A press of a registration as the system tells it.
    void pressID(std::uint32_t id, std::uint32_t time = 1) {
        if (press)
            press(HotKeyIdentifier{HotKeyIdentifier::appSignature, id}, time);
    }

    std::function<void(HotKeyIdentifier, std::uint32_t)> press;
    std::vector<Grab> grabs;
    QSet<quint64> heldElsewhere;
    int installs = 0;
    int attempts = 0;
    int ungrabs = 0;
};

// The US keyboard of an X server with evdev keycodes: a few keys, enough for key names and recordings.
class FakeKeyboardLayout : public KeyboardLayout {
public:
    struct Key {
        const char* name;
        std::uint32_t keycode;
        const char* text;
    };
    static constexpr Key keys[] = {
        {"AC01", 38, "a"}, {"AD01", 24, "q"},  {"AC08", 45, "k"},  {"AC02", 39, "s"},
        {"SPCE", 65, " "}, {"ESC", 9, "\x1b"}, {"BKSP", 22, "\b"}, {"LCTL", 37, ""},
        {"TLDE", 49, "`"}, {"RTRN", 36, "\r"}, {"AE01", 10, "1"},
    };

    std::optional<std::uint32_t> keycode(const QByteArray& xkbName) const override {
        for (const Key& key : keys)
            if (xkbName == key.name)
                return key.keycode;
        return std::nullopt;
    }
    QByteArray keyName(std::uint32_t keycode) const override {
        for (const Key& key : keys)
            if (key.keycode == keycode)
                return key.name;
        return {};
    }
    QString unmodifiedText(std::uint32_t keycode) const override {
        for (const Key& key : keys)
            if (key.keycode == keycode)
                return QString::fromLatin1(key.text);
        return {};
    }
};

} // namespace tolvan::test
