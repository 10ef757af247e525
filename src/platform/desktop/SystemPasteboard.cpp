#include "platform/desktop/SystemPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tolvan {

void SystemPasteboard::setText(const QString& text) {
    // A fresh mime data object with only the text replaces every other representation the clipboard held.
    auto* data = new QMimeData;
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

QString SystemPasteboard::text() const {
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

} // namespace tolvan
