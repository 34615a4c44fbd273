// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/naming/number_table.h"
#include "core/files/text_file.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// FERNPULT_SOURCE_DIR is joined to "/data" at compile time, so the tests read the tables from the
// source tree.
QString dataPath(const QString &fileName)
{
    return QDir(QStringLiteral(FERNPULT_SOURCE_DIR "/data")).filePath(fileName);
}

// Eleven tables: countries.txt, oe.txt and d01.txt to d09.txt.
QStringList tableFiles()
{
    QStringList files{u"countries.txt"_s, u"oe.txt"_s};
    for (int x = 1; x <= 9; ++x)
        files << u"d0%1.txt"_s.arg(x);
    return files;
}

QStringList readTable(const QString &fileName)
{
    const std::optional<QStringList> lines = TextFile::readLines(dataPath(fileName));
    // A table that cannot be read stops the whole run at once, since an empty list would let every
    // check over its lines pass.
    if (!lines)
        qFatal("cannot read %s", qPrintable(dataPath(fileName)));
    return *lines;
}

// The text before the first semicolon, or the whole line when it has none.
QString codeOf(const QString &line)
{
    return line.section(u';', 0, 0);
}

// The program's rule: the first line whose code begins the number wins.
QString firstMatch(const QStringList &lines, const QString &number)
{
    // Lines without a semicolon are passed over; an empty code matches every number, since every
    // string starts with the empty one; the name is all after the first semicolon, so further
    // semicolons stay in it. No match gives an empty string.
    for (const QString &line : lines) {
        const qsizetype semicolon = line.indexOf(u';');
        if (semicolon >= 0 && number.startsWith(line.left(semicolon)))
            return line.mid(semicolon + 1);
    }
    return {};
}

} // namespace

