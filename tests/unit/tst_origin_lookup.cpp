// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/naming/origin_lookup.h"
#include "core/files/file_exists.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// Registers CallerCountry as a metatype, which QTest needs for addColumn<Country> and QFETCH.
Q_DECLARE_METATYPE(CallerCountry)

using Country = CallerCountry;

namespace {

// True only when the file opens and every byte is written; WriteOnly empties an existing file
// first, so this also rewrites a table in place.
bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using Tables = QList<QPair<QString, QByteArray>>;

} // namespace

class TestOriginLookup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Removes every file in the temporary directory before writing, so no table from an earlier
    // row is read in this one; subdirectories stay. Stops at the first write that fails.
    bool writeTables(const Tables &tables)
    {
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
        for (const auto &[name, bytes] : tables) {
            if (!writeRaw(m_dir.filePath(name), bytes))
                return false;
        }
        return true;
    }

private slots:
    // FileExists holds only for a file with at least one byte: a missing path, an empty file and a
    // directory all give false.
    void fileExists()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath("x.txt");
        QVERIFY(!FileExists(path));
        QVERIFY(writeRaw(path, {}));
        QVERIFY(!FileExists(path));
        QVERIFY(writeRaw(path, "a"));
        QVERIFY(FileExists(path));
        QVERIFY(QDir().mkpath(m_dir.filePath("dir")));
        QVERIFY(!FileExists(m_dir.filePath("dir")));
    }

    void country_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("callernr");
        QTest::addColumn<QString>("country");

        // Codes 43, 4 and 49 in that order; the single byte \xD6 comes back as "Ö", so each byte
        // of the table is one character. The number must begin 00 and is matched from its third
        // character, so "0049891234" finds 4 before 49.
        const QByteArray table = "43;\xD6sterreich\r\n4;Vier\r\n49;Deutschland\r\n";
        QTest::newRow("Austria") << table << "004331612345"
                                 << "Österreich";
        QTest::newRow("five characters") << table << "00431"
                                         << "Österreich";
        QTest::newRow("first line in file order, not the longest code") << table << "0049891234"
                                                                        << "Vier";
        // Four characters give no country even where a code fits, as "0049" against the code 4
        // shows, while five, "00431", are enough.
        QTest::newRow("0049 is too short") << table << "0049"
                                           << "";
        QTest::newRow("0043 is too short") << table << "0043"
                                           << "";
        QTest::newRow("national number") << table << "0891234"
                                         << "";
        QTest::newRow("without 00") << table << "4312345"
                                    << "";
        QTest::newRow("one zero") << table << "043123"
                                  << "";
        // Marker texts are matched like any number: they fit none of the digit codes here, yet an
        // empty code below matches "00ISDN Hidden" too.
        QTest::newRow("national marker") << table << "0ISDN Hidden"
                                         << "";
        QTest::newRow("international marker") << table << "00ISDN Hidden"
                                              << "";
        QTest::newRow("no match") << table << "00112345"
                                  << "";
        QTest::newRow("line without semicolon passed over")
            << QByteArray("43 Austria\r\n\r\n43;\xD6sterreich\r\n") << "00431234"
            << "Österreich";
        QTest::newRow("empty code matches every number") << QByteArray(";Welt\r\n43;\xD6sterreich\r\n") << "00431234"
                                                         << "Welt";
        QTest::newRow("empty code, international marker") << QByteArray(";Welt\r\n") << "00ISDN Hidden"
                                                          << "Welt";
        QTest::newRow("name kept as written") << QByteArray("43;\xD6sterreich; AT \r\n") << "00431234"
                                              << "Österreich; AT ";
        // Codes are compared case-sensitively: "ab" does not begin "AB123".
        QTest::newRow("comparison is case-sensitive") << QByteArray("ab;X\r\n") << "00AB123"
                                                      << "";
        QTest::newRow("empty table") << QByteArray() << "00431234"
                                     << "";
    }
    void country()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, callernr);
        QFETCH(QString, country);
        QVERIFY(writeTables({{"countries.txt", table}}));
        // A fresh lookup over the directory for each row, with countries.txt as the only table.
        QCOMPARE(OriginLookup(ProgramDirectory(m_dir.path())).country(callernr), country);
    }

    void countryWithoutATable()
    {
        QVERIFY(writeTables({}));
        // Without countries.txt every country is empty.
        QCOMPARE(OriginLookup(ProgramDirectory(m_dir.path())).country("00431234"), "");
    }

    void area_data()
    {
        QTest::addColumn<Tables>("tables");
        QTest::addColumn<QString>("callernr");
        QTest::addColumn<Country>("option");
        QTest::addColumn<QString>("area");

        // For Germany the table is picked by the number's second digit, d08.txt for "089…", and
        // oe.txt serves every Austrian number; d03.txt carries a false 0316 and d00.txt false
        // codes that would fit an international number, so a wrong table, or a lookup of a 00
        // number, shows in the result.
        const Tables tables{{"d08.txt", "089;M\xFCnchen\r\n08;Oberbayern\r\n"},
                            {"d03.txt", "030;Berlin\r\n0316;Falsch\r\n"},
                            {"oe.txt", "01;Wien\r\n0316;Graz\r\n"},
                            {"d00.txt", "00;Falsch\r\n;Falsch\r\n"}};
        QTest::newRow("Munich") << tables << "0891234" << Country::Deutschland << "München";
        QTest::newRow("first line in file order") << Tables{{"d08.txt", "08;Oberbayern\r\n089;M\xFCnchen\r\n"}}
                                                  << "0891234" << Country::Deutschland << "Oberbayern";
        QTest::newRow("code alone") << tables << "089" << Country::Deutschland << "München";
        QTest::newRow("table by the second digit") << tables << "0301234" << Country::Deutschland << "Berlin";
        // 0316 in the German table answers for Germany, and oe.txt's Graz only for Austria: the
        // country option alone chooses between them.
        QTest::newRow("German table has no Graz") << tables << "03161234" << Country::Deutschland << "Falsch";
        QTest::newRow("Graz") << tables << "03161234" << Country::Oesterreich << "Graz";
        QTest::newRow("Vienna") << tables << "0123456" << Country::Oesterreich << "Wien";
        QTest::newRow("Austrian table only") << tables << "0891234" << Country::Oesterreich << "";
        // Andere gives no area at all, whatever tables there are.
        QTest::newRow("other country") << tables << "0891234" << Country::Andere << "";
        QTest::newRow("other country, Graz") << tables << "03161234" << Country::Andere << "";
        QTest::newRow("international number") << tables << "00431234" << Country::Deutschland << "";
        QTest::newRow("international number, Austria") << tables << "00431234" << Country::Oesterreich << "";
        QTest::newRow("national marker") << tables << "0ISDN Hidden" << Country::Deutschland << "";
        // Even a table whose empty code matches everything gives nothing for a number with no
        // digit after its 0.
        QTest::newRow("national marker, Austria")
            << Tables{{"oe.txt", ";Alle\r\n"}} << "0ISDN Hidden" << Country::Oesterreich << "";
        QTest::newRow("without 0") << tables << "891234" << Country::Deutschland << "";
        QTest::newRow("0 alone") << tables << "0" << Country::Deutschland << "";
        QTest::newRow("empty") << tables << "" << Country::Deutschland << "";
        QTest::newRow("missing table") << tables << "0591234" << Country::Deutschland << "";
        QTest::newRow("empty table") << Tables{{"d05.txt", ""}} << "0591234" << Country::Deutschland << "";
        QTest::newRow("empty code matches") << Tables{{"d05.txt", "051;X\r\n;Niedersachsen\r\n052;Y\r\n"}} << "0521234"
                                            << Country::Deutschland << "Niedersachsen";
        QTest::newRow("line without semicolon passed over")
            << Tables{{"d05.txt", "052 Y\r\n\r\n052;Bielefeld; Stadt \r\n"}} << "0521234" << Country::Deutschland
            << "Bielefeld; Stadt ";
        // File order decides, as in the country table: a code written twice keeps its first name,
        // a shorter code above a longer one hides it, and a code longer than the number is passed
        // over for a shorter line below.
        QTest::newRow("a code written twice keeps its first name")
            << Tables{{"d05.txt", "0521;X\r\n052;Bielefeld\r\n052;Falsch\r\n"}} << "0521234" << Country::Deutschland
            << "X";
        QTest::newRow("prefix above a longer code")
            << Tables{{"d05.txt", "05;Weser\r\n052;Bielefeld\r\n"}} << "0521234" << Country::Deutschland << "Weser";
        QTest::newRow("code longer than the number")
            << Tables{{"d05.txt", "052123;Lang\r\n05;Kurz\r\n"}} << "0521" << Country::Deutschland << "Kurz";
    }
    void area()
    {
        QFETCH(Tables, tables);
        QFETCH(QString, callernr);
        QFETCH(Country, option);
        QFETCH(QString, area);
        QVERIFY(writeTables(tables));
        QCOMPARE(OriginLookup(ProgramDirectory(m_dir.path())).area(callernr, option), area);
    }

    // The program keeps one lookup for its whole run: each table is read
    // once, and a change of its file, however it was made, is seen at the
    // next call.
    void aLastingLookupSeesEveryChangeOfItsTable_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("written again, another size") << "another size";
        QTest::newRow("same size in place, another time stamp") << "in place";
        QTest::newRow("same size and time stamp, renamed over it") << "renamed";
    }
    // Three changes, each harder to notice: a new size; the same size written in place with a
    // stamp set back 10 s; and a new file with the same size and the original stamp renamed over
    // the table, which size and time stamp alone cannot tell from the old file.
    void aLastingLookupSeesEveryChangeOfItsTable()
    {
        QFETCH(QString, change);
        QVERIFY(writeTables({{"d08.txt", "089;M\xFCnchen\r\n"}}));
        const QString path = m_dir.filePath("d08.txt");
        OriginLookup lookup{ProgramDirectory(m_dir.path())};
        QCOMPARE(lookup.area("0891234", Country::Deutschland), "München");
        // Asked twice before any change, the lookup gives the same name both times.
        QCOMPARE(lookup.area("0891234", Country::Deutschland), "München");

        const QDateTime stamp = QFileInfo(path).lastModified();
        const auto setStamp = [](const QString &file, const QDateTime &time) {
            QFile f(file);
            return f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime);
        };
        QString expected = "Mxnchen";
        if (change == "another size") {
            QVERIFY(writeRaw(path, "089;Muenchen\r\n"));
            expected = "Muenchen";
        } else if (change == "in place") {
            QVERIFY(writeRaw(path, "089;Mxnchen\r\n"));
            // The stamp is moved back 10 s, so it differs from the old one even when the rewrite
            // falls within the same clock tick.
            QVERIFY(setStamp(path, stamp.addSecs(-10)));
        } else {
            const QString next = m_dir.filePath("d08.neu");
            QVERIFY(writeRaw(next, "089;Mxnchen\r\n"));
            QVERIFY(setStamp(next, stamp));
            // rename() returns 0 on success; afterwards the path names a different file with the
            // old size and stamp.
            QCOMPARE(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()), 0);
        }
        // Confirms that the size was kept or changed as meant: "089;Mxnchen\r\n" is 13 bytes, as
        // the first table was, and "089;Muenchen\r\n" is 14.
        QCOMPARE(QFileInfo(path).size(), change == "another size" ? 14 : 13);
        QCOMPARE(lookup.area("0891234", Country::Deutschland), expected);
    }

    // One lookup follows a countries.txt that appears, is emptied, is rewritten with another name
    // and is removed, and gives each state's answer at the next call.
    void aTableThatComesAndGoesIsSeen()
    {
        QVERIFY(writeTables({}));
        const QString path = m_dir.filePath("countries.txt");
        OriginLookup lookup{ProgramDirectory(m_dir.path())};
        QCOMPARE(lookup.country("00431234"), "");
        QVERIFY(writeRaw(path, "43;\xD6sterreich\r\n"));
        QCOMPARE(lookup.country("00431234"), "Österreich");
        QVERIFY(writeRaw(path, ""));
        QCOMPARE(lookup.country("00431234"), "");
        QVERIFY(writeRaw(path, "43;AT\r\n"));
        QCOMPARE(lookup.country("00431234"), "AT");
        QVERIFY(QFile::remove(path));
        QCOMPARE(lookup.country("00431234"), "");
    }

    // Checks against the shipped tables: a national number has no country and an international one
    // no area; "0049" alone gives no country, since four characters are too few; Andere gives no
    // area.
    void shippedTables_data()
    {
        QTest::addColumn<QString>("callernr");
        QTest::addColumn<Country>("option");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("area");
        QTest::newRow("Munich") << "0891234567" << Country::Deutschland << ""
                                << "München";
        QTest::newRow("Graz") << "03161234" << Country::Oesterreich << ""
                              << "Graz";
        QTest::newRow("Austria from abroad") << "004331612345" << Country::Deutschland << "Österreich"
                                             << "";
        QTest::newRow("Germany from abroad") << "0049891234" << Country::Deutschland << "Deutschland"
                                             << "";
        QTest::newRow("0049 alone") << "0049" << Country::Deutschland << ""
                                    << "";
        QTest::newRow("national marker") << "0ISDN Hidden" << Country::Deutschland << ""
                                         << "";
        QTest::newRow("other country") << "0891234567" << Country::Andere << ""
                                       << "";
    }
    void shippedTables()
    {
        QFETCH(QString, callernr);
        QFETCH(Country, option);
        QFETCH(QString, country);
        QFETCH(QString, area);
        OriginLookup shipped(ProgramDirectory(QStringLiteral(FERNPULT_SOURCE_DIR "/data")));
        QCOMPARE(shipped.country(callernr), country);
        QCOMPARE(shipped.area(callernr, option), area);
    }
};

QTEST_GUILESS_MAIN(TestOriginLookup)
#include "tst_origin_lookup.moc"
