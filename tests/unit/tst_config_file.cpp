// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/config_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

namespace {

// Writes the bytes unchanged, so read cases control every byte, line endings included.
QString writeRaw(const QTemporaryDir &dir, const QByteArray &bytes)
{
    QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile file(path);
    // An empty path is returned on any failed or short write.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

class TestConfigFile : public QObject
{
    Q_OBJECT

private slots:
    // Each value becomes one quoted line ending in CRLF, eight lines in all; values left empty are
    // written as "no".
    void writesEightQuotedLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        ConfigValues values;
        values.boxip = QStringLiteral("192.168.0.1");
        values.telnet_path = QStringLiteral("C:\\WINDOWS\\telnet.exe");
        QVERIFY(ConfigFile::WriteConfigFile(path, values, true));
        QCOMPARE(readRaw(path), QByteArray("\"192.168.0.1\"\r\n\"no\"\r\n\"no\"\r\n\"no\"\r\n\"no\"\r\n\"no\"\r\n"
                                           "\"C:\\WINDOWS\\telnet.exe\"\r\n\"yes\"\r\n"));

        // A second save replaces the file; it never grows.
        values.telnet_path.clear();
        QVERIFY(ConfigFile::WriteConfigFile(path, values, false));
        QCOMPARE(readRaw(path), QByteArray("\"192.168.0.1\"\r\n\"no\"\r\n\"no\"\r\n\"no\"\r\n\"no\"\r\n\"no\"\r\n"
                                           "\"no\"\r\n\"no\"\r\n"));
    }

    void roundTripKeepsBlanksAndUmlauts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        // Values in field order; leading and trailing blanks, an umlaut and inner quotes must all
        // survive a round trip.
        ConfigValues values{QStringLiteral(" box "),
                            QStringLiteral("C:\\Programme\\Dream Edit\\dreamedit.exe "),
                            QStringLiteral("/opt/Büro/dbe"),
                            QStringLiteral("x"),
                            QStringLiteral("y"),
                            QStringLiteral("ftp \"quoted\""),
                            QStringLiteral("t"),
                            QStringLiteral("yes")};
        QVERIFY(ConfigFile::WriteConfigFile(path, values, true));
        QCOMPARE(ConfigFile::ReadConfigFile(path), values);
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("boxip");
        QTest::addColumn<QString>("telnet");
        QTest::addColumn<bool>("callerDisplayOn");

        const QByteArray six = "\"no\"\r\n\"no\"\r\n\"no\"\r\n\"no\"\r\n\"no\"\r\n";
        QTest::newRow("yes") << QByteArray("\"1.2.3.4\"\r\n" + six + "\"t\"\r\n\"yes\"\r\n") << "1.2.3.4"
                             << "t" << true;
        QTest::newRow("no") << QByteArray("\"1.2.3.4\"\r\n" + six + "\"t\"\r\n\"no\"\r\n") << "1.2.3.4"
                            << "t" << false;
        QTest::newRow("capital Yes is off") << QByteArray("\"a\"\r\n" + six + "\"t\"\r\n\"Yes\"\r\n") << "a"
                                            << "t" << false;
        QTest::newRow("YES is off") << QByteArray("\"a\"\r\n" + six + "\"t\"\r\n\"YES\"\r\n") << "a"
                                    << "t" << false;
        // Lines after the eighth are ignored.
        QTest::newRow("ten lines read like eight")
            << QByteArray("\"a\"\r\n" + six + "\"t\"\r\n\"yes\"\r\n\"x\"\r\n\"y\"\r\n") << "a"
            << "t" << true;
        QTest::newRow("trailing blank kept") << QByteArray("\"a \"\r\n" + six + "\"t \"\r\n\"yes\"\r\n") << "a "
                                             << "t " << true;
        QTest::newRow("missing line 8 is off") << QByteArray("\"a\"\r\n" + six + "\"t\"\r\n") << "a"
                                               << "t" << false;
        // Lines that are missing read as empty values, and the display is off.
        QTest::newRow("fewer than eight lines") << QByteArray("\"a\"\r\n") << "a"
                                                << "" << false;
        QTest::newRow("short lines are empty values") << QByteArray("\"\r\n" + six + "x\r\n\"yes\"\r\n") << ""
                                                      << "" << true;
        // The first and last characters are dropped whether they are quotes or not, so "abc" gives
        // "b".
        QTest::newRow("unquoted line loses its ends") << QByteArray("abc\r\n") << "b"
                                                      << "" << false;
        QTest::newRow("lf endings") << QByteArray("\"a\"\n\"no\"\n\"no\"\n\"no\"\n\"no\"\n\"no\"\n\"t\"\n\"yes\"\n")
                                    << "a"
                                    << "t" << true;
        // The length is given because of the embedded NUL. Each byte becomes one character: 0xFF
        // reads as ÿ and the NUL is kept.
        QTest::newRow("binary bytes") << QByteArray("\"\x01\xFF\x00z\"\r\n", 8)
                                      << QStringLiteral("\u0001ÿ") + QChar(0) + u'z' << "" << false;
        QTest::newRow("empty file") << QByteArray() << ""
                                    << "" << false;
    }
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, boxip);
        QFETCH(QString, telnet);
        QFETCH(bool, callerDisplayOn);
        QTemporaryDir dir;
        // A value is returned for any file that exists, even an empty one.
        const auto values = ConfigFile::ReadConfigFile(writeRaw(dir, bytes));
        QVERIFY(values);
        QCOMPARE(values->boxip, boxip);
        QCOMPARE(values->telnet_path, telnet);
        QCOMPARE(values->callerDisplayAtStart(), callerDisplayOn);
    }

    void missingFileGivesNothing()
    {
        QTemporaryDir dir;
        // A missing file gives no value at all rather than empty fields.
        QVERIFY(!ConfigFile::ReadConfigFile(dir.filePath(QStringLiteral("config.ini"))));
    }

    void failedWriteIsReported()
    {
        QTemporaryDir dir;
        // A directory with the file's name makes opening the file for writing fail.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("config.ini")));
        QVERIFY(!ConfigFile::WriteConfigFile(dir.filePath(QStringLiteral("config.ini")), ConfigValues{}, false));
    }
};

QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_config_file.moc"
