// No text the built programs, their modules, the desktop entries or the README carry names what this system does
// not have: the keys, programs and places of another desktop. The programs are read as `strings` reads them, for
// UTF-8 and for the UTF-16 of Qt's string literals.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tolvan {
namespace {

// The words, each as a pattern over one run of text. "Finder" counts as a word of its own, not inside a name
// such as FinderSection or showBadgesInFinder (stored keys and type names keep it).
const QStringList& macWords() {
    static const QStringList words{
        u"(^|[^A-Za-z])Finder([^A-Za-z]|$)"_qs,
        u"\u2318"_qs,
        u"\u2325"_qs,
        u"\u2303"_qs,
        u"\u21E7"_qs,
        u"Mission Control"_qs,
        u"macOS"_qs,
        u"this Mac\\b"_qs,
        u"iCloud"_qs,
        u"ErrorDomain"_qs,
        u"Applications folder"_qs,
        u"to Applications"_qs,
        u"disk image"_qs,
        u"Quick Look"_qs,
        u"App Group"_qs,
        u"in Terminal"_qs,
        u"Services menu"_qs,
        u"under Services"_qs,
        u"\\.app/Contents"_qs,
        u"tolvan-probe"_qs,
        u"killall"_qs,
    };
    return words;
}

// A character that can stand in a text: not a control character, not a surrogate or a private-use character.
bool isTextCharacter(char32_t c) {
    if (c == u'\t')
        return true;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c < 0xE000) || (c >= 0xE000 && c < 0xF900))
        return false;
    return c <= 0x10FFFF;
}

void keepRun(QString& run, QStringList& out) {
    // Four characters at least, one of them a letter, as `strings` keeps them.
    if (run.size() >= 4 && run.contains(QRegularExpression(u"[A-Za-z]"_qs)))
        out.append(run);
    run.clear();
}

// The runs of UTF-8 text in the bytes.
QStringList utf8Runs(const QByteArray& bytes) {
    QStringList out;
    QString run;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = data[i];
        int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            valid = (data[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (data[i + k] & 0x3F);
        }
        if (valid && isTextCharacter(c)) {
            run.append(QString::fromUcs4(&c, 1));
            i += length;
        } else {
            keepRun(run, out);
            ++i;
        }
    }
    keepRun(run, out);
    return out;
}

// The runs of UTF-16 text (little-endian, at even and at odd offsets) in the bytes; characters of the basic plane.
QStringList utf16Runs(const QByteArray& bytes) {
    QStringList out;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype start = 0; start < 2; ++start) {
        QString run;
        for (qsizetype i = start; i + 1 < bytes.size(); i += 2) {
            const char16_t unit = char16_t(data[i] | (data[i + 1] << 8));
            if (isTextCharacter(unit))
                run.append(QChar(unit));
            else
                keepRun(run, out);
        }
        keepRun(run, out);
    }
    return out;
}

// The texts in a file that name what this system does not have, with the pattern each matched.
QStringList macTextsIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {u"cannot read "_qs + path};
    const QByteArray bytes = file.readAll();
    QStringList found;
    for (const QStringList& runs : {utf8Runs(bytes), utf16Runs(bytes)}) {
        for (const QString& pattern : macWords()) {
            const QRegularExpression word(pattern);
            for (const QString& run : runs)
                if (run.contains(word))
                    found.append(pattern + u"  in  \u201C"_qs + run.left(200) + u"\u201D"_qs);
        }
    }
    found.removeDuplicates();
    return found;
}

QStringList filesUnder(const QString& folder, const QStringList& nameFilters) {
    QStringList files;
    QDir dir(folder);
    for (const QString& name : dir.entryList(nameFilters, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        files.append(filesUnder(dir.filePath(sub), nameFilters));
    return files;
}

void expectNoMacWords(const QStringList& files) {
    ASSERT_FALSE(files.isEmpty());
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(QFile::exists(path));
        const QStringList found = macTextsIn(path);
        EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    }
}

TEST(WordsOnLinuxTest, theScanFindsEachWordInUtf8AndInQtsUtf16Literals) {
    // The scan itself: a text with one of the words is found in either encoding, names and stored keys are not.
    struct Case {
        const char* name;
        QString text;
        bool found;
    };
    const Case cases[] = {
        {"a menu item", u"Reveal in Finder"_qs, true},
        {"a hint with a key glyph", u"Drag a folder here, or press \u2318O."_qs, true},
        {"a report line", u"NSPOSIXErrorDomain 5: Input/output error"_qs, true},
        {"a type name", u"tolvan::FinderSection"_qs, false},
        {"a stored key", u"showBadgesInFinder"_qs, false},
        {"the Linux words", u"Open in File Manager (Ctrl+Shift+Space)"_qs, false},
    };
    const QString folder = test::makeTempDirectory(u"words"_qs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool wide : {false, true}) {
            QByteArray bytes("\x01\x02\x7f");
            bytes += wide ? QByteArray(reinterpret_cast<const char*>(c.text.utf16()), c.text.size() * 2)
                          : c.text.toUtf8();
            bytes += QByteArray("\x00\x00\x05", 3);
            const QString path = folder + u"/words-scan.bin"_qs;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();
            EXPECT_EQ(!macTextsIn(path).isEmpty(), c.found) << (wide ? "UTF-16" : "UTF-8");
        }
    }
}

TEST(WordsOnLinuxTest, theProgramsAndTheModulesTheyLoadNameNothingOfAnotherDesktop) {
    expectNoMacWords({QStringLiteral(TOLVAN_APP), QStringLiteral(TOLVAN_BADGE_HELPER),
                      QStringLiteral(TOLVAN_CHARTS_MODULE), QStringLiteral(TOLVAN_HTTPS_MODULE)});
}

TEST(WordsOnLinuxTest, theDesktopEntriesAndTheReadmeNameNothingOfAnotherDesktop) {
    QStringList files = filesUnder(QStringLiteral(TOLVAN_RESOURCES), {u"*.desktop"_qs, u"*.nemo_action"_qs});
    files.append(QStringLiteral(TOLVAN_README));
    expectNoMacWords(files);
}

} // namespace
} // namespace tolvan
