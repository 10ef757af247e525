#pragma once

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvan::test {

// A fresh folder per test holding a card folder ("Card") and places for sources, with short helpers.
class RelocationFixture : public ::testing::Test {
public:
    void SetUp() override {
        m_root = makeTempDirectory(QStringLiteral("relocation"));
        makeFolder(u"Card"_qs);
        makeFolder(u"Sources"_qs);
    }

    QString path(const QString& relative) const { return m_root + u'/' + relative; }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }
    QUrl card() const { return url(u"Card"_qs); }
    static QByteArray native(const QString& path) { return QFile::encodeName(path); }

    QString makeFolder(const QString& relative) const {
        EXPECT_TRUE(QDir().mkpath(path(relative))) << relative.toStdString();
        return path(relative);
    }
    QString writeFile(const QString& relative, const QByteArray& contents = "x") const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(contents);
        return path(relative);
    }
    void makeLink(const QString& target, const QString& relative) const {
        ASSERT_EQ(::symlink(native(target).constData(), native(path(relative)).constData()), 0);
    }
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

    QString m_root;
};

} // namespace tolvan::test
