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
    if (number < 0 || number > 4294967295.0 || std::floor(number) != number)
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

} // namespace

QByteArray WorkspaceShortcut::json() const {
    QJsonObject object;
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
    if (!code || !mask)
        return std::nullopt;
    return WorkspaceShortcut{*code, *mask};
}

QString WorkspaceShortcut::displayText(const KeyboardLayout* layout) const {
    QString text;
    if (modifiers & control)
        text += u'\u2303';
    if (modifiers & option)
        text += u'\u2325';
    if (modifiers & shift)
        text += u'\u21E7';
    if (modifiers & command)
        text += u'\u2318';
    return text + keyName(keyCode, layout);
}

QString WorkspaceShortcut::displayText() const {
    return displayText(KeyboardLayout::current());
}

QString WorkspaceShortcut::keyName(std::uint32_t keyCode, const KeyboardLayout* layout) {
    switch (keyCode) {
    case 36:
        return QStringLiteral("\u21A9");
    case 48:
        return QStringLiteral("\u21E5");
    case 49:
        return QStringLiteral("Space");
    case 50:
        return QStringLiteral("`");
    case 123:
        return QStringLiteral("\u2190");
    case 124:
        return QStringLiteral("\u2192");
    case 125:
        return QStringLiteral("\u2193");
    case 126:
        return QStringLiteral("\u2191");
    default:
        break;
    }
    const QString unknown = QStringLiteral("?");
    if (keyCode > 0xFFFF || !layout)
        return unknown;
    const std::optional<QByteArray> name = KeyPositions::xkbName(keyCode);
    const std::optional<std::uint32_t> keycode = name ? layout->keycode(*name) : std::nullopt;
    if (!keycode)
        return unknown;
    const QString typed = layout->unmodifiedText(*keycode);
    if (typed.isEmpty())
        return unknown;
    for (const char32_t c : typed.toUcs4())
        if (QChar::category(c) == QChar::Other_Control)
            return unknown;
    return typed.toUpper();
}

} // namespace tolvan