class TestNumberTables : public QObject
{
    Q_OBJECT

private slots:
    // The digits each file's codes must start with: "08" for d08.txt (left(3) is "d08", mid(1)
    // drops the d), "0" for oe.txt, and none for countries.txt, whose codes instead must not start
    // with 0.
    void everyLineIsCodeAndName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("codeStart");
        for (const QString &file : tableFiles()) {
            QString start;
            if (file.startsWith(u"d0"))
                start = file.left(3).mid(1);
            else if (file == u"oe.txt")
                start = u"0"_s;
            QTest::newRow(qPrintable(file)) << file << start;
        }
    }
    void everyLineIsCodeAndName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, codeStart);
        const QStringList lines = readTable(fileName);
        for (const QString &line : lines) {
            const qsizetype semicolon = line.indexOf(u';');
            // semicolon > 0 rules out both a missing semicolon (-1) and an empty code (0).
            QVERIFY2(semicolon > 0, qPrintable(u"no code in \"%1\""_s.arg(line)));
            const QString code = line.left(semicolon);
            const QString name = line.mid(semicolon + 1);
            QVERIFY2(std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.isDigit(); }), qPrintable(line));
            if (codeStart.isEmpty())
                QVERIFY2(!code.startsWith(u'0'), qPrintable(line));
            else
                QVERIFY2(code.startsWith(codeStart), qPrintable(line));
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(line));
            // The name must have no spaces at either end, since the lookup gives it back as
            // written.
            QCOMPARE(name, name.trimmed());
        }
    }

    // rufmon.ini is held to the same line endings as the tables.
    void linesEndInCrLf_data()
    {
        QTest::addColumn<QString>("fileName");
        const QStringList files = tableFiles() << u"rufmon.ini"_s;
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << file;
    }
    void linesEndInCrLf()
    {
        QFETCH(QString, fileName);
        QFile file(dataPath(fileName));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QByteArray bytes = file.readAll();
        // An empty file passes; any other must end in CR LF, and equal counts of LF, CR and CR LF
        // mean no bare LF or CR anywhere: "a\r\nb\n" has two LF but one CR LF.
        if (bytes.isEmpty())
            return;
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    }

    void noLineIsHiddenByAnEarlierOne_data()
    {
        QTest::addColumn<QString>("fileName");
        for (const QString &file : tableFiles())
            QTest::newRow(qPrintable(file)) << file;
    }
    // Under the first-match rule a line is dead when an earlier code is a prefix of its own: after
    // "05;…" a later "052;…" is never reached. Each prefix, from the empty one to the whole code,
    // is looked for among the earlier codes, so an earlier empty code or the same code written
    // twice is caught too.
    void noLineIsHiddenByAnEarlierOne()
    {
        QFETCH(QString, fileName);
        QSet<QString> earlierCodes;
        for (const QString &line : readTable(fileName)) {
            const QString code = codeOf(line);
            for (qsizetype length = 0; length <= code.size(); ++length) {
                const QString prefix = code.left(length);
                QVERIFY2(!earlierCodes.contains(prefix),
                         qPrintable(u"\"%1\" is never reached: the earlier code %2 matches first"_s.arg(line, prefix)));
            }
            earlierCodes.insert(code);
        }
    }

    // The pairs Haan–Solingen and Ludwigshafen–Mannheim share the start of their numbers and still
    // get different names; a d01 number finds no area and gives an empty name.
    void looksNumbersUp_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");

        QTest::newRow("Munich") << u"d08.txt"_s << u"0891234"_s << u"München"_s;
        QTest::newRow("Berlin") << u"d03.txt"_s << u"03012345678"_s << u"Berlin"_s;
        QTest::newRow("Cologne") << u"d02.txt"_s << u"0221987654"_s << u"Köln"_s;
        QTest::newRow("Haan, not Solingen") << u"d02.txt"_s << u"0212945"_s << u"Haan Rheinland"_s;
        QTest::newRow("Solingen") << u"d02.txt"_s << u"0212345"_s << u"Solingen"_s;
        QTest::newRow("Hamburg") << u"d04.txt"_s << u"0401234"_s << u"Hamburg"_s;
        QTest::newRow("Frankfurt") << u"d06.txt"_s << u"069123456"_s << u"Frankfurt am Main"_s;
        QTest::newRow("Ludwigshafen, not Mannheim") << u"d06.txt"_s << u"0621512345"_s << u"Ludwigshafen"_s;
        QTest::newRow("Mannheim") << u"d06.txt"_s << u"0621123456"_s << u"Mannheim"_s;
        QTest::newRow("mobile number has no area") << u"d01.txt"_s << u"01711234567"_s << QString();
        QTest::newRow("Graz") << u"oe.txt"_s << u"0316123456"_s << u"Graz"_s;
        QTest::newRow("Vienna") << u"oe.txt"_s << u"01503456"_s << u"Wien"_s;
        QTest::newRow("Innsbruck") << u"oe.txt"_s << u"0512123"_s << u"Innsbruck"_s;

        // The country lookup compares the number from its third character on.
        QTest::newRow("Austria") << u"countries.txt"_s << u"0043316123"_s << u"Österreich"_s;
        QTest::newRow("Antigua") << u"countries.txt"_s << u"0012684601234"_s << u"Antigua und Barbuda"_s;
        QTest::newRow("New York") << u"countries.txt"_s << u"0012125551234"_s << u"Vereinigte Staaten"_s;
        QTest::newRow("Toronto") << u"countries.txt"_s << u"0014165551234"_s << u"Kanada"_s;
        QTest::newRow("Guernsey") << u"countries.txt"_s << u"00441481256789"_s << u"Guernsey"_s;
        QTest::newRow("Mayotte") << u"countries.txt"_s << u"00262269601234"_s << u"Mayotte"_s;
        QTest::newRow("Christmas Island") << u"countries.txt"_s << u"0061891641234"_s << u"Weihnachtsinseln"_s;
        QTest::newRow("Switzerland") << u"countries.txt"_s << u"0041441234567"_s << u"Schweiz"_s;
        QTest::newRow("Germany") << u"countries.txt"_s << u"0049891234"_s << u"Deutschland"_s;
        QTest::newRow("Dominican Republic") << u"countries.txt"_s << u"0018095551234"_s << u"Dominikanische Republik"_s;
        QTest::newRow("Isle of Man") << u"countries.txt"_s << u"00441624123456"_s << u"Insel Man"_s;
        QTest::newRow("London") << u"countries.txt"_s << u"00442071234567"_s << u"Vereinigtes Königreich"_s;
        QTest::newRow("Kazakhstan") << u"countries.txt"_s << u"0077172123456"_s << u"Kasachstan"_s;
        QTest::newRow("Russia") << u"countries.txt"_s << u"0074951234567"_s << u"Russische Föderation"_s;
        QTest::newRow("Vatican") << u"countries.txt"_s << u"00390669812345"_s
                                 << u"Heiliger Stuhl (Staat Vatikanstadt)"_s;
        QTest::newRow("Rome") << u"countries.txt"_s << u"0039061234567"_s << u"Italien"_s;
        QTest::newRow("Aland") << u"countries.txt"_s << u"0035818123456"_s << u"Åland-Inseln"_s;
        QTest::newRow("Helsinki") << u"countries.txt"_s << u"00358912345678"_s << u"Finnland"_s;
        QTest::newRow("Egypt") << u"countries.txt"_s << u"00202123456"_s << u"Ägypten"_s;
        QTest::newRow("unassigned code") << u"countries.txt"_s << u"0099912345"_s << QString();
    }
    void looksNumbersUp()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, number);
        QFETCH(QString, name);
        const QStringList lines = readTable(fileName);
        // Country codes are written without 00, so the country table is searched with the number
        // from its third character: "0043316123" becomes "43316123".
        const QString subject = fileName == u"countries.txt" ? number.mid(2) : number;
        QCOMPARE(firstMatch(lines, subject), name);
        // The file scan and NumberTable must give the same name.
        NumberTable table(dataPath(fileName));
        QCOMPARE(table.firstMatch(subject), name);
    }

    // The table the program keeps in memory answers as the scan of the file
    // does, for every code of every shipped table, the code alone, cut short
    // or followed by more digits.
    void keptTableAnswersAsTheScan_data()
    {
        QTest::addColumn<QString>("fileName");
        for (const QString &file : tableFiles())
            QTest::newRow(qPrintable(file)) << file;
    }
    // For each code the numbers tried are the code itself, the code without its last digit, and
    // the code followed by 0 or by 9123, so exact, too short and longer numbers are all compared
    // with the scan; a one-digit code cut short becomes the empty number.
    void keptTableAnswersAsTheScan()
    {
        QFETCH(QString, fileName);
        const QStringList lines = readTable(fileName);
        NumberTable table(dataPath(fileName));
        for (const QString &line : lines) {
            const QString code = codeOf(line);
            for (const QString &number : {code, code.chopped(1), code + u"0"_s, code + u"9123"_s}) {
                const QString expected = firstMatch(lines, number);
                QVERIFY2(table.firstMatch(number) == expected, qPrintable(number));
            }
        }
    }

    void defaultCallerSettingsHaveFortyLines()
    {
        const std::optional<QStringList> lines = TextFile::readLines(dataPath(u"rufmon.ini"_s));
        QVERIFY(lines);
        QCOMPARE(lines->size(), 40);
        QCOMPARE(lines->at(3), u"d"_s);
        QCOMPARE(lines->at(4), u"p"_s);
        for (int row = 0; row < 10; ++row) {
            QCOMPARE(lines->at(10 + row), u" "_s);
            QCOMPARE(lines->at(20 + 2 * row), u"1"_s);
            QCOMPARE(lines->at(21 + 2 * row), u"0"_s);
        }
    }
};

QTEST_GUILESS_MAIN(TestNumberTables)
#include "tst_number_tables.moc"
