/*
 * Converts a key combination to and from its stored JSON and turns it into text for display.
 * Reading is strict: one bad field rejects the whole value, so a caller gets a complete shortcut
 * or none. The display text joins the modifier names to a key name, which comes from a fixed table
 * first and otherwise from the keyboard layout, with "?" for a key that can't be named.
 */
#include "switcher/WorkspaceShortcut.h"

#include "switcher/KeyPositions.h"
#include "switcher/KeyboardLayout.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace tolvan {

namespace {

std::optional<std::uint32_t> unsigned32(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The checks come before the cast, because converting an out-of-range double to an integer is
    // undefined. 4294967295 passes; 4294967296, -1 and 1.5 are refused.
    if (number < 0 || number > 4294967295.0 || std::floor(number) != number)
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

} // namespace

QByteArray WorkspaceShortcut::json() const {
    QJsonObject object;
    // A signed 64-bit number holds each 32-bit unsigned value without turning large ones negative.
    object.insert(QStringLiteral("keyCode"), static_cast<qint64>(keyCode));
    object.insert(QStringLiteral("modifiers"), static_cast<qint64>(modifiers));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<WorkspaceShortcut> WorkspaceShortcut::fromJson(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<std::uint32_t> code = unsigned32(object.value(QStringLiteral("keyCode")));
    const std::optional<std::uint32_t> mask = unsigned32(object.value(QStringLiteral("modifiers")));
    // A missing key yields an undefined value, which is no double, so it fails like a wrong type.
    // The optionals are tested, not the numbers, so a stored 0 is accepted.
    if (!code || !mask)
        return std::nullopt;
    return WorkspaceShortcut{*code, *mask};
}

QString WorkspaceShortcut::displayText(const KeyboardLayout* layout) const {
    // Command is held as Ctrl, Option as Alt and Control as the Super key, which Qt calls Meta.
    QString text;
    if (modifiers & control)
        text += QStringLiteral("Meta+");
    if (modifiers & command)
        text += QStringLiteral("Ctrl+");
    if (modifiers & option)
        text += QStringLiteral("Alt+");
    if (modifiers & shift)
        text += QStringLiteral("Shift+");
    // For mask 0x300 and key code 49 the tests above add "Ctrl+" and "Shift+", and the result is
    // "Ctrl+Shift+Space".
    return text + keyName(keyCode, layout);
}

QString WorkspaceShortcut::displayText() const {
    return displayText(KeyboardLayout::current());
}

QString WorkspaceShortcut::keyName(std::uint32_t keyCode, const KeyboardLayout* layout) {
    switch (keyCode) {
    case 36:
        return QStringLiteral("Return");
    case 48:
        return QStringLiteral("Tab");
    case 49:
        return QStringLiteral("Space");
    case 50:
        return QStringLiteral("`");
    case 123:
        return QStringLiteral("Left");
    case 124:
        return QStringLiteral("Right");
    case 125:
        return QStringLiteral("Down");
    case 126:
        return QStringLiteral("Up");
    default:
        break;
    }
    const QString unknown = QStringLiteral("?");
    // The fixed names above need no layout, so a null layout matters only from here on.
    if (keyCode > 0xFFFF || !layout)
        return unknown;
    const std::optional<QByteArray> name = KeyPositions::xkbName(keyCode);
    // The lookup has two steps, key code to XKB key name and that name to the layout's own
    // keycode; a failure in either ends as "?".
    const std::optional<std::uint32_t> keycode = name ? layout->keycode(*name) : std::nullopt;
    if (!keycode)
        return unknown;
    const QString typed = layout->unmodifiedText(*keycode);
    if (typed.isEmpty())
        return unknown;
    // One control character anywhere in the text rejects all of it, since it would show as nothing
    // readable.
    for (const char32_t c : typed.toUcs4())
        if (QChar::category(c) == QChar::Other_Control)
            return unknown;
    return typed.toUpper();
}

} // namespace tolvan
