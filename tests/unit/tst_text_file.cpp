#include "core/files/text_file.h"
#include "core/files/windows1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    void everyByteSurvivesARoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = Windows1252::decode(all);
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
        QTest::newRow("undefined byte keeps its number") << QByteArray("\x81\x9D") << QStringLiteral("\u0081\u009D");
    }
    void decodesTheCodePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Windows1252::decode(bytes), text);
        QCOMPARE(Windows1252::encode(text), bytes);
    }

    void unencodableCharactersBecomeQuestionMarks()
    {
        QCOMPARE(Windows1252::encode(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
    }

    void splitsLinesWithAnyEnding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lf") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("cr") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("mixed") << QByteArray("a\r\n\nb\rc") << QStringList{"a", "", "b", "c"};
        QTest::newRow("last line unterminated") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("empty lines kept") << QByteArray("\r\n\r\n") << QStringList{"", ""};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("blanks kept") << QByteArray(" a \r\n") << QStringList{" a "};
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
        QCOMPARE(file.readAll(), QByteArray("B\xFCro\r\n\r\n z \r\n"));
        QCOMPARE(TextFile::readLines(path), QStringList({QStringLiteral("Büro"), QString(), QStringLiteral(" z ")}));
    }

    void aFailedWriteLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.txt"));
        QVERIFY(TextFile::writeLines(path, {QStringLiteral("old")}));
        {
            const FileSizeLimit limit(8);
            QVERIFY(limit.isSet());
            QVERIFY(!TextFile::writeLines(path, {QStringLiteral("a line longer than the limit")}));
        }
        QCOMPARE(TextFile::readLines(path), QStringList{QStringLiteral("old")});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.txt")});
    }

    void aWriteThatCannotHappenIsReported()
    {
        QTemporaryDir dir;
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
        QCOMPARE(file.readAll(), QByteArray("eins\r\nzwei\r\n"));
    }

    void missingFileIsNoContent() { QVERIFY(!TextFile::readLines(QStringLiteral("/nonexistent/dir/file.txt"))); }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_text_file.moc"
