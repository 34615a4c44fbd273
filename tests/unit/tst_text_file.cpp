// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/text_file.h"
#include "core/files/windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "system_reason.h"
#include "test_files.h"

// Checks the Windows-1252 codec and the TextFile helpers against real files in temporary folders:
// a round trip over all 256 bytes, line splitting with any ending, CR LF writing and reading back,
// and appending. Writes are made to fail through a missing folder, a read-only folder or a
// FileSizeLimit held for one block scope. Each such case checks that the old content survives,
// that no leftover stays beside it, and that lastWriteError keeps the system reason until the next
// good save clears it. Tests whose data function calls addBothWriters run once per writer through
// write().
class TestTextFile : public QObject
{
    Q_OBJECT

    // Both whole-file writers, the one that waits for the disk and the one
    // for diagnostics that does not, replace a file whole or not at all.
    static void addBothWriters()
    {
        // QFETCH reads this flag back in the test body, and write() picks the writer by it.
        QTest::addColumn<bool>("synced");
        QTest::newRow("synced") << true;
        QTest::newRow("unsynced") << false;
    }
    static bool write(bool synced, const QString &path, QByteArrayView bytes)
    {
        // Dispatching on the row's flag lets one test body cover writeBytes and writeBytesUnsynced
        // alike.
        return synced ? TextFile::writeBytes(path, bytes) : TextFile::writeBytesUnsynced(path, bytes);
    }

private slots:
    void everyByteSurvivesARoundTrip()
    {
        QByteArray all;
        // Every byte value 0 to 255 appears once, so the round trip also covers the code page's
        // undefined bytes.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = Windows1252::decode(all);
        // One character per byte: decode neither merges nor drops bytes, so the size stays 256.
        QCOMPARE(text.size(), 256);
        QCOMPARE(Windows1252::encode(text), all);
    }

