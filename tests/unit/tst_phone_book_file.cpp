// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/calllist/column_widths_file.h"
#include "core/callerid/naming/phone_book_file.h"
#include "core/callerid/naming/phone_book_index.h"
#include "core/files/cut_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

#include <csignal>
#include <sys/resource.h>

using Widths = std::array<int, 5>;
// Registered so that QTest data columns and QFETCH can carry the five column widths as one value.
Q_DECLARE_METATYPE(Widths)

namespace {

// Puts the exact bytes on disk without going through the code under test, so rows can hold
// Windows-1252 bytes, any line ends and unterminated last lines. WriteOnly truncates an existing
// file. The result is false if the file cannot be opened or the write comes up short.
bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Far above both the name and the number limit, so a row with this length shows that a whole line
// is never taken as it stands.
constexpr qsizetype TenMegabytes = 10 * 1024 * 1024;

// What a text of length characters, all c, reads as once cut to limit.
QString cutTo(qsizetype limit, qsizetype length, QChar c = u'A')
{
    // For limit 5 and length 8 this gives four 'A' followed by CutText::Ellipsis. For length 5 it
    // gives five 'A', unchanged, so a text exactly at the limit is never cut.
    return length <= limit ? QString(length, c) : QString(limit - 1, c) + CutText::Ellipsis;
}

// The index answers at once from the file while its tables are built, then
// from the tables: both must give name.
void compareBoth(PhoneBookIndex &index, const QString &callernr, const QString &name)
{
    // The first call comes before waitForBuild on purpose, so it may be answered from the file.
    // Swapping the two lookups would test the tables twice.
    QCOMPARE(index.lookupName(callernr), name);
    QVERIFY(index.waitForBuild());
    QCOMPARE(index.lookupName(callernr), name);
}

} // namespace

