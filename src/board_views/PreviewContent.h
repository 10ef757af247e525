#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace tolvan {

// What the preview sheet shows of one file, read apart from any widget (the reading may run on the thread pool):
// a picture, the start of a text, or else the file's kind, name and size.
struct PreviewContent {
    enum class Kind { image, text, other };

    // The most of a text file that is read and shown.
    static constexpr qint64 textLimit = 256 * 1024;

    Kind kind = Kind::other;
    QString name;
    // -1 when the size cannot be read.
    qint64 size = -1;
    // The file type's description ("PNG image", "plain text document", …).
    QString typeDescription;
    // Kind image: the picture, scaled down to fit the bound given to read.
    QImage image;
    // Kind text: the text read (its start when the file is longer than textLimit).
    QString text;
    bool textIsCut = false;
    // Why nothing more than the name is shown (not a regular file, unreadable); empty otherwise.
    QString problem;

    // Reads the file at the local path. Only a regular file (links followed) is opened, so a pipe or a device in
    // its place can neither hang nor flood the reading. A picture is decoded at most at the bound's size.
    static PreviewContent read(const QString& path, QSize imageBound);
};

// The file's size as the sheet writes it ("12 KB"); empty when unknown.
QString previewSizeText(qint64 size);

} // namespace tolvan
