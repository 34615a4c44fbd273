// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/handling/caller_settings_file.h"
#include "core/files/cut_text.h"
#include "core/files/windows1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

#include <csignal>
#include <sys/resource.h>

// Registers Country with Qt's meta-type system so that country_data can use it as a QTest data
// column type.
Q_DECLARE_METATYPE(CallerSettings::Country)

namespace {

// A normalised file as the program writes it.
QStringList sampleLines()
{
    QStringList lines{"192.168.0.10", "box2.local", "1", "d", "p", "0", "1", "1", "1", "1"};
    for (int k = 0; k < 10; ++k)
        lines << " ";
    for (int k = 0; k < 20; ++k)
        lines << (k % 2 == 0 ? "1" : "0");
    return lines;
}

// Encodes each line to the Windows-1252 code page and ends every line with CR LF, the last one
// included, so the result can be compared byte for byte with what WriteCallerSettings produces.
QByteArray joined(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += Windows1252::encode(line) + "\r\n";
    return bytes;
}

// Puts the bytes on disk unchanged, without going through WriteCallerSettings, so tests can plant
// malformed or oversized content. Returns false if the open fails or fewer bytes were written than
// given.
bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each test writes rufmon.ini into the temporary directory, mostly by editing sampleLines. It then
// reads the file through ReadCallerSettings, or writes it through WriteCallerSettings, and
// compares settings fields or raw bytes.
class TestCallerSettingsFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Full path of rufmon.ini inside m_dir; init sets it before every test.
    QString m_path;

