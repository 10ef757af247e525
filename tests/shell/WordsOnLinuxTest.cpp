// No text the built programs, their modules, the desktop entries or the README carry names what this system does
// not have: the keys, programs and places of another desktop. The programs' data is read as `strings` reads it, for
// UTF-8 and for the UTF-16 of Qt's string literals.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstring>

#include <elf.h>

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

// A character of the texts the programs write: printable ASCII, Latin-1, and the punctuation, arrows and technical
// symbols of U+2000 to U+27FF (dashes, quotes, key glyphs). Any other character ends a run, so that bytes which only
// happen to decode (machine code, tables) do not join a text.
bool isTextCharacter(char32_t c) {
    return c == u'\t' || (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF) || (c >= 0x2000 && c < 0x2800);
}

// A run is kept when it has four characters at least, as `strings` keeps them, two of them ASCII letters.
constexpr qsizetype shortestRun = 4;

bool looksLikeText(const QString& run) {
    if (run.size() < shortestRun)
        return false;
    int letters = 0;
    for (const QChar c : run)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            if (++letters == 2)
                return true;
    return false;
}

// The runs of UTF-8 text in the bytes.
QStringList utf8Runs(QByteArrayView bytes) {
    QStringList out;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype runStart = 0;
    qsizetype characters = 0;
    const auto endRun = [&](qsizetype end) {
        if (characters >= shortestRun)
            if (QString run = QString::fromUtf8(bytes.sliced(runStart, end - runStart)); looksLikeText(run))
                out.append(run);
        characters = 0;
    };
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = data[i];
        const int length = lead < 0x80             ? 1
                           : (lead & 0xE0) == 0xC0 ? 2
                           : (lead & 0xF0) == 0xE0 ? 3
                           : (lead & 0xF8) == 0xF0 ? 4
                                                   : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            valid = (data[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (data[i + k] & 0x3F);
        }
        if (valid && isTextCharacter(c)) {
            if (characters++ == 0)
                runStart = i;
            i += length;
        } else {
            endRun(i);
            ++i;
        }
    }
    endRun(size);
    return out;
}

// The runs of UTF-16 text (little-endian, at even and at odd offsets) in the bytes; characters of the basic plane.
QStringList utf16Runs(QByteArrayView bytes) {
    QStringList out;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype offset = 0; offset < 2; ++offset) {
        QString run;
        const auto endRun = [&] {
            if (looksLikeText(run))
                out.append(run);
            run.clear();
        };
        for (qsizetype i = offset; i + 1 < bytes.size(); i += 2) {
            const char16_t unit = char16_t(data[i] | (data[i + 1] << 8));
            if (isTextCharacter(unit))
                run.append(QChar(unit));
            else
                endRun();
        }
        endRun();
    }
    return out;
}

// The parts of a program that hold its data (what is loaded, not its code), or the whole file when it is not an
// ELF file; the debugging sections name only the program's own identifiers.
QList<QByteArrayView> loadedData(const QByteArray& file) {
    Elf64_Ehdr header{};
    if (file.size() < qsizetype(sizeof header) || !file.startsWith(ELFMAG))
        return {QByteArrayView(file)};
    std::memcpy(&header, file.constData(), sizeof header);
    QList<QByteArrayView> parts;
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        const qsizetype at = qsizetype(header.e_shoff) + qsizetype(i) * header.e_shentsize;
        if (at < 0 || at + qsizetype(sizeof section) > file.size())
            break;
        std::memcpy(&section, file.constData() + at, sizeof section);
        const bool loadedData =
            (section.sh_flags & SHF_ALLOC) && !(section.sh_flags & SHF_EXECINSTR) && section.sh_type != SHT_NOBITS;
        if (loadedData && section.sh_offset + section.sh_size <= quint64(file.size()))
            parts.append(QByteArrayView(file).sliced(qsizetype(section.sh_offset), qsizetype(section.sh_size)));
    }
    return parts;
}

// The texts in a file that match any of the patterns, each with the pattern it matched.
QStringList textsIn(const QString& path, const QStringList& patterns) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {u"cannot read "_qs + path};
    const QByteArray bytes = file.readAll();
    const QRegularExpression anyWord(patterns.join(u'|'));
    QStringList found;
    for (const QByteArrayView part : loadedData(bytes)) {
        for (const QStringList& runs : {utf8Runs(part), utf16Runs(part)}) {
            for (const QString& run : runs) {
                if (!run.contains(anyWord))
                    continue;
                for (const QString& pattern : patterns)
                    if (run.contains(QRegularExpression(pattern)))
                        found.append(pattern + u"  in  \u201C"_qs + run.left(200) + u"\u201D"_qs);
            }
        }
    }
    found.removeDuplicates();
    return found;
}

QStringList macTextsIn(const QString& path) {
    return textsIn(path, macWords());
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
            bytes +=
                wide ? QByteArray(reinterpret_cast<const char*>(c.text.utf16()), c.text.size() * 2) : c.text.toUtf8();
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
    // The scan reaches the program's texts: the board's hint is found in its data.
    EXPECT_FALSE(textsIn(QStringLiteral(TOLVAN_APP), {u"Drag a folder here, or press Ctrl\\+O\\."_qs}).isEmpty());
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
