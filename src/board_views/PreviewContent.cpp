/*
 * Reads one file into plain values for the preview, trying a picture first, then text, and
 * otherwise leaving the kind as other with the name, size and type. PreviewContent::read returns
 * as soon as one attempt succeeds. Both helpers leave the content untouched when they return
 * false, so the next attempt starts from the same state.
 */
#include "board_views/PreviewContent.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QMimeDatabase>
#include <QStringDecoder>

namespace tolvan {
namespace {

bool readImage(const QString& path, QSize bound, PreviewContent& content) {
    QImageReader reader(path);
    if (!reader.canRead())
        return false;
    const QSize full = reader.size();
    // The scaled size must be set before read(). A 4000 x 2000 picture in a 1000 x 1000 bound is
    // decoded at 1000 x 500; a smaller one keeps its size, as does one whose format does not tell
    // its size beforehand.
    if (full.isValid() && bound.isValid() && (full.width() > bound.width() || full.height() > bound.height()))
        reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return false;
    content.kind = PreviewContent::Kind::image;
    content.image = std::move(image);
    return true;
}

bool readText(const QString& path, PreviewContent& content) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(PreviewContent::textLimit);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // A cut in the middle of a character leaves it unfinished: drop it rather than show a replacement mark.
    content.kind = PreviewContent::Kind::text;
    content.text = std::move(text);
    // Relies on the size that the caller stored before this call. A file of exactly 262144 bytes
    // is shown whole and does not count as cut.
    content.textIsCut = content.size > PreviewContent::textLimit;
    return true;
}

} // namespace

PreviewContent PreviewContent::read(const QString& path, QSize imageBound) {
    PreviewContent content;
    const QFileInfo info(path);
    content.name = info.fileName();
    // QFileInfo follows symbolic links here, so a link whose target is gone ends up in this branch
    // too.
    if (!info.exists()) {
        content.problem = QStringLiteral("The file is no longer there.");
        return content;
    }
    if (!info.isFile()) {
        content.problem = info.isDir() ? QStringLiteral("This is a folder.")
                                       : QStringLiteral("This item cannot be previewed.");
        return content;
    }
    content.size = info.size();
    const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(info);
    content.typeDescription = type.comment();
    if (type.name().startsWith(QLatin1String("image/")) && readImage(path, imageBound, content))
        return content;
    // A file of an image type that could not be decoded also gets here, and is shown as text if
    // its type descends from plain text.
    if (type.inherits(QStringLiteral("text/plain")) && readText(path, content))
        return content;
    if (!info.isReadable())
        content.problem = QStringLiteral("Tolvan cannot read this file.");
    return content;
}

QString previewSizeText(qint64 size) {
    // Covers the -1 that stands for an unknown size; 0 is a real size and is formatted.
    if (size < 0)
        return QString();
    return QLocale().formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace tolvan