    void decodesTheCodePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("umlauts") << QByteArray("\xE4\xF6\xFC\xC4\xD6\xDC\xDF") << QStringLiteral("äöüÄÖÜß");
        QTest::newRow("euro") << QByteArray("\x80") << QStringLiteral("€");
        QTest::newRow("quotes and dash") << QByteArray("\x84\x93\x96") << QStringLiteral("„“–");
        // These two bytes have no letter in the code page; they decode to the character of the
        // same number and encode back to the same byte, which keeps the round trip lossless.
        QTest::newRow("undefined byte keeps its number") << QByteArray("\x81\x9D") << QStringLiteral("\u0081\u009D");
    }
    void decodesTheCodePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Windows1252::decode(bytes), text);
        // Each row is also checked the other way, so encode must exactly invert decode for these
        // characters.
        QCOMPARE(Windows1252::encode(text), bytes);
    }

    void unencodableCharactersBecomeQuestionMarks()
    {
        // A character outside the code page becomes one '?' byte, so three characters in give
        // three bytes out.
        QCOMPARE(Windows1252::encode(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
    }

    void splitsLinesWithAnyEnding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lf") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("cr") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        // Traced: "a" ends at CR LF, the lone LF ends an empty line, "b" ends at CR, and "c" has
        // no ending but still counts, giving four lines.
        QTest::newRow("mixed") << QByteArray("a\r\n\nb\rc") << QStringList{"a", "", "b", "c"};
        QTest::newRow("last line unterminated") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("empty lines kept") << QByteArray("\r\n\r\n") << QStringList{"", ""};
        // An empty file gives no lines at all, not one empty line.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("blanks kept") << QByteArray(" a \r\n") << QStringList{" a "};
        // The length 5 keeps the NUL inside the array instead of ending the literal there; the
        // line keeps it as QChar(0).
        QTest::newRow("nul bytes kept") << QByteArray("a\0b\r\n", 5)
                                        << QStringList{QStringLiteral("a") + QChar(0) + u'b'};
    }
    void splitsLinesWithAnyEnding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(TextFile::splitLines(bytes), lines);
    }

    void writesCrLfAndReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.txt"));
        QVERIFY(TextFile::writeLines(path, {QStringLiteral("Büro"), QString(), QStringLiteral(" z ")}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The ü is stored as its single code-page byte, and every line, including the empty one
        // and the last one, ends in CR LF.
        QCOMPARE(file.readAll(), QByteArray("B\xFCro\r\n\r\n z \r\n"));
        QCOMPARE(TextFile::readLines(path), QStringList({QStringLiteral("Büro"), QString(), QStringLiteral(" z ")}));
    }

    void aFailedWriteLeavesTheOldFile_data() { addBothWriters(); }
    void aFailedWriteLeavesTheOldFile()
    {
        QFETCH(bool, synced);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.txt"));
        QVERIFY(write(synced, path, "old\r\n"));
        {
            // The limit holds only until this block ends; 8 bytes cannot take the 30-byte line.
            const FileSizeLimit limit(8);
            // This makes sure the write below fails because of the limit and for no other reason.
            QVERIFY(limit.isSet());
            QVERIFY(!write(synced, path, "a line longer than the limit\r\n"));
            // The failure carries the system reason for a file that is too large.
            QCOMPARE(TextFile::lastWriteError(), systemReason(EFBIG));
        }
        QCOMPARE(TextFile::readLines(path), QStringList{QStringLiteral("old")});
        // Hidden entries are listed too, so no temporary left by the failed write can escape the
        // check.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("x.txt")});
        QVERIFY(write(synced, path, "new\r\n"));
        // Once the limit is gone, the same path takes a write again, so the failure left nothing
        // that blocks the next save.
        QCOMPARE(readRaw(path), QByteArray("new\r\n"));
        // A folder that does not exist makes the write fail, and it leaves no stray entry in the
        // parent either.
        QVERIFY(!write(synced, dir.filePath(QStringLiteral("missing/x.txt")), "x"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("x.txt")});
    }

    void aWriteThatCannotHappenIsReported()
    {
        QTemporaryDir dir;
        // Both the whole-file writer and the appender return false when the file's folder does not
        // exist.
        QVERIFY(!TextFile::writeLines(dir.filePath(QStringLiteral("missing/x.txt")), {QStringLiteral("a")}));
        QVERIFY(!TextFile::appendLine(dir.filePath(QStringLiteral("missing/x.txt")), QStringLiteral("a")));
    }

    void appendsLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        QVERIFY(TextFile::appendLine(path, QStringLiteral("eins")));
        QVERIFY(TextFile::appendLine(path, QStringLiteral("zwei")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first append creates the file; each call adds one line ending in CR LF.
        QCOMPARE(file.readAll(), QByteArray("eins\r\nzwei\r\n"));
    }

    void lineBreaksInsideALineBecomeBlanks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.txt"));
        QVERIFY(
            TextFile::writeLines(path, {QStringLiteral("Buero\n0"), QStringLiteral("a\r\nb"), QStringLiteral("c")}));
        // A lone LF becomes one blank and CR LF becomes two, one per character, so "a\r\nb" turns
        // into "a  b" and the file still holds exactly three lines.
        QCOMPARE(readRaw(path), QByteArray("Buero 0\r\na  b\r\nc\r\n"));
        QVERIFY(TextFile::appendLine(path, QStringLiteral("d\re")));
        // The CR inside "d\re" also becomes a blank, so the appended text is one line: 3 + 1 = 4.
        QCOMPARE(TextFile::readLines(path)->size(), 4);
    }

    // A full disk part-way through a line: the file stays as it was, and the
    // next line that fits is whole and on its own line.
    void appendIsWholeOrNotThere()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rufmon.log"));
        QVERIFY(TextFile::appendLine(path, QStringLiteral("eins")));
        {
            // With 10 bytes allowed, "eins\r\n" (6) leaves 4, too few for the 15 bytes of the next
            // line, so none of it may stay.
            const FileSizeLimit limit(10);
            QVERIFY(!TextFile::appendLine(path, QStringLiteral("zwei, zu lang")));
            QCOMPARE(readRaw(path), QByteArray("eins\r\n"));
            // A second failure must not add to the first one: the file is still exactly its six
            // bytes.
            QVERIFY(!TextFile::appendLine(path, QStringLiteral("drei, zu lang")));
            QCOMPARE(readRaw(path), QByteArray("eins\r\n"));
        }
        // Once the limit is gone, the new line starts right after the last CR LF.
        QVERIFY(TextFile::appendLine(path, QStringLiteral("vier")));
        QCOMPARE(readRaw(path), QByteArray("eins\r\nvier\r\n"));
    }

    void appendAfterALineCutShortStartsANewLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // A last line without its ending gets CR LF first, so "drei" starts a line of its own.
        QTest::newRow("cut short") << QByteArray("eins\r\nzw") << QByteArray("eins\r\nzw\r\ndrei\r\n");
        // A trailing CR already ends a line for splitLines, so no LF is added and "drei" follows
        // it directly.
        QTest::newRow("cut between CR and LF") << QByteArray("eins\r") << QByteArray("eins\rdrei\r\n");
        QTest::newRow("whole") << QByteArray("eins\r\n") << QByteArray("eins\r\ndrei\r\n");
        // An empty file needs no separator in front of the first line.
        QTest::newRow("empty") << QByteArray() << QByteArray("drei\r\n");
    }
    void appendAfterALineCutShortStartsANewLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rufmon.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // QFile writes the starting bytes exactly as given, including a broken ending that
        // TextFile would not produce.
        QCOMPARE(file.write(before), before.size());
        file.close();
        QVERIFY(TextFile::appendLine(path, QStringLiteral("drei")));
        QCOMPARE(readRaw(path), after);
    }

    void writeReplacesWhatALinkPointsTo_data() { addBothWriters(); }
    void writeReplacesWhatALinkPointsTo()
    {
        QFETCH(bool, synced);
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.ini"));
        const QString link = dir.filePath(QStringLiteral("rufmon.ini"));
        QVERIFY(TextFile::writeLines(real, {QStringLiteral("alt")}));
        // Setting these permissions on the target lets the test check that the write through the
        // link keeps them.
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(real, link));
        QVERIFY(write(synced, link, "neu\r\n"));
        // The link stays a link: the write replaced the file it points to, not the link.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readRaw(real), QByteArray("neu\r\n"));
        QCOMPARE(QFile::permissions(real) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // Exactly the two starting names must remain, with no temporary beside them.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 QStringList({QStringLiteral("real.ini"), QStringLiteral("rufmon.ini")}));
    }

    // Only what a save of the program's own files leaves behind goes; a
    // user's file of a similar name stays.
    void removesOnlyItsOwnStaleTemporaries()
    {
        QTemporaryDir dir;
        // Each stale name is an own file name, then ".fernpult-", six letters or digits, then
        // ".tmp".
        const QStringList stale{"rufmon.ini.fernpult-Ab12Cd.tmp", "rufmon.log.fernpult-zzzzzz.tmp",
                                "config.ini.fernpult-000000.tmp"};
        // The kept names miss that pattern by five or seven characters, an underscore, a trailing
        // suffix, a leading prefix, a changed dot, or a base name that is not in the own list.
        const QStringList kept{"rufmon.ini",
                               "rufmon.ini.backup",
                               "rufmon.ini.fernpult-Ab12C.tmp",
                               "rufmon.ini.fernpult-Ab12Cde.tmp",
                               "rufmon.ini.fernpult-Ab_2Cd.tmp",
                               "rufmon.ini.fernpult-Ab12Cd.tmp.bak",
                               "xrufmon.ini.fernpult-Ab12Cd.tmp",
                               "rufmonxini.fernpult-Ab12Cd.tmp",
                               "notes.txt.fernpult-Ab12Cd.tmp"};
        for (const QString &name : stale + kept) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A folder and a link with matching names are not plain files; they must stay and are not
        // counted.
        QVERIFY(QDir(dir.path()).mkdir("config.ini.fernpult-dirdir.tmp"));
        QVERIFY(QFile::link(dir.filePath("rufmon.ini"), dir.filePath("rufmon.log.fernpult-linkln.tmp")));

        const QStringList own{"config.ini", "rufmon.ini", "rufmon.log"};
        // The return value counts only the removed files, three here.
        QCOMPARE(TextFile::removeStaleTemporaries(dir.path(), own), int(stale.size()));
        QStringList left =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        QStringList expected = kept + QStringList{"config.ini.fernpult-dirdir.tmp", "rufmon.log.fernpult-linkln.tmp"};
        // Both lists are sorted, so the directory's listing order does not matter.
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
    }

    void aReadOnlyFolderIsAFailedSave()
    {
        // Root ignores folder permissions, so the save would succeed and the test would prove
        // nothing.
        if (geteuid() == 0)
            QSKIP("root writes into any folder");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rufmon.ini"));
        QVERIFY(TextFile::writeLines(path, {QStringLiteral("alt")}));
        // With read and enter rights only, no new entry of any kind can be made in the folder.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const bool saved = TextFile::writeLines(path, {QStringLiteral("neu")});
        // Write permission is restored before any check, so a failing check cannot leave a folder
        // that QTemporaryDir is unable to remove.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(!saved);
        QCOMPARE(readRaw(path), QByteArray("alt\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rufmon.ini")});
    }

    void missingFileIsNoContent() { QVERIFY(!TextFile::readLines(QStringLiteral("/nonexistent/dir/file.txt"))); }

    // A failed save keeps the system's reason for the message box; the next
    // save that goes well forgets it.
    void failedWriteKeepsTheSystemsReason()
    {
        QTemporaryDir dir;
        QVERIFY(!TextFile::writeLines(dir.filePath("fehlt/rufmon.ini"), {"x"}));
        // The folder "fehlt" does not exist, so the reason is that of ENOENT.
        QCOMPARE(TextFile::lastWriteError(), systemReason(ENOENT));
        {
            const FileSizeLimit limit(2);
            // Two bytes cannot hold "zu lang" and its CR LF.
            QVERIFY(!TextFile::writeLines(dir.filePath("rufmon.ini"), {"zu lang"}));
        }
        // The newer failure replaces the older reason.
        QCOMPARE(TextFile::lastWriteError(), systemReason(EFBIG));
        QVERIFY(TextFile::writeLines(dir.filePath("rufmon.ini"), {"x"}));
        // A good save clears the kept reason.
        QVERIFY(TextFile::lastWriteError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_text_file.moc"
