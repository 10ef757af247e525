#pragma once

#include "support/TemporaryFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>

namespace tolvan::test {

// A fresh folder per test holding a card folder ("Card") and places for sources, with short helpers.
class RelocationFixture : public ::testing::Test, public TemporaryFolders {
public:
    void SetUp() override {
        makeRoot(QStringLiteral("relocation"));
        makeFolder(u"Card"_qs);
        makeFolder(u"Sources"_qs);
    }

    QUrl card() const { return url(u"Card"_qs); }
    static QByteArray native(const QString& path) { return QFile::encodeName(path); }

    QByteArray contents(const QString& relative) const {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
    }
    bool exists(const QString& relative) const {
        struct stat status {};
        return ::lstat(native(path(relative)).constData(), &status) == 0;
    }
    // The names inside a folder, hidden ones included, sorted.
    QStringList namesIn(const QString& relative) const {
        return QDir(path(relative))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Sets an item's modification time the given seconds into the past.
    void age(const QString& relative, int seconds) const {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        struct timespec times[2] = {now, now};
        times[1].tv_sec -= seconds;
        ASSERT_EQ(::utimensat(AT_FDCWD, native(path(relative)).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
};

} // namespace tolvan::test