    // Reads the sample file with one line replaced, so a test looks at how that single line is
    // parsed; number is the 1-based file line from 1 to 40. "box1" is passed as the program's own
    // box address. A failed write returns default settings without reading the file.
    CallerSettings readWithLine(int number, const QString &content)
    {
        QStringList lines = sampleLines();
        // Converts the 1-based file line number into a list index.
        lines[number - 1] = content;
        if (!writeRaw(m_path, joined(lines)))
            return {};
        // value_or turns an empty optional into default settings so that data-driven tests can
        // compare fields directly.
        return CallerSettingsFile::ReadCallerSettings(m_path, "box1").value_or(CallerSettings());
    }

private slots:
    // Qt Test calls init before each test function, so every test starts with a valid directory
    // and no file left behind by an earlier test.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath("rufmon.ini");
        // m_dir lives as long as the test object, so without this removal a file from an earlier
        // test would still be there; missingFileIsNothing relies on its absence.
        QFile::remove(m_path);
    }

    void readsTheSampleFile()
    {
        QStringList lines = sampleLines();
        lines[10] = "12345 Büro Nord";
        lines[19] = "999";
        QVERIFY(writeRaw(m_path, joined(lines)));

        const std::optional<CallerSettings> read = CallerSettingsFile::ReadCallerSettings(m_path, "10.0.0.1");
        QVERIFY(read);
        const CallerSettings &s = *read;
        QCOMPARE(s.dboxip, "10.0.0.1"); // the program settings' address, not line 1
        QCOMPARE(s.dboxip2, "box2.local");
        QCOMPARE(s.msgstyle, "1");
        QCOMPARE(s.country, CallerSettings::Country::Deutschland);
        QVERIFY(!s.messageSelected);
        QCOMPARE(s.prgpop, 0);
        QCOMPARE(s.showmsg2box, 1);
        QCOMPARE(s.showunknown, 1);
        QCOMPARE(s.showdate, 1);
        QCOMPARE(s.showtime, 1);
        QCOMPARE(s.msnRows[0].msn, "12345");
        QCOMPARE(s.msnRows[0].label, "Büro Nord");
        QCOMPARE(s.msnRows[9].msn, "999");
        QCOMPARE(s.msnRows[9].label, "");
        for (int k = 0; k < 10; ++k) {
            QCOMPARE(s.msnRows[k].toBox1, 1);
            QCOMPARE(s.msnRows[k].toBox2, 0);
        }
    }

    // With no file at the path, the reader returns an empty optional, not default settings.
    void missingFileIsNothing() { QVERIFY(!CallerSettingsFile::ReadCallerSettings(m_path, "box1")); }

    void box2AddressIsCut_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("dboxip2");
        using CallerSettingsFile::TextLimit;
        // A value of exactly TextLimit characters is kept unchanged.
        QTest::newRow("at the limit kept") << QString(TextLimit, u'b') << QString(TextLimit, u'b');
        // A longer value is cut to TextLimit - 1 characters followed by the ellipsis, so the
        // result is again exactly TextLimit long.
        QTest::newRow("megabyte cut") << QString(1024 * 1024, u'b') << QString(TextLimit - 1, u'b') + CutText::Ellipsis;
    }
    void box2AddressIsCut()
    {
        QFETCH(QString, line);
        QTEST(readWithLine(2, line).dboxip2, "dboxip2");
    }

    // What was cut is saved as shown, "…" as the code page's 0x85, and reads
    // the same again.
    void cutValuesReadTheSameAfterASave()
    {
        QStringList lines = sampleLines();
        lines[1] = QString(1024 * 1024, u'b');
        lines[10] = QString(1024, u'4') + " " + QString(1024 * 1024, u'ä');
        QVERIFY(writeRaw(m_path, joined(lines)));
        const CallerSettings read = CallerSettingsFile::ReadCallerSettings(m_path, "box1").value();
        // Each cut value ends in the ellipsis and has exactly its limit's length.
        QCOMPARE(read.msnRows[0].msn.size(), CallerSettingsFile::NumberLimit);
        QCOMPARE(read.msnRows[0].label.size(), CallerSettingsFile::TextLimit);

        QVERIFY(CallerSettingsFile::WriteCallerSettings(m_path, read));
        const QByteArray saved = readRaw(m_path);
        // One 0x85 for each of the three cut values: the second box address, the MSN and the
        // label.
        QCOMPARE(saved.count('\x85'), 3);
        // Only the cut values were written back, not the megabyte-long originals.
        QVERIFY(saved.size() < 1024);
        // Reading the saved file gives equal settings, so values already at their limits are not
        // cut a second time.
        QCOMPARE(CallerSettingsFile::ReadCallerSettings(m_path, "box1").value(), read);
    }

    void line2IsTakenWhole() { QCOMPARE(readWithLine(2, " 10.0.0.2 , \"x\"").dboxip2, " 10.0.0.2 , \"x\""); }

    void msgstyle_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("msgstyle");
        QTest::newRow("0") << "0"
                           << "0";
        QTest::newRow("1 between blanks") << "  1  "
                                          << "1";
        QTest::newRow("10 between blanks") << "  10 "
                                           << "1";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("letter") << "x7"
                                << "x";
        // Skipping leading blanks is not bounded by TextLimit: the 1 after TextLimit + 1 blanks is
        // still found.
        QTest::newRow("after more blanks than any text may hold")
            << QString(CallerSettingsFile::TextLimit + 1, u' ') + "1"
            << "1";
    }
    void msgstyle()
    {
        QFETCH(QString, line);
        QFETCH(QString, msgstyle);
        QCOMPARE(readWithLine(3, line).msgstyle, msgstyle);
    }

    // Only the first character counts, and case matters: 'o' gives Oesterreich and 'a' gives
    // Andere. Anything else, including upper case, an umlaut, a leading blank or an empty line,
    // falls back to Deutschland.
    void country_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<CallerSettings::Country>("country");
        QTest::newRow("d") << "d" << CallerSettings::Country::Deutschland;
        QTest::newRow("o") << "o" << CallerSettings::Country::Oesterreich;
        QTest::newRow("a") << "a" << CallerSettings::Country::Andere;
        QTest::newRow("word beginning with o") << "oesterreich" << CallerSettings::Country::Oesterreich;
        QTest::newRow("word beginning with a") << "andere" << CallerSettings::Country::Andere;
        QTest::newRow("upper-case O") << "O" << CallerSettings::Country::Deutschland;
        QTest::newRow("upper-case A") << "A" << CallerSettings::Country::Deutschland;
        QTest::newRow("umlaut") << "Österreich" << CallerSettings::Country::Deutschland;
        QTest::newRow("leading blank") << " o" << CallerSettings::Country::Deutschland;
        QTest::newRow("empty") << "" << CallerSettings::Country::Deutschland;
    }
    void country()
    {
        QFETCH(QString, line);
        QFETCH(CallerSettings::Country, country);
        QCOMPARE(readWithLine(4, line).country, country);
    }

    // Only a lowercase 'm' as the first character selects the message option; "M" and an empty
    // line both read as false.
    void messageOption_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("messageSelected");
        QTest::newRow("m") << "m" << true;
        QTest::newRow("word beginning with m") << "messagebox" << true;
        QTest::newRow("p") << "p" << false;
        QTest::newRow("upper-case M") << "M" << false;
        QTest::newRow("empty") << "" << false;
    }
    void messageOption()
    {
        QFETCH(QString, line);
        QFETCH(bool, messageSelected);
        QCOMPARE(readWithLine(5, line).messageSelected, messageSelected);
    }

    // Lines 6 to 10 take the first character alone; lines 21 to 40 the whole
    // line as an integer. Check boxes hold 0 or 1, so 1 or more ticks.
    void checkBoxValues_data()
    {
        // Examples of the two rules: "01" gives 0 from its first character but 1 as a whole-line
        // integer. "1x" gives 1 from its first character but 0 as a whole line, since it is no
        // integer. "-1" gives 0 both ways.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("fromFirstCharacter");
        QTest::addColumn<int>("fromWholeLine");
        QTest::newRow("1") << "1" << 1 << 1;
        QTest::newRow("0") << "0" << 0 << 0;
        QTest::newRow("2") << "2" << 1 << 1;
        QTest::newRow("9") << "9" << 1 << 1;
        QTest::newRow("10") << "10" << 1 << 1;
        QTest::newRow("01") << "01" << 0 << 1;
        QTest::newRow("blank before 1") << " 1" << 0 << 1;
        QTest::newRow("1 between blanks") << "  1  " << 0 << 1;
        QTest::newRow("1 and a letter") << "1x" << 1 << 0;
        QTest::newRow("letter") << "x" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("minus one") << "-1" << 0 << 0;
        QTest::newRow("fraction") << "1.5" << 1 << 0;
        QTest::newRow("two numbers") << "1 1" << 1 << 0;
        // Trimming blanks before the whole-line integer is parsed is not bounded by NumberLimit,
        // even though the line is longer than a number may be.
        QTest::newRow("1 between more blanks than a number may hold")
            << QString(CallerSettingsFile::NumberLimit, u' ') + "1" + QString(CallerSettingsFile::NumberLimit, u' ')
            << 0 << 1;
        // A digit string longer than NumberLimit reads as 0 even though its value is 1, so the
        // length limit applies before the value is taken.
        QTest::newRow("number longer than a number may be")
            << QString(CallerSettingsFile::NumberLimit, u'0') + "1" << 0 << 0;
    }
    void checkBoxValues()
    {
        QFETCH(QString, line);
        QFETCH(int, fromFirstCharacter);
        QFETCH(int, fromWholeLine);

        // The same text goes into all five flag lines and all twenty target lines, so one read
        // checks both rules at once.
        QStringList lines = sampleLines();
        for (int number = 6; number <= 10; ++number)
            lines[number - 1] = line;
        for (int number = 21; number <= 40; ++number)
            lines[number - 1] = line;
        QVERIFY(writeRaw(m_path, joined(lines)));
        const CallerSettings s = CallerSettingsFile::ReadCallerSettings(m_path, "box1").value();

        for (int value : {s.prgpop, s.showmsg2box, s.showunknown, s.showdate, s.showtime})
            QCOMPARE(value, fromFirstCharacter);
        for (const auto &row : s.msnRows) {
            QCOMPARE(row.toBox1, fromWholeLine);
            QCOMPARE(row.toBox2, fromWholeLine);
        }
    }

    // Sets exactly one line to 1 at a time and checks that only its own field becomes 1. A swapped
    // line-to-field mapping fails and is named by the QVERIFY2 message.
    void checkBoxLinesInOrder()
    {
        const QStringList flags{"prgpop", "showmsg2box", "showunknown", "showdate", "showtime"};
        for (int number = 6; number <= 10; ++number) {
            QStringList lines = sampleLines();
            for (int other = 6; other <= 10; ++other)
                lines[other - 1] = other == number ? "1" : "0";
            QVERIFY(writeRaw(m_path, joined(lines)));
            const CallerSettings s = CallerSettingsFile::ReadCallerSettings(m_path, "b").value();
            const std::array<int, 5> got{s.prgpop, s.showmsg2box, s.showunknown, s.showdate, s.showtime};
            for (int i = 0; i < 5; ++i)
                QVERIFY2(got[i] == (i == number - 6 ? 1 : 0), qPrintable(flags[i]));
        }

        for (int number = 21; number <= 40; ++number) {
            QStringList lines = sampleLines();
            for (int other = 21; other <= 40; ++other)
                lines[other - 1] = other == number ? "1" : "0";
            QVERIFY(writeRaw(m_path, joined(lines)));
            const CallerSettings s = CallerSettingsFile::ReadCallerSettings(m_path, "b").value();
            for (int k = 0; k < 10; ++k) {
                for (int i = 0; i < 2; ++i)
                    QCOMPARE(s.msnRows[k].toBox(i + 1), 21 + 2 * k + i == number ? 1 : 0);
            }
        }
    }

    // A row splits at its first blank: before it is the MSN, after it the whole rest, trailing
    // blanks included, is the label. For example, "  x" gives an empty MSN and the label " x"; a
    // tab does not split, so "1\tFax" is all MSN.
    void msnRows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("msn");
        QTest::addColumn<QString>("label");
        QTest::newRow("one blank") << " "
                                   << ""
                                   << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("digits only") << "12345"
                                     << "12345"
                                     << "";
        QTest::newRow("label with inner blank") << "12345 Büro Nord"
                                                << "12345"
                                                << "Büro Nord";
        QTest::newRow("trailing blank") << "12345 "
                                        << "12345"
                                        << "";
        QTest::newRow("leading blanks") << "  x"
                                        << ""
                                        << " x";
        QTest::newRow("label with trailing blank") << "1 Fax "
                                                   << "1"
                                                   << "Fax ";
        QTest::newRow("tab is no blank") << "1\tFax"
                                         << "1\tFax"
                                         << "";

        using CallerSettingsFile::NumberLimit;
        using CallerSettingsFile::TextLimit;
        const QString ellipsis = QString(CutText::Ellipsis);
        QTest::newRow("megabyte label cut")
            << "1 " + QString(1024 * 1024, u'L') << "1" << QString(TextLimit - 1, u'L') + ellipsis;
        QTest::newRow("label at the limit kept") << "1 " + QString(TextLimit, u'L') << "1" << QString(TextLimit, u'L');
        QTest::newRow("label one over the limit cut")
            << "1 " + QString(TextLimit + 1, u'ü') << "1" << QString(TextLimit - 1, u'ü') + ellipsis;
        QTest::newRow("MSN at the limit kept")
            << QString(NumberLimit, u'4') + " Fax" << QString(NumberLimit, u'4') << "Fax";
        // The MSN and the label are cut separately: an over-long MSN leaves the label whole.
        QTest::newRow("MSN over the limit cut, label kept")
            << QString(NumberLimit + 1, u'4') + " Fax" << QString(NumberLimit - 1, u'4') + ellipsis << "Fax";
        // With no blank, the whole line is the MSN and is therefore cut at NumberLimit, not
        // TextLimit.
        QTest::newRow("megabyte without a blank cut as an MSN")
            << QString(1024 * 1024, u'4') << QString(NumberLimit - 1, u'4') + ellipsis << "";
    }
    void msnRows()
    {
        QFETCH(QString, line);
        QFETCH(QString, msn);
        QFETCH(QString, label);
        for (int k = 1; k <= 10; ++k) {
            const CallerSettings s = readWithLine(10 + k, line);
            QCOMPARE(s.msnRows[k - 1].msn, msn);
            QCOMPARE(s.msnRows[k - 1].label, label);
            QCOMPARE(s.msnRows[k % 10].msn, "");
        }
    }

    // A file with fewer than 40 lines still reads, and every absent line acts like an empty one.
    void shortFileReadsMissingLinesAsEmpty_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QString>("dboxip2");
        QTest::addColumn<QString>("msgstyle");
        QTest::addColumn<int>("prgpop");
        QTest::addColumn<int>("showtime");
        QTest::addColumn<QStringList>("msns");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("toBox1");
        QTest::addColumn<QList<int>>("toBox2");

        const QStringList none(10, QString());
        const QStringList msns = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        const QStringList labels(10, "L");
        const QList<int> off(10, 0);
        const QList<int> on(10, 1);
        // Even a zero-byte file gives settings rather than an empty optional, with dboxip taken
        // from the argument.
        QTest::newRow("empty file") << 0 << ""
                                    << "" << 0 << 0 << none << none << off << off;
        QTest::newRow("box addresses only") << 2 << "box2.local"
                                            << "" << 0 << 0 << none << none << off << off;
        // All header and row lines are present but every target line is missing, so each row is
        // off for both boxes.
        QTest::newRow("without report targets") << 20 << "box2.local"
                                                << "1" << 1 << 1 << msns << labels << off << off;
        QTest::newRow("39 lines") << 39 << "box2.local"
                                  << "1" << 1 << 1 << msns << labels << on << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    }
    void shortFileReadsMissingLinesAsEmpty()
    {
        QFETCH(int, lineCount);
        QFETCH(QString, dboxip2);
        QFETCH(QString, msgstyle);
        QFETCH(int, prgpop);
        QFETCH(int, showtime);
        QFETCH(QStringList, msns);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, toBox1);
        QFETCH(QList<int>, toBox2);
        QStringList lines = sampleLines();
        for (int number = 6; number <= 10; ++number)
            lines[number - 1] = "1";
        // Row k gets MSN k and label "L".
        for (int k = 0; k < 10; ++k)
            lines[10 + k] = QString::number(k) + " L";
        for (int number = 21; number <= 40; ++number)
            lines[number - 1] = "1";
        // first(lineCount) keeps only the first lineCount lines of the full file.
        QVERIFY(writeRaw(m_path, joined(lines.first(lineCount))));

        const std::optional<CallerSettings> read = CallerSettingsFile::ReadCallerSettings(m_path, "box1");
        QVERIFY(read);
        QCOMPARE(read->dboxip, "box1");
        QCOMPARE(read->dboxip2, dboxip2);
        QCOMPARE(read->msgstyle, msgstyle);
        QCOMPARE(read->prgpop, prgpop);
        QCOMPARE(read->showtime, showtime);
        for (int k = 0; k < 10; ++k) {
            QCOMPARE(read->msnRows[k].msn, msns[k]);
            QCOMPARE(read->msnRows[k].label, labels[k]);
            QCOMPARE(read->msnRows[k].toBox1, toBox1[k]);
            QCOMPARE(read->msnRows[k].toBox2, toBox2[k]);
        }
    }

    // Lines after 40 are read past and dropped: the saved bytes equal the sample exactly, with no
    // "extra" line.
    void linesAfter40AreIgnored()
    {
        QStringList lines = sampleLines();
        lines << "extra"
              << "1";
        QVERIFY(writeRaw(m_path, joined(lines)));
        const CallerSettings s = CallerSettingsFile::ReadCallerSettings(m_path, "192.168.0.10").value();
        QVERIFY(CallerSettingsFile::WriteCallerSettings(m_path, s));
        QCOMPARE(readRaw(m_path), QByteArray("192.168.0.10\r\nbox2.local\r\n1\r\nd\r\np\r\n0\r\n1\r\n1\r\n1\r\n1\r\n"
                                             " \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n"
                                             "1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n"
                                             "1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n"));
    }

    // The expected bytes show the written form. An empty second address is an empty line; the
    // country and the option are single letters; flags are 0 or 1. A row with only an MSN is the
    // MSN followed by a blank, an empty row is one blank, and targets go in row order, toBox1
    // before toBox2.
    void writesFortyLines()
    {
        CallerSettings s;
        s.dboxip = "10.0.0.1";
        s.dboxip2 = "";
        s.msgstyle = "0";
        s.country = CallerSettings::Country::Oesterreich;
        s.messageSelected = true;
        s.prgpop = 1;
        s.showdate = 1;
        s.msnRows[0].msn = "4711";
        s.msnRows[0].label = "Büro";
        s.msnRows[9].msn = "0815";
        s.msnRows[0].toBox1 = 1;
        s.msnRows[0].toBox2 = 1;
        s.msnRows[9].toBox1 = 0;
        s.msnRows[9].toBox2 = 1;
        QVERIFY(CallerSettingsFile::WriteCallerSettings(m_path, s));
        QCOMPARE(readRaw(m_path), QByteArray("10.0.0.1\r\n\r\n0\r\no\r\nm\r\n1\r\n0\r\n0\r\n1\r\n0\r\n"
                                             "4711 B\xFCro\r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n0815 \r\n"
                                             "1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
                                             "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n"));

        // Andere and an unselected option write 'a' and 'p'.
        s.country = CallerSettings::Country::Andere;
        s.messageSelected = false;
        QVERIFY(CallerSettingsFile::WriteCallerSettings(m_path, s));
        QVERIFY(readRaw(m_path).startsWith("10.0.0.1\r\n\r\n0\r\na\r\np\r\n"));
    }

    // A file already in written form goes through read and write unchanged, byte for byte,
    // including those code-page bytes and the blank after a bare MSN.
    void loadThenSaveIsByteExactForANormalisedFile()
    {
        // The file's code page holds "€", "„" and "“" as 0x80, 0x84 and 0x93.
        const QByteArray bytes = QByteArray(
            "box1\r\nbox2.local\r\n1\r\no\r\nm\r\n0\r\n1\r\n1\r\n1\r\n1\r\n"
            "0301234 B\xFCro Nord\r\n0301235 Fax \x80 \x84x\x93\r\n0301236 \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n"
            "1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n"
            "1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n");
        QVERIFY(writeRaw(m_path, bytes));
        QVERIFY(CallerSettingsFile::WriteCallerSettings(
            m_path, CallerSettingsFile::ReadCallerSettings(m_path, "box1").value()));
        QCOMPARE(readRaw(m_path), bytes);
    }

    void loadThenSaveNormalises()
    {
        QStringList lines = sampleLines();
        lines[0] = "old.box";
        lines[2] = "  10  ";
        lines[3] = "oesterreich";
        lines[4] = "messagebox";
        lines[5] = "1 (an)";
        lines[6] = "x";
        lines[10] = "12345";
        lines[20] = " 1 ";
        lines[21] = "7";
        QVERIFY(writeRaw(m_path, joined(lines)));
        QVERIFY(CallerSettingsFile::WriteCallerSettings(
            m_path, CallerSettingsFile::ReadCallerSettings(m_path, "new.box").value()));

        QCOMPARE(readRaw(m_path), QByteArray("new.box\r\nbox2.local\r\n1\r\no\r\nm\r\n1\r\n0\r\n1\r\n1\r\n1\r\n"
                                             "12345 \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n"
                                             "1\r\n1\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n"
                                             "1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n"));
    }

    void failedWriteKeepsTheOldFile()
    {
        const QByteArray old = joined(sampleLines());
        QVERIFY(writeRaw(m_path, old));
        CallerSettings s = CallerSettingsFile::ReadCallerSettings(m_path, "box1").value();
        // Makes the new content differ from the old, so a surviving old file can be told apart
        // from the new one.
        s.msnRows[0].msn = "12345";
        bool written = true;
        {
            // The braces bound this object's lifetime to the single write call inside them.
            const FileSizeLimit limit(16);
            QVERIFY(limit.isSet());
            written = CallerSettingsFile::WriteCallerSettings(m_path, s);
        }
        QVERIFY(!written);
        QCOMPARE(readRaw(m_path), old);
        // Only rufmon.ini remains, so the failed write left no second file in the directory.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"rufmon.ini"});

        // Writing into a directory that does not exist also returns false.
        QVERIFY(!CallerSettingsFile::WriteCallerSettings(m_dir.filePath("missing/rufmon.ini"), s));
    }
};

// Generates a main that runs every private slot of the test class without a GUI application.
QTEST_GUILESS_MAIN(TestCallerSettingsFile)
#include "tst_caller_settings_file.moc"