// Each private slot is one test function. m_dir lives as long as the test object, so all functions
// share one temporary directory, and init clears the phone book between them.
class TestPhoneBookFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private slots:
    // QTest calls init before every test function and every data row. Removing the file means each
    // case starts with no phone book, which lookupWithoutAFile, loadCreatesAMissingFile and
    // indexFollowsTheProgramsSaves rely on.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // This is the only name that failedSaveKeepsTheOldFile expects to find in the directory
        // after a failed save.
        m_path = m_dir.filePath("rufmon-nrl.txt");
        QFile::remove(m_path);
    }

    void lookup_data()
    {
        // A row holds the raw file bytes, the caller number looked up and the expected name. An
        // empty name means no entry answered.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("callernr");
        QTest::addColumn<QString>("name");

        QTest::newRow("exact") << QByteArray("0891234 Anna\r\n") << "0891234"
                               << "Anna";
        QTest::newRow("exact needs the whole number") << QByteArray("0891234 Anna\r\n") << "089123"
                                                      << "";
        QTest::newRow("exact is no prefix") << QByteArray("089123 Anna\r\n") << "0891234"
                                            << "";
        // An exact entry beats a prefix whichever comes first; here and in the next row \xFC is ü
        // in Windows-1252.
        QTest::newRow("exact below prefix wins") << QByteArray("089* M\xFCnchen\r\n0891234 Anna\r\n") << "0891234"
                                                 << "Anna";
        QTest::newRow("exact above prefix wins") << QByteArray("0891234 Anna\r\n089* M\xFCnchen\r\n") << "0891234"
                                                 << "Anna";
        QTest::newRow("prefix only") << QByteArray("089* M\xFCnchen\r\n0891234 Anna\r\n") << "0897"
                                     << "München";
        // Among prefixes the later matching line wins, not the longer one. In the swapped row the
        // shorter 089* comes last and answers for 08912.
        QTest::newRow("last prefix wins") << QByteArray("089* M\xFCnchen\r\n0891* Sendling\r\n") << "08912"
                                          << "Sendling";
        QTest::newRow("last prefix wins, swapped") << QByteArray("0891* Sendling\r\n089* M\xFCnchen\r\n") << "08912"
                                                   << "München";
        QTest::newRow("prefix longer than the number") << QByteArray("08912* X\r\n") << "089"
                                                       << "";
        QTest::newRow("prefix matching the whole number") << QByteArray("089* X\r\n") << "089"
                                                          << "X";
        // A star counts only at the end of the number, so 08*9 is an exact number that no digit
        // string equals.
        QTest::newRow("star inside the number is no prefix") << QByteArray("08*9 X\r\n") << "0819"
                                                             << "";
        // A bare star is an empty prefix: these four rows show it answers any caller, including
        // non-digits and the empty string.
        QTest::newRow("star alone, digits") << QByteArray("* Alle\r\n") << "0891234"
                                            << "Alle";
        QTest::newRow("star alone, ???") << QByteArray("* Alle\r\n") << "???"
                                         << "Alle";
        QTest::newRow("star alone, national marker") << QByteArray("* Alle\r\n") << "0ISDN Hidden"
                                                     << "Alle";
        QTest::newRow("star alone, empty number") << QByteArray("* Alle\r\n") << ""
                                                  << "Alle";
        // Unlike prefixes, the first of two exact entries wins.
        QTest::newRow("first of two exact entries") << QByteArray("0891234 Anna\r\n0891234 Bernd\r\n") << "0891234"
                                                    << "Anna";
        QTest::newRow("name with inner blanks") << QByteArray("0891234 Anna Maria Schmidt\r\n") << "0891234"
                                                << "Anna Maria Schmidt";
        // The name is everything after the first blank, inner and trailing blanks included.
        QTest::newRow("name keeps its trailing blank") << QByteArray("0891234 Anna \r\n") << "0891234"
                                                       << "Anna ";
        QTest::newRow("name with a star") << QByteArray("0891234 *Stern*\r\n") << "0891234"
                                          << "*Stern*";
        // A matching exact entry with an empty name still stops the search, so the later Anna is
        // never reached.
        QTest::newRow("empty name ends the search") << QByteArray("0891234 \r\n0891234 Anna\r\n") << "0891234"
                                                    << "";
        QTest::newRow("empty lines passed over") << QByteArray("\r\n\r\n0891234 Anna\r\n\r\n") << "0891234"
                                                 << "Anna";
        QTest::newRow("line without blank passed over") << QByteArray("0891234\r\n0891234 Anna\r\n") << "0891234"
                                                        << "Anna";
        QTest::newRow("line without blank gives nothing") << QByteArray("0891234\r\n") << "0891234"
                                                          << "";
        // A leading blank gives the line an empty number. Because an empty caller matches no exact
        // entry, such a line never answers, and the search goes on past it.
        QTest::newRow("leading blank holds no number") << QByteArray(" Anna\r\n") << ""
                                                       << "";
        QTest::newRow("leading blank before a number") << QByteArray(" 0891234 Anna\r\n") << "0891234"
                                                       << "";
        QTest::newRow("leading blank passed over") << QByteArray(" Nobody\r\n0891234 Anna\r\n") << "0891234"
                                                   << "Anna";
        // Only the space separates number and name, so this whole line is a number with no blank.
        QTest::newRow("tab is no blank") << QByteArray("0891234\tAnna\r\n") << "0891234"
                                         << "";
        // CR LF, LF and CR alone all end a line, and a last line without an end is still read.
        QTest::newRow("last line without line end") << QByteArray("1 A\r\n0891234 Anna") << "0891234"
                                                    << "Anna";
        QTest::newRow("LF line ends") << QByteArray("1 A\n0891234 Anna\n") << "0891234"
                                      << "Anna";
        QTest::newRow("CR line ends") << QByteArray("1 A\r0891234 Anna\r") << "0891234"
                                      << "Anna";
        // \x80 is the euro sign in Windows-1252.
        QTest::newRow("euro sign") << QByteArray("0891234 \x80uro\r\n") << "0891234"
                                   << "€uro";
        QTest::newRow("comparison is exact") << QByteArray("abc X\r\n") << "ABC"
                                             << "";
        // An empty caller matches only prefix entries, such as the bare star above, never an exact
        // one.
        QTest::newRow("empty caller, exact entries only") << QByteArray("0891234 Anna\r\n") << ""
                                                          << "";

        // Names are cut to their limit, numbers beyond theirs match no caller.
        using PhoneBookFile::NameLimit;
        using PhoneBookFile::NumberLimit;
        // One digit over the number limit.
        const QByteArray longNumber(NumberLimit + 1, '1');
        // The second entry for the same number shows the first one still answers even though its
        // name had to be cut.
        QTest::newRow("10 MB name cut") << "0891234 " + QByteArray(TenMegabytes, 'A') + "\r\n0891234 B\r\n"
                                        << "0891234" << cutTo(NameLimit, TenMegabytes);
        QTest::newRow("10 MB name of a prefix entry cut") << "089* " + QByteArray(TenMegabytes, 'A') + "\r\n"
                                                          << "0891234" << cutTo(NameLimit, TenMegabytes);
        QTest::newRow("name at the limit kept") << "0891234 " + QByteArray(NameLimit, 'A') + "\r\n"
                                                << "0891234" << QString(NameLimit, u'A');
        QTest::newRow("name one over the limit cut") << "0891234 " + QByteArray(NameLimit + 1, 'A') + "\r\n"
                                                     << "0891234" << cutTo(NameLimit, NameLimit + 1);
        // The cut counts decoded characters: each \x80 byte becomes one euro sign before the limit
        // applies.
        QTest::newRow("long name decoded as Windows-1252") << "0891234 " + QByteArray(NameLimit + 1, '\x80') + "\r\n"
                                                           << "0891234" << cutTo(NameLimit, NameLimit + 1, u'€');
        QTest::newRow("number at the limit matches") << QByteArray(NumberLimit, '1') + " Lang\r\n"
                                                     << QString(NumberLimit, u'1') << "Lang";
        // A number over the limit equals no caller, even the identical string. The next row shows
        // such a line does not end the search, so the later 1* still answers.
        QTest::newRow("number over the limit matches no caller") << longNumber + " Lang\r\n"
                                                                 << QString::fromLatin1(longNumber) << "";
        QTest::newRow("number over the limit does not end the search") << longNumber + " Lang\r\n1* Prefix\r\n"
                                                                       << QString::fromLatin1(longNumber) << "Prefix";
        // A prefix of NumberLimit digits plus its star answers no caller, even one that starts
        // with those digits.
        QTest::newRow("prefix over the limit matches no caller") << QByteArray(NumberLimit, '1') + "* Lang\r\n"
                                                                 << QString(NumberLimit + 5, u'1') << "";
        // The 10 MB number line is passed over and the prefix after it is still found for 111.
        QTest::newRow("10 MB number matches no caller") << QByteArray(TenMegabytes, '1') + " Lang\r\n1* Prefix\r\n"
                                                        << "111"
                                                        << "Prefix";
    }
    // Every row is checked twice, once by the scan, which reads the file on each call, and once by
    // a built index. This way the two ways of answering are held to the same rules.
    void lookup()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, callernr);
        QFETCH(QString, name);
        QVERIFY(writeRaw(m_path, file));
        QCOMPARE(PhoneBookFile::lookupName(m_path, callernr), name);
        PhoneBookIndex index(m_path);
        QVERIFY(index.waitForBuild());
        QCOMPARE(index.lookupName(callernr), name);
    }

    // Every number over a small alphabet against a book of exact and prefix
    // entries of all lengths in a mixed order, duplicates and empty names
    // included: the index answers as the scan does.
    void indexAnswersAsTheScan()
    {
        // Builds every string over the digits 0, 8 and 9 of length 0 to 4: 1 + 3 + 9 + 27 + 81 =
        // 121 numbers.
        const QByteArray digits = "089";
        QList<QByteArray> numbers{""};
        for (int length = 1; length <= 4; ++length) {
            // Each pass extends only the numbers one digit shorter, from a copy, so appending does
            // not disturb the loop.
            const QList<QByteArray> shorter = numbers;
            for (const QByteArray &number : shorter)
                if (number.size() == length - 1)
                    for (char digit : digits)
                        numbers.append(number + digit);
        }
        QByteArray book;
        // A fixed shuffle: entry i takes number (i * 37) mod n, every third a
        // prefix, every seventh without a name.
        for (int i = 0; i < 3 * numbers.size(); ++i) {
            // 37 shares no factor with 121, so each block of 121 indices visits every number once
            // and the 363 entries use each number three times. Those three indices are i, i+121
            // and i+242, which fall on three different remainders mod 3. So each number gets
            // exactly one prefix entry and two exact ones.
            const QByteArray &number = numbers.at((i * 37) % numbers.size());
            const bool prefix = i % 3 == 0;
            // An exact entry with an empty number would be a line starting with a blank. It is
            // skipped, so the empty number appears only as the bare star.
            if (number.isEmpty() && !prefix)
                continue;
            // Names carry their index, so a mismatch shows which line answered. Every seventh
            // entry has an empty name to test that an empty name stops the search.
            const QByteArray name = i % 7 == 0 ? QByteArray() : (prefix ? "P" : "E") + QByteArray::number(i);
            book += number + (prefix ? "* " : " ") + name + "\r\n";
        }
        QVERIFY(writeRaw(m_path, book));

        PhoneBookIndex index(m_path);
        QVERIFY(index.waitForBuild());
        int named = 0;
        // Three extra callers lie outside the book: one longer than any entry, one with digits
        // outside the alphabet, and one with a blank.
        for (const QByteArray &number : numbers + QList<QByteArray>{"08900", "99999", "0 8"}) {
            const QString callernr = QString::fromLatin1(number);
            // The scan is the reference answer the index must match.
            const QString expected = PhoneBookFile::lookupName(m_path, callernr);
            QCOMPARE(index.lookupName(callernr), expected);
            named += expected.isEmpty() ? 0 : 1;
        }
        // The check fails on a book where both sides answer empty almost everywhere, which would
        // make the comparison meaningless.
        QVERIFY(named > numbers.size() / 2);
    }

    void indexFollowsTheFile_data()
    {
        QTest::addColumn<QByteArray>("edited");
        QTest::addColumn<bool>("keepTime");

        // Hand edits: only the size or only the time stamp tells them apart.
        QTest::newRow("longer, same time stamp") << QByteArray("0891234 Anna Maria\r\n") << true;
        // Otto has as many letters as Anna, so the file keeps its 14 bytes and only the time stamp
        // differs.
        QTest::newRow("same size, new time stamp") << QByteArray("0891234 Otto\r\n") << false;
    }

    void indexFollowsTheFile()
    {
        QFETCH(QByteArray, edited);
        QFETCH(bool, keepTime);

        QVERIFY(writeRaw(m_path, "0891234 Anna\r\n"));
        PhoneBookIndex index(m_path);
        compareBoth(index, "0891234", "Anna");
        // Taken after the first write, so the edit can either restore this stamp or move it.
        const QDateTime before = QFileInfo(m_path).lastModified();

        QVERIFY(writeRaw(m_path, edited));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // keepTime puts back the old stamp so only the size changes. Otherwise the stamp moves
        // sixty seconds earlier, so the index must notice a stamp that went backwards.
        QVERIFY(file.setFileTime(keepTime ? before : before.addSecs(-60), QFileDevice::FileModificationTime));
        file.close();
        // sliced(8) drops "0891234 " and chopped(2) drops CR LF, giving the edited name, such as
        // Otto.
        const QString expected = QString::fromLatin1(edited.sliced(8).chopped(2));
        compareBoth(index, "0891234", expected);
    }

    // The editor's saves may follow each other within one tick of the file
    // system's clock, with the same size.
    void indexFollowsTheProgramsSaves()
    {
        // init removed the file, so the index starts on a book that does not exist and answers
        // empty.
        PhoneBookIndex index(m_path);
        compareBoth(index, "0891234", "");
        // All four names have four letters, so every save leaves the same size. The last save
        // returns to the first content.
        const QStringList names{"Anna", "Otto", "Egon", "Anna"};
        for (const QString &name : names) {
            QVERIFY(PhoneBookFile::SavePhoneBook(m_path, {"089* München", "0891234 " + name}));
            compareBoth(index, "0891234", name);
            compareBoth(index, "0897", "München");
        }
        // Saving an empty list must also empty what the index answers.
        QVERIFY(PhoneBookFile::SavePhoneBook(m_path, {}));
        compareBoth(index, "0891234", "");
    }

    // Four ways the book stops being readable while an index is watching it.
    void indexWithAFileThatGoes_data()
    {
        QTest::addColumn<QString>("how");

        QTest::newRow("removed") << "removed";
        QTest::newRow("emptied") << "emptied";
        QTest::newRow("a directory in its place") << "directory";
        QTest::newRow("no right to read") << "unreadable";
    }

    void indexWithAFileThatGoes()
    {
        QFETCH(QString, how);

        QVERIFY(writeRaw(m_path, "0891234 Anna\r\n089* M\xFCnchen\r\n"));
        PhoneBookIndex index(m_path);
        // The index is built on the first content before the file goes away.
        compareBoth(index, "0891234", "Anna");

        if (how == "removed") {
            QVERIFY(QFile::remove(m_path));
        } else if (how == "emptied") {
            QVERIFY(writeRaw(m_path, {}));
        } else if (how == "directory") {
            QVERIFY(QFile::remove(m_path));
            QVERIFY(QDir().mkpath(m_path));
        } else {
            // Only write rights are left for the owner. If the process can still open the file,
            // these rights cannot make it unreadable here and the row is skipped.
            QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
            if (QFile file(m_path); file.open(QIODevice::ReadOnly))
                QSKIP("these rights still read every file");
        }
        // The index must not keep answering from tables built on the old content.
        compareBoth(index, "0891234", "");
        compareBoth(index, "0897", "");

        // Restores a writable path. For a removed or emptied file the permission call has nothing
        // to restore, and its result is ignored.
        if (how == "directory")
            QVERIFY(QDir().rmdir(m_path));
        else
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(writeRaw(m_path, "0891234 Bernd\r\n"));
        compareBoth(index, "0891234", "Bernd");
        // The new content has no 089* prefix, so this checks the index dropped the old prefix too.
        compareBoth(index, "0897", "");
    }

    // Looking up does not create the file, unlike LoadPhoneBook. An empty file and a directory in
    // place of the file also answer empty.
    void lookupWithoutAFile()
    {
        QCOMPARE(PhoneBookFile::lookupName(m_path, "0891234"), "");
        QVERIFY(!QFileInfo::exists(m_path));
        QVERIFY(writeRaw(m_path, {}));
        QCOMPARE(PhoneBookFile::lookupName(m_path, ""), "");
        QVERIFY(QDir().mkpath(m_dir.filePath("dir")));
        QCOMPARE(PhoneBookFile::lookupName(m_dir.filePath("dir"), ""), "");
    }

    // Each call sees the latest save, so the scan keeps nothing between calls.
    void lookupReadsTheFileAtEveryCall()
    {
        QVERIFY(PhoneBookFile::SavePhoneBook(m_path, {"0891234 Anna"}));
        QCOMPARE(PhoneBookFile::lookupName(m_path, "0891234"), "Anna");
        QVERIFY(PhoneBookFile::SavePhoneBook(m_path, {"0891234 Bernd"}));
        QCOMPARE(PhoneBookFile::lookupName(m_path, "0891234"), "Bernd");
        QVERIFY(PhoneBookFile::SavePhoneBook(m_path, {}));
        QCOMPARE(PhoneBookFile::lookupName(m_path, "0891234"), "");
    }

    // There are 100000 exact entries of eleven digits, from 03011000000 up to 03011099999 (i =
    // 99999), followed by one prefix. Looking up 0301 itself equals no exact entry and reaches the
    // prefix on the last line.
    void lookupInALargePhoneBook()
    {
        QByteArray bytes;
        for (int i = 0; i < 100000; ++i)
            bytes += "0301" + QByteArray::number(1000000 + i) + " Name " + QByteArray::number(i) + "\r\n";
        bytes += "0301* Berlin\r\n";
        QVERIFY(writeRaw(m_path, bytes));
        QCOMPARE(PhoneBookFile::lookupName(m_path, "03011099999"), "Name 99999");
        QCOMPARE(PhoneBookFile::lookupName(m_path, "03011000000"), "Name 0");
        QCOMPARE(PhoneBookFile::lookupName(m_path, "0301"), "Berlin");
    }

    // A missing book loads as an empty list and leaves an empty file behind.
    void loadCreatesAMissingFile()
    {
        QCOMPARE(PhoneBookFile::LoadPhoneBook(m_path).value(), QStringList());
        const QFileInfo info(m_path);
        QVERIFY(info.isFile());
        QCOMPARE(info.size(), 0);
    }

    // Unlike lookup, loading keeps every line: empty lines, lines with a leading blank and lines
    // without a blank. Loading an empty file does not write to it.
    void loadReadsEveryLine()
    {
        QVERIFY(writeRaw(m_path, "0891234 Anna\r\n\r\n089* M\xFCnchen\r\n Blank\r\nohne\r\n"));
        QCOMPARE(PhoneBookFile::LoadPhoneBook(m_path).value(),
                 QStringList({"0891234 Anna", "", "089* München", " Blank", "ohne"}));
        QVERIFY(writeRaw(m_path, {}));
        QCOMPARE(PhoneBookFile::LoadPhoneBook(m_path).value(), QStringList());
        QCOMPARE(QFileInfo(m_path).size(), 0);
    }

    // The editor shows every line cut to the limits, and a line saved back as
    // shown reads the same: the "…" is one byte of the file's code page.
    void loadCutsLongLinesAndSavesThemReadable_data()
    {
        using PhoneBookFile::NameLimit;
        using PhoneBookFile::NumberLimit;
        // A row holds the raw line, the text the editor shows for it, a caller and the name that
        // caller should get.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("callernr");
        QTest::addColumn<QString>("name");

        QTest::newRow("10 MB name") << "0891234 " + QByteArray(TenMegabytes, 'A')
                                    << "0891234 " + cutTo(NameLimit, TenMegabytes) << "0891234"
                                    << cutTo(NameLimit, TenMegabytes);
        QTest::newRow("name at the limit")
            << "0891234 " + QByteArray(NameLimit, 'A') << "0891234 " + QString(NameLimit, u'A') << "0891234"
            << QString(NameLimit, u'A');
        // The cut name stays, but the empty number before it answers no caller.
        QTest::newRow("name after a blank")
            << " " + QByteArray(NameLimit + 1, 'A') << " " + cutTo(NameLimit, NameLimit + 1) << ""
            << "";
        // A line without a blank is all number, so the number limit cuts it. Caller 1 gets
        // nothing, since the line's number exceeds the limit.
        QTest::newRow("10 MB without a blank")
            << QByteArray(TenMegabytes, '1') << cutTo(NumberLimit, TenMegabytes, u'1') << "1"
            << "";
        // Number and name are cut separately, each to its own limit, with the blank kept between
        // them.
        QTest::newRow("long number and long name")
            << QByteArray(NumberLimit + 1, '1') + " " + QByteArray(NameLimit + 1, 'A')
            << cutTo(NumberLimit, NumberLimit + 1, u'1') + " " + cutTo(NameLimit, NameLimit + 1)
            << QString(NumberLimit + 1, u'1') << "";
    }
    void loadCutsLongLinesAndSavesThemReadable()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        QFETCH(QString, callernr);
        QFETCH(QString, name);

        // The line sits between two other entries to show the cut does not spill into its
        // neighbours.
        QVERIFY(writeRaw(m_path, "0891* Anna\r\n" + line +
                                     "\r\n089* M\xFC"
                                     "nchen\r\n"));
        const QStringList loaded = PhoneBookFile::LoadPhoneBook(m_path).value();
        QCOMPARE(loaded, QStringList({"0891* Anna", shown, "089* München"}));
        QCOMPARE(PhoneBookFile::lookupName(m_path, callernr), name);

        QVERIFY(PhoneBookFile::SavePhoneBook(m_path, loaded));
        // A cut line, saved back, ends in the single byte \x85 directly before the München line's
        // bytes.
        if (shown.endsWith(CutText::Ellipsis))
            QVERIFY(readRaw(m_path).contains("\x85\r\n089* M\xFC"
                                             "nchen\r\n"));
        // Reloading the saved lines gives the same list, so a second load cuts nothing further.
        QCOMPARE(PhoneBookFile::LoadPhoneBook(m_path).value(), loaded);
        PhoneBookIndex index(m_path);
        // A fresh index on the saved file answers as the scan did before saving.
        compareBoth(index, callernr, name);
    }

    void anUnreadablePhoneBookIsNoEmptyOne()
    {
        const QString directory = m_path + ".d";
        QVERIFY(QDir().mkpath(directory));
        // When the path cannot be read as a file, loading yields no value rather than an empty
        // list, so a caller can tell a failure from an empty book.
        QCOMPARE(PhoneBookFile::LoadPhoneBook(directory), std::nullopt);
    }

    void saveAndLoadAgain()
    {
        const QStringList items{"0891234 Anna Maria", "", "089* München", " ", "€ x"};
        // The old content is longer than the new one, so any leftover bytes after the save would
        // show in the comparison below.
        QVERIFY(writeRaw(m_path, "old content that is longer than the new one\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
        QVERIFY(PhoneBookFile::SavePhoneBook(m_path, items));
        // Every line, the last included, ends in CR LF. The euro sign is written as byte \x80 and
        // ü as \xFC.
        QCOMPARE(readRaw(m_path), QByteArray("0891234 Anna Maria\r\n\r\n089* M\xFCnchen\r\n \r\n\x80 x\r\n"));
        QCOMPARE(PhoneBookFile::LoadPhoneBook(m_path).value(), items);
    }

    void savingAnEmptyListLeavesAnEmptyFile()
    {
        QVERIFY(writeRaw(m_path, "0891234 Anna\r\n"));
        // An empty list still saves, leaving a file of zero bytes rather than removing it.
        QVERIFY(PhoneBookFile::SavePhoneBook(m_path, {}));
        QVERIFY(QFileInfo(m_path).isFile());
        QCOMPARE(QFileInfo(m_path).size(), 0);
    }

    void failedSaveKeepsTheOldFile()
    {
        const QByteArray old = "0891234 Anna\r\n";
        QVERIFY(writeRaw(m_path, old));
        bool saved = true;
        {
            // The save runs inside a scope holding a FileSizeLimit of 16 bytes, fewer than the
            // three lines need.
            const FileSizeLimit limit(16);
            QVERIFY(limit.isSet());
            saved = PhoneBookFile::SavePhoneBook(m_path, {"0891234 Anna", "0301234 Bernd", "089* München"});
        }
        // These checks run after the scope has ended.
        QVERIFY(!saved);
        QCOMPARE(readRaw(m_path), old);
        // Besides keeping the old bytes, a failed save leaves no other file in the directory.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"rufmon-nrl.txt"});
        // A save into a directory that does not exist also reports failure.
        QVERIFY(!PhoneBookFile::SavePhoneBook(m_dir.filePath("missing/rufmon-nrl.txt"), {"1 A"}));
    }

    void loadColumnWidths_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Widths>("widths");
        // These are the current widths passed in; every rejected or missing line keeps its
        // column's value from here.
        const Widths current{100, 200, 300, 400, 500};
        QTest::newRow("five numbers") << QByteArray("3000\r\n1500\r\n1140\r\n1065\r\n1515\r\n")
                                      << Widths{3000, 1500, 1140, 1065, 1515};
        // Blanks around a number are ignored.
        QTest::newRow("blanks around") << QByteArray(" 3000 \r\n  1\r\n2  \r\n0\r\n 5\r\n") << Widths{3000, 1, 2, 0, 5};
        // Lines are matched to columns by position: missing lines keep the current widths, and
        // lines past the fifth are ignored.
        QTest::newRow("fewer than five") << QByteArray("3000\r\n1500\r\n") << Widths{3000, 1500, 300, 400, 500};
        QTest::newRow("more than five") << QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n") << Widths{1, 2, 3, 4, 5};
        // Each line that is not a plain integer keeps its column, including 99999999999, which is
        // too big for an int.
        QTest::newRow("not integers keep the current width")
            << QByteArray("abc\r\n1.5\r\n\r\n12x\r\n99999999999\r\n") << current;
        QTest::newRow("negative keeps the current width") << QByteArray("-5\r\n7\r\n") << Widths{100, 7, 300, 400, 500};
        // These rows show 491506 is rejected and 491505 accepted, so 491505 is the largest width
        // kept.
        QTest::newRow("wider than any screen keeps the current width")
            << QByteArray("2147483647\r\n2147483641\r\n491506\r\n491505\r\n7\r\n") << Widths{100, 200, 300, 491505, 7};
        // A bad line costs only its own column; the lines after it still land in their own
        // columns.
        QTest::newRow("only the bad line kept") << QByteArray("1\r\nx\r\n3\r\n4\r\n5\r\n") << Widths{1, 200, 3, 4, 5};
        QTest::newRow("without line end") << QByteArray("3000") << Widths{3000, 200, 300, 400, 500};
        QTest::newRow("empty file") << QByteArray() << current;
    }
    void loadColumnWidths()
    {
        QFETCH(QByteArray, file);
        QFETCH(Widths, widths);
        const QString path = m_dir.filePath("rufmon-table.txt");
        QVERIFY(writeRaw(path, file));
        QCOMPARE(ColumnWidthsFile::LoadColumnWidths(path, {100, 200, 300, 400, 500}), widths);
    }

    void columnWidthsWithoutAFile()
    {
        const QString path = m_dir.filePath("absent.txt");
        // With no file, the widths passed in come back unchanged.
        QCOMPARE(ColumnWidthsFile::LoadColumnWidths(path, ColumnWidthsFile::DefaultWidths),
                 Widths({2355, 1500, 1140, 1065, 1515}));
    }

    void saveColumnWidths()
    {
        const QString path = m_dir.filePath("rufmon-table.txt");
        QVERIFY(writeRaw(path, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n"));
        // The seven old lines are replaced by exactly five, and a zero width is written as it is.
        QVERIFY(ColumnWidthsFile::SaveColumnWidths(path, {3000, 1500, 1140, 1065, 0}));
        QCOMPARE(readRaw(path), QByteArray("3000\r\n1500\r\n1140\r\n1065\r\n0\r\n"));
        QCOMPARE(ColumnWidthsFile::LoadColumnWidths(path, ColumnWidthsFile::DefaultWidths),
                 Widths({3000, 1500, 1140, 1065, 0}));

        bool saved = true;
        {
            // A FileSizeLimit of 8 bytes, fewer than the five default widths need, so this save is
            // expected to fail.
            const FileSizeLimit limit(8);
            QVERIFY(limit.isSet());
            saved = ColumnWidthsFile::SaveColumnWidths(path, ColumnWidthsFile::DefaultWidths);
        }
        QVERIFY(!saved);
        // After the failed save the file still holds the widths written before.
        QCOMPARE(readRaw(path), QByteArray("3000\r\n1500\r\n1140\r\n1065\r\n0\r\n"));
    }
};

// Builds a main on QCoreApplication that runs every test function. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestPhoneBookFile)
#include "tst_phone_book_file.moc"
