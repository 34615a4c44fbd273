// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/calllist/call_list_model.h"
#include "core/files/text_file.h"
#include "core/files/windows1252.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

using namespace Qt::StringLiterals;

using Rows = QList<QStringList>;

// A log of many pages: "Anrufer 00000\tB\xfcro\t…" and so on, all lines of one length.
constexpr int LongLogLines = 20'000;
// The byte length of each line from longLogLine, counted field by field: 8 + 5 + 5 + 11 + 9 + 8 +
// 2 = 48. The cut tests place their cuts with this number, as line * 48 + bytes into the line.
constexpr int LongLogLineBytes = 48;

// The line number is padded to five digits so that every line up to 99999 has the same length. The
// \xfc byte is written as one byte, the way the log stores the text of the list's Büro cell.
QByteArray longLogLine(int line)
{
    return "Anrufer " + QByteArray::number(line).rightJustified(5, '0') +
           "\tB\xfcro\t01.12.2026\t08:00:01\tbesetzt\r\n";
}

// The result is 20,000 lines of 48 bytes, 960,000 bytes in all. The newest line, number 19999,
// ends the file.
QByteArray longLog()
{
    QByteArray log;
    for (int line = 0; line < LongLogLines; ++line)
        log.append(longLogLine(line));
    // If any line were not 48 bytes long, every offset computed in logCutShortUnderTheList would
    // point into the wrong line, so the whole run stops here.
    if (log.size() != qsizetype(LongLogLines) * LongLogLineBytes)
        qFatal("the long log's lines are not all of one length");
    return log;
}

// Qt's checker of the item model rules watches every model a test drives
// through loading, adding and ending calls; a broken rule stops the test.
class ModelChecker final : public QAbstractItemModelTester
{
public:
    // The tester keeps the model's address, so the model must outlive it. Each test declares its
    // checker after its model, so C++ destroys the checker first.
    explicit ModelChecker(CallListModel &model) : QAbstractItemModelTester(&model, FailureReportingMode::Fatal) {}
};

// init gives every test a new temporary directory, so each test starts without a log file.
class TestCallListModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void header();
    void loadCallLog_data();
    void loadCallLog();
    void logThatCannotBeReadIsLeftAlone();
    void longLinesAndAllByteValues();
    void addCallRowOnTop();
    void overlappingCalls_data();
    void overlappingCalls();
    void callWithoutRowLogsItsOwnLine();
    void unknownCallEndWritesNothing();
    void plciUsedAgainByLaterCall();
    void failedAppend();
    void fullDiskLosesNoCall();
    void lineBreaksInACallStayInItsLine();
    void logCutShortUnderTheList_data();
    void logCutShortUnderTheList();
    void logReplacedUnderTheList();
    void fileWithoutSize();

private:
    // The log used by all tests. It lies in the current test's own directory.
    QString logPath() const { return m_dir->filePath(u"rufmon.log"_s); }
    void writeLog(const QByteArray &bytes) const;
    QByteArray readLog() const;
    static Rows rows(const CallListModel &model);
    static QString reasons(const CallListModel &model);

    // Replaced in init for each test. The old QTemporaryDir removes its directory when it is
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCallListModel::initTestCase()
{
    // Warnings of this category must reach the message handler. logCutShortUnderTheList expects
    // one of them through QTest::ignoreMessage, and that fails the test when the message never
    // comes.
    QLoggingCategory::setFilterRules(u"fernpult.files.warning=true"_s);
}

void TestCallListModel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// A failing QVERIFY here returns only from this helper, but the failure is still recorded for the
// running test.
void TestCallListModel::writeLog(const QByteArray &bytes) const
{
    // Opening a QFile WriteOnly truncates it, so the log ends up holding exactly these bytes.
    QFile file(logPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened yields a marker that no expected log content matches, so it cannot
// pass as an empty log.
QByteArray TestCallListModel::readLog() const
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Every row's cells, through the model interface a view uses.
Rows TestCallListModel::rows(const CallListModel &model)
{
    Rows result;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            const QString text = model.data(model.index(row, column)).toString();
            // Each cell is read both ways a user of the model might read it. A mismatch aborts the
            // whole run rather than just this test.
            if (text != model.cellText(row, column))
                qFatal("data() and cellText() disagree");
            cells.append(text);
        }
        result.append(cells);
    }
    return result;
}

// The last column of every row, joined by '|'.
QString TestCallListModel::reasons(const CallListModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.cellText(row, 4));
    return texts.join(u'|');
}

void TestCallListModel::header()
{
    CallListModel model;
    const ModelChecker checker(model);
    QCOMPARE(model.columnCount(), 5);
    const QStringList expected = {u"Anrufer"_s, u"MSN"_s, u"Datum"_s, u"Zeit"_s, u"Rufbehandlung"_s};
    for (int column = 0; column < 5; ++column)
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), expected[column]);
    // The model gives no vertical header, so a view shows no row numbers.
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    // Before the log is read the list holds its one empty row.
    QCOMPARE(rows(model), Rows({QStringList(5, QString())}));

    // Only the first two columns set an alignment: column 0 is left and vertically centred, column
    // 1 is centred and at the top. Column 2 returns an invalid QVariant, so the view's default
    // applies.
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignTop));
    QVERIFY(!model.data(model.index(0, 2), Qt::TextAlignmentRole).isValid());
}

// Each row lists whether the log exists, its bytes, the rows expected with the newest first, the
// file's bytes after loading, and the text of lastLine.
void TestCallListModel::loadCallLog_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<Rows>("expectedRows");
    QTest::addColumn<QByteArray>("logAfter");
    QTest::addColumn<QString>("lastLine"); // "<none>" when no line was read

    // The list shows lines as Windows-1252 text: encodedA holds \xfc where rowA shows ü.
    const QStringList empty(5, QString());
    const QByteArray b = "0897777 Bernd\tPrivat\t02.12.2026\t09:10:11\tbesetzt";
    const QByteArray c = "unbekannt \tPrivat\t03.12.2026\t10:20:21\tkeine Antwort";
    const QStringList rowA = {u"0891234 Anna"_s, u"Büro"_s, u"01.12.2026"_s, u"08:00:01"_s, u"Anrufer hat aufgelegt"_s};
    const QStringList rowB = {u"0897777 Bernd"_s, u"Privat"_s, u"02.12.2026"_s, u"09:10:11"_s, u"besetzt"_s};
    const QStringList rowC = {u"unbekannt "_s, u"Privat"_s, u"03.12.2026"_s, u"10:20:21"_s, u"keine Antwort"_s};
    const QByteArray encodedA = "0891234 Anna\tB\xfcro\t01.12.2026\t08:00:01\tAnrufer hat aufgelegt";
    const QByteArray abc = encodedA + "\r\n" + b + "\r\n" + c + "\r\n";

    // With no file, the load writes one CRLF and shows one empty row. With an empty file the
    // result is the same. In both cases no line was read, so lastLine is empty.
    QTest::newRow("no log") << false << QByteArray() << Rows{empty} << QByteArray("\r\n") << u"<none>"_s;
    QTest::newRow("empty log") << true << QByteArray() << Rows{empty} << QByteArray("\r\n") << u"<none>"_s;
    // A single empty line is read as a line, so lastLine is an empty string here rather than
    // absent.
    QTest::newRow("one empty line") << true << QByteArray("\r\n") << Rows{empty} << QByteArray("\r\n") << QString();
    // The rows come out in reverse file order, the file is left unchanged, and lastLine is the
    // last line without its line end.
    QTest::newRow("A, B, C") << true << abc << Rows{rowC, rowB, rowA} << abc << QString::fromUtf8(c);
    // A lone CR ends a line just as CRLF does.
    QTest::newRow("CR only") << true << QByteArray(encodedA + "\r" + b + "\r" + c + "\r") << Rows{rowC, rowB, rowA}
                             << QByteArray(encodedA + "\r" + b + "\r" + c + "\r") << QString::fromUtf8(c);
    // The unended last line still becomes a row and lastLine, and the load adds no line end to the
    // file.
    QTest::newRow("LF only, last line unended")
        << true << QByteArray(encodedA + "\n" + b + "\n" + c) << Rows{rowC, rowB, rowA}
        << QByteArray(encodedA + "\n" + b + "\n" + c) << QString::fromUtf8(c);
    // After A's CRLF, the bytes "\r", "\r\n" and "\n" each end one empty line: three empty rows.
    // "\r\r\n" splits as a CR and then a CRLF.
    QTest::newRow("empty lines between") << true << QByteArray(encodedA + "\r\n\r\r\n\n" + b + "\r\n")
                                         << Rows{rowB, empty, empty, empty, rowA}
                                         << QByteArray(encodedA + "\r\n\r\r\n\n" + b + "\r\n") << QString::fromUtf8(b);
    // A final CR ends B and starts no further, empty row.
    QTest::newRow("ends with CR") << true << QByteArray(b + "\r") << Rows{rowB} << QByteArray(b + "\r")
                                  << QString::fromUtf8(b);

    // Only tabs separate fields: the comma stays inside the first cell.
    const QByteArray comma = "0301234 M\xfcller, Hans-J\xfcrgen\tB\xfcro\t04.12.2026\t11:00:00\tbesetzt";
    QTest::newRow("comma in name") << true << QByteArray(comma + "\r\n")
                                   << Rows{{u"0301234 Müller, Hans-Jürgen"_s, u"Büro"_s, u"04.12.2026"_s, u"11:00:00"_s,
                                            u"besetzt"_s}}
                                   << QByteArray(comma + "\r\n")
                                   << u"0301234 Müller, Hans-Jürgen\tBüro\t04.12.2026\t11:00:00\tbesetzt"_s;
    // A line with fewer than five fields gets empty cells, and fields past the fifth are left out
    // of the row. lastLine still holds the whole line with all seven fields.
    QTest::newRow("few and many fields") << true << QByteArray("x\ty\r\n1\t2\t3\t4\t5\t6\t7\r\n")
                                         << Rows{{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s},
                                                 {u"x"_s, u"y"_s, QString(), QString(), QString()}}
                                         << QByteArray("x\ty\r\n1\t2\t3\t4\t5\t6\t7\r\n") << u"1\t2\t3\t4\t5\t6\t7"_s;
}

void TestCallListModel::loadCallLog()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, log);
    QFETCH(Rows, expectedRows);
    QFETCH(QByteArray, logAfter);
    QFETCH(QString, lastLine);

    if (present)
        writeLog(log);
    CallListModel model;
    const ModelChecker checker(model);
    // The spy is made after loading starts to be watched, so it counts only this load. A load must
    // reset the model exactly once.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QVERIFY(model.loadCallLog(logPath()));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(rows(model), expectedRows);
    QCOMPARE(readLog(), logAfter);
    QCOMPARE(model.lastLine().value_or(u"<none>"_s), lastLine);
    // cellText on a row one past the end returns empty text instead of failing.
    QVERIFY(model.cellText(model.rowCount(), 0).isEmpty());

    // The next start reads what this one left: the same list.
    CallListModel again;
    const ModelChecker againChecker(again);
    QVERIFY(again.loadCallLog(logPath()));
    QCOMPARE(rows(again), expectedRows);
    QCOMPARE(readLog(), logAfter);
}

void TestCallListModel::logThatCannotBeReadIsLeftAlone()
{
    // A directory stands where the log should be, so the file can neither be read nor created.
    QVERIFY(QDir(m_dir->path()).mkdir(u"rufmon.log"_s));
    CallListModel model;
    const ModelChecker checker(model);
    // The load reports failure, leaves the directory in place, and keeps the single empty row with
    // no lastLine.
    QVERIFY(!model.loadCallLog(logPath()));
    QVERIFY(QFileInfo(logPath()).isDir());
    QCOMPARE(rows(model), Rows({QStringList(5, QString())}));
    QVERIFY(!model.lastLine());
}

void TestCallListModel::longLinesAndAllByteValues()
{
    // This collects 253 bytes: every value except the three that split lines and fields.
    QByteArray everyByte;
    for (int value = 0; value < 256; ++value) {
        if (value != '\r' && value != '\n' && value != '\t')
            everyByte.append(char(value));
    }
    QByteArray longCell;
    // The cell is exactly 1 MiB (1,048,576 bytes). It is filled in 253-byte pieces and cut back to
    // that size.
    longCell.reserve(1 << 20);
    while (longCell.size() < (1 << 20))
        longCell.append(everyByte);
    longCell.truncate(1 << 20);

    const QByteArray first = "erste\tZeile";
    // The line has five fields: the 1 MiB cell, "MSN", every byte, "Zeit", every byte.
    const QByteArray longLine = longCell + "\tMSN\t" + everyByte + "\tZeit\t" + everyByte;
    writeLog(first + "\r\n" + longLine + "\r\n" + "letzte\r\n");

    CallListModel model;
    const ModelChecker checker(model);
    QVERIFY(model.loadCallLog(logPath()));
    QCOMPARE(model.rowCount(), 3);
    // The newest line is on top: row 0 is the file's last line.
    QCOMPARE(model.cellText(0, 0), u"letzte"_s);
    // Decoding and encoding again gives back every byte, and each byte became exactly one
    // character, so the sizes match as well.
    QCOMPARE(Windows1252::encode(model.cellText(1, 0)), longCell);
    QCOMPARE(model.cellText(1, 0).size(), longCell.size());
    QCOMPARE(model.cellText(1, 1), u"MSN"_s);
    QCOMPARE(Windows1252::encode(model.cellText(1, 2)), everyByte);
    QCOMPARE(model.cellText(1, 2), Windows1252::decode(everyByte));
    QCOMPARE(Windows1252::encode(model.cellText(1, 4)), everyByte);
    QCOMPARE(model.cellText(2, 0), u"erste"_s);
    QCOMPARE(model.cellText(2, 1), u"Zeile"_s);
    QCOMPARE(model.lastLine(), std::optional<QString>(u"letzte"_s));
}

void TestCallListModel::addCallRowOnTop()
{
    writeLog("A\t1\r\nB\t2\r\n");
    CallListModel model;
    const ModelChecker checker(model);
    QVERIFY(model.loadCallLog(logPath()));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // addCallRow returns the row it filled, always 0 here. Its number is the one endCallRow later
    // uses to find the row.
    QCOMPARE(model.addCallRow(u"X\tMSN X\t05.12.2026\t12:00:00"_s, 1), 0);
    QCOMPARE(model.addCallRow(u"Y\tMSN Y\t05.12.2026\t12:00:05"_s, 2), 0);
    QCOMPARE(inserted.count(), 2);
    // Each rowsInserted signal names rows 0 to 0: one row was inserted at the top.
    for (const auto &signal : inserted) {
        QCOMPARE(signal.at(1).toInt(), 0);
        QCOMPARE(signal.at(2).toInt(), 0);
    }
    // New rows have an empty reason column until their call ends. The loaded rows A and B are
    // padded with empty cells.
    QCOMPARE(rows(model), Rows({{u"Y"_s, u"MSN Y"_s, u"05.12.2026"_s, u"12:00:05"_s, QString()},
                                {u"X"_s, u"MSN X"_s, u"05.12.2026"_s, u"12:00:00"_s, QString()},
                                {u"B"_s, u"2"_s, QString(), QString(), QString()},
                                {u"A"_s, u"1"_s, QString(), QString(), QString()}}));
    // Adding a row writes nothing. Only the end of a call adds a line to the log.
    QCOMPARE(readLog(), QByteArray("A\t1\r\nB\t2\r\n"));

    // On a fresh log the empty row stays below the calls.
    QFile::remove(logPath());
    CallListModel fresh;
    const ModelChecker freshChecker(fresh);
    QVERIFY(fresh.loadCallLog(logPath()));
    fresh.addCallRow(u"X\tMSN X\t05.12.2026\t12:00:00"_s, 1);
    QCOMPARE(fresh.rowCount(), 2);
    QCOMPARE(fresh.cellText(0, 0), u"X"_s);
    QCOMPARE(fresh.cellText(1, 0), QString());
}

void TestCallListModel::overlappingCalls_data()
{
    // True when the later call, B, ends before A does.
    QTest::addColumn<bool>("bEndsFirst");
    QTest::newRow("A ends first") << false;
    QTest::newRow("B ends first") << true;
}

void TestCallListModel::overlappingCalls()
{
    QFETCH(bool, bEndsFirst);
    writeLog("alt\t1\t2\t3\tbesetzt\r\n");
    CallListModel model;
    const ModelChecker checker(model);
    QVERIFY(model.loadCallLog(logPath()));
    const QString callA = u"0891234 Anna\tBüro\t05.12.2026\t12:00:00"_s;
    const QString callB = u"0897777 Bernd\tBüro\t05.12.2026\t12:00:30"_s;
    // After both adds the rows are B at 0, A at 1, and the old line at 2. The numbers 0x101 and
    // 0x201 tell the calls apart.
    model.addCallRow(callA, 0x101);
    model.addCallRow(callB, 0x201);
    // The spy is made after the adds, so it counts only the changes caused by the ends.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    const QString reasonA = u"Anrufer hat aufgelegt"_s;
    const QString reasonB = u"keine Antwort"_s;
    if (bEndsFirst) {
        QVERIFY(model.endCallRow(0x201, reasonB, logPath()));
        QCOMPARE(reasons(model), u"keine Antwort||besetzt"_s);
        QVERIFY(model.endCallRow(0x101, reasonA, logPath()));
    } else {
        QVERIFY(model.endCallRow(0x101, reasonA, logPath()));
        QCOMPARE(reasons(model), u"|Anrufer hat aufgelegt|besetzt"_s);
        QVERIFY(model.endCallRow(0x201, reasonB, logPath()));
    }
    QCOMPARE(reasons(model), u"keine Antwort|Anrufer hat aufgelegt|besetzt"_s);
    QCOMPARE(model.cellText(0, 0), u"0897777 Bernd"_s);
    QCOMPARE(model.cellText(1, 0), u"0891234 Anna"_s);

    // Each end changes only its own row's reason cell, with one dataChanged each. When B ends
    // first, that is row 0 and then row 1.
    QCOMPARE(changed.count(), 2);
    const int firstRow = bEndsFirst ? 0 : 1;
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), model.index(firstRow, 4));
    QCOMPARE(changed.at(1).at(0).value<QModelIndex>(), model.index(1 - firstRow, 4));

    // Each end appends the call's start text, a tab and the reason, Windows-1252 encoded with
    // CRLF. The lines appear in the order the calls ended, not the order they began.
    const QByteArray lineA = "0891234 Anna\tB\xfcro\t05.12.2026\t12:00:00\tAnrufer hat aufgelegt\r\n";
    const QByteArray lineB = "0897777 Bernd\tB\xfcro\t05.12.2026\t12:00:30\tkeine Antwort\r\n";
    QCOMPARE(readLog(), "alt\t1\t2\t3\tbesetzt\r\n" + (bEndsFirst ? lineB + lineA : lineA + lineB));
}

void TestCallListModel::callWithoutRowLogsItsOwnLine()
{
    CallListModel model;
    const ModelChecker checker(model);
    QVERIFY(model.loadCallLog(logPath()));
    const QString listed = u"0891234 Anna\tBüro\t05.12.2026\t12:00:00"_s;
    const QString unlisted = u"0301111 Clara\t0301\t05.12.2026\t12:00:10"_s;
    model.addCallRow(listed, 7);
    // This call is known under number 8 but gets no row in the list.
    model.rememberCall(8, unlisted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Its end still writes a log line, while no row changes.
    QVERIFY(model.endCallRow(8, u"besetzt"_s, logPath()));
    QCOMPARE(changed.count(), 0);
    // Two rows have no reason yet: the listed call and the empty row of the new log.
    QCOMPARE(reasons(model), u"|"_s);
    QVERIFY(model.endCallRow(7, u"Anrufer hat aufgelegt"_s, logPath()));
    QCOMPARE(reasons(model), u"Anrufer hat aufgelegt|"_s);
    // The first CRLF was written when the missing log was loaded. Clara's line comes before Anna's
    // because her call ended first.
    QCOMPARE(readLog(), QByteArray("\r\n"
                                   "0301111 Clara\t0301\t05.12.2026\t12:00:10\tbesetzt\r\n"
                                   "0891234 Anna\tB\xfcro\t05.12.2026\t12:00:00\tAnrufer hat aufgelegt\r\n"));
}

// An end without a known call start, and a second end of the same call: a
// copy of another call's line in the log would be a call that never was.
void TestCallListModel::unknownCallEndWritesNothing()
{
    writeLog("alt\r\n");
    CallListModel model;
    const ModelChecker checker(model);
    QVERIFY(model.loadCallLog(logPath()));
    model.addCallRow(u"Anna\tBüro\t05.12.2026\t12:00:00"_s, 1);
    QVERIFY(model.endCallRow(1, u"besetzt"_s, logPath()));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Both ends report success although they do nothing: no row changes and no log line is
    // written. In these tests false comes only from a failed write.
    QVERIFY(model.endCallRow(99, u"keine Antwort"_s, logPath()));
    QVERIFY(model.endCallRow(1, u"abgewiesen"_s, logPath()));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reasons(model), u"besetzt|"_s);
    // The log holds only the first end of call 1.
    QCOMPARE(readLog(), QByteArray("alt\r\nAnna\tB\xfc"
                                   "ro\t05.12.2026\t12:00:00\tbesetzt\r\n"));
}

// Once endCallRow has finished number 5, a later call may use it again. The second end then finds
// the second row, not the first.
void TestCallListModel::plciUsedAgainByLaterCall()
{
    CallListModel model;
    const ModelChecker checker(model);
    QVERIFY(model.loadCallLog(logPath()));
    model.addCallRow(u"erster"_s, 5);
    QVERIFY(model.endCallRow(5, u"besetzt"_s, logPath()));
    model.addCallRow(u"zweiter"_s, 5);
    QVERIFY(model.endCallRow(5, u"keine Antwort"_s, logPath()));
    QCOMPARE(reasons(model), u"keine Antwort|besetzt|"_s);
    // A start text without tabs is logged as it stands, followed by a tab and the reason.
    QCOMPARE(readLog(), QByteArray("\r\nerster\tbesetzt\r\nzweiter\tkeine Antwort\r\n"));
}

void TestCallListModel::failedAppend()
{
    CallListModel model;
    const ModelChecker checker(model);
    QVERIFY(model.loadCallLog(logPath()));
    model.addCallRow(u"Anna"_s, 3);
    // The directory "fehlt" does not exist, so the append cannot open this path.
    const QString unwritable = m_dir->filePath(u"fehlt/rufmon.log"_s);
    // endCallRow reports the failed write as false.
    QVERIFY(!model.endCallRow(3, u"besetzt"_s, unwritable));
    // The list still shows how the call ended.
    QCOMPARE(model.cellText(0, 4), u"besetzt"_s);
    // The failed append creates no file at that path.
    QVERIFY(!QFile::exists(unwritable));
}

// A call end that does not fit on the disk leaves no half line for the next
// one to be glued onto; after a restart every logged call is whole.
void TestCallListModel::fullDiskLosesNoCall()
{
    writeLog("\r\nAnna\t4711\td\tt\tbesetzt\r\n");
    CallListModel model;
    const ModelChecker checker(model);
    QVERIFY(model.loadCallLog(logPath()));
    model.addCallRow(u"Bernd\t4711\td\tt"_s, 1);
    model.addCallRow(u"Clara\t4711\td\tt"_s, 2);
    {
        // The object lives only for this block, so Bernd's end fails inside it, while Clara's end
        // below it is written.
        const FileSizeLimit limit(QFileInfo(logPath()).size() + 10);
        QVERIFY(!model.endCallRow(1, u"Anrufer hat aufgelegt"_s, logPath()));
    }
    // Not a byte of Bernd's line is left, so Clara's line starts on a line of its own.
    QCOMPARE(readLog(), QByteArray("\r\nAnna\t4711\td\tt\tbesetzt\r\n"));
    QVERIFY(model.endCallRow(2, u"besetzt"_s, logPath()));

    CallListModel restarted;
    const ModelChecker restartedChecker(restarted);
    QVERIFY(restarted.loadCallLog(logPath()));
    // After the restart Bernd's call is gone. Clara's line is newest, and the empty row comes from
    // the leading CRLF.
    QCOMPARE(rows(restarted), Rows({{u"Clara"_s, u"4711"_s, u"d"_s, u"t"_s, u"besetzt"_s},
                                    {u"Anna"_s, u"4711"_s, u"d"_s, u"t"_s, u"besetzt"_s},
                                    {QString(), QString(), QString(), QString(), QString()}}));
}

void TestCallListModel::lineBreaksInACallStayInItsLine()
{
    CallListModel model;
    const ModelChecker checker(model);
    QVERIFY(model.loadCallLog(logPath()));
    // The caller field holds a CR and an LF, which would otherwise split this call's log line in
    // two.
    model.addCallRow(u"089\r\n1 \t4711\td\tt"_s, 1);
    QVERIFY(model.endCallRow(1, u"besetzt"_s, logPath()));
    CallListModel restarted;
    const ModelChecker restartedChecker(restarted);
    QVERIFY(restarted.loadCallLog(logPath()));
    // Two rows: the call and the empty row of the new log.
    QCOMPARE(restarted.rowCount(), 2);
    // Each line break character became one space: "089\r\n1 " reads back as "089  1 ".
    QCOMPARE(restarted.cellText(0, 0), u"089  1 "_s);
    QCOMPARE(restarted.cellText(0, 4), u"besetzt"_s);
}

// A user may cut the log short while the list has it mapped: a read of a
// mapped page past the file's end would kill the program. Lines that still
// lie wholly in the file show as before, the others show empty, and calls go
// on being listed and logged. The log spans many pages, so that the cut
// leaves whole mapped pages behind the file's end.
void TestCallListModel::logCutShortUnderTheList_data()
{
    QTest::addColumn<int>("keptLines"); // lines left whole by the cut
    QTest::addColumn<int>("partBytes"); // bytes of the next line left behind them

    // Worked offsets: "inside a line" cuts at 300 * 48 + 17 = 14417. The last row cuts at 19999 *
    // 48 + 47 = 959999, one byte short of the full 960000.
    QTest::newRow("emptied") << 0 << 0;
    QTest::newRow("at a line end") << 300 << 0;
    QTest::newRow("inside a line") << 300 << 17;
    QTest::newRow("last line without its LF") << LongLogLines - 1 << LongLogLineBytes - 1;
}

void TestCallListModel::logCutShortUnderTheList()
{
    QFETCH(int, keptLines);
    QFETCH(int, partBytes);
    writeLog(longLog());
    CallListModel model;
    const ModelChecker checker(model);
    QVERIFY(model.loadCallLog(logPath()));
    // 20,000 rows and no empty row, since the file ends with CRLF.
    QCOMPARE(model.rowCount(), LongLogLines);
    QCOMPARE(model.cellText(LongLogLines - 1, 0), u"Anrufer 00000"_s);

    // The byte count the file is cut to, as computed in the data rows.
    const qint64 cut = qint64(keptLines) * LongLogLineBytes + partBytes;
    QVERIFY(QFile::resize(logPath(), cut));
    // The warning must be announced before it arrives, and it arrives while the cells below are
    // read, not at the resize. For an emptied log it reads "... was cut from 960000 to 0 bytes".
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"rufmon.log.* was cut from \\d+ to %1 bytes"_s.arg(cut)));
    // The newest line on top: the first rows are the ones cut away.
    const auto lineOfRow = [](int row) { return LongLogLines - 1 - row; };
    for (int row = 0; row < LongLogLines; ++row) {
        const bool kept = lineOfRow(row) < keptLines;
        QCOMPARE(model.cellText(row, 0), kept ? u"Anrufer %1"_s.arg(lineOfRow(row), 5, 10, QChar(u'0')) : QString());
        QCOMPARE(model.cellText(row, 4), kept ? u"besetzt"_s : QString());
    }
    // lastLine keeps the line read at load time, without its CRLF, however much was cut.
    QCOMPARE(model.lastLine(), std::optional<QString>(Windows1252::decode(longLogLine(LongLogLines - 1).chopped(2))));

    model.addCallRow(u"Neu\tBüro\t05.12.2026\t12:00:00"_s, 1);
    QVERIFY(model.endCallRow(1, u"Anrufer hat aufgelegt"_s, logPath()));
    // 20,001 rows: the new call sits on top and every old row moves down by one.
    QCOMPARE(model.rowCount(), LongLogLines + 1);
    QCOMPARE(model.cellText(0, 0), u"Neu"_s);
    QCOMPARE(model.cellText(0, 4), u"Anrufer hat aufgelegt"_s);
    QVERIFY(readLog().endsWith("Neu\tB\xfcro\t05.12.2026\t12:00:00\tAnrufer hat aufgelegt\r\n"));
    // The appended line fills a little of the place the cut freed, under
    // rows of lines that are gone; past its end no row shows text.
    const qint64 grown = QFileInfo(logPath()).size();
    for (int row = 0; row < LongLogLines; ++row) {
        const int line = lineOfRow(row);
        if (line < keptLines)
            QCOMPARE(model.cellText(row + 1, 0), u"Anrufer %1"_s.arg(line, 5, 10, QChar(u'0')));
        else if (qint64(line + 1) * LongLogLineBytes > grown)
            QCOMPARE(model.cellText(row + 1, 0), QString());
    }
}

// Replaced whole under the map (an editor saves through a new file), the log
// the list read stays readable until it is read again; then the list shows
// the new one, with the calls logged meanwhile.
void TestCallListModel::logReplacedUnderTheList()
{
    writeLog(longLog());
    CallListModel model;
    const ModelChecker checker(model);
    QVERIFY(model.loadCallLog(logPath()));
    const QByteArray replacement = "neu\t4711\td\tt\tbesetzt\r\n";
    // The path now names a file with one line, while the model still shows the log it loaded.
    QVERIFY(TextFile::writeBytes(logPath(), replacement));

    QCOMPARE(model.rowCount(), LongLogLines);
    QCOMPARE(model.cellText(0, 0), u"Anrufer %1"_s.arg(LongLogLines - 1));
    QCOMPARE(model.cellText(LongLogLines - 1, 0), u"Anrufer 00000"_s);
    model.addCallRow(u"Anna\t4711\td\tt"_s, 1);
    // The end is appended at the path, so it goes into the new file, not the old one that is still
    // shown.
    QVERIFY(model.endCallRow(1, u"keine Antwort"_s, logPath()));
    // The new call is on top and row 1 is still the old log's newest line.
    QCOMPARE(model.cellText(1, 0), u"Anrufer %1"_s.arg(LongLogLines - 1));
    QCOMPARE(readLog(), replacement + "Anna\t4711\td\tt\tkeine Antwort\r\n");

    // Read anew, the list lets go of the old log and shows the new one.
    QVERIFY(model.loadCallLog(logPath()));
    // Two rows and no empty row, since the replacement ends with CRLF.
    QCOMPARE(rows(model), Rows({{u"Anna"_s, u"4711"_s, u"d"_s, u"t"_s, u"keine Antwort"_s},
                                {u"neu"_s, u"4711"_s, u"d"_s, u"t"_s, u"besetzt"_s}}));
}

// A file that tells no size, as the system's own files do, cannot be mapped;
// it is read as it is.
void TestCallListModel::fileWithoutSize()
{
    const QString source = u"/proc/sys/kernel/ostype"_s;
    // The test runs only where this file reports size 0 yet reads as "Linux\n".
    if (QFileInfo(source).size() != 0 || readRaw(source) != "Linux\n")
        QSKIP("no /proc/sys/kernel/ostype here");
    // The log path is a symbolic link to that file, and the load follows it.
    QVERIFY(QFile::link(source, logPath()));
    CallListModel model;
    const ModelChecker checker(model);
    QVERIFY(model.loadCallLog(logPath()));
    // One row: the final LF ends the line and starts no empty row.
    QCOMPARE(rows(model), Rows({{u"Linux"_s, QString(), QString(), QString(), QString()}}));
    QCOMPARE(model.lastLine(), std::optional<QString>(u"Linux"_s));
    // Loading left the link in place; it did not put a regular file in its stead.
    QVERIFY(QFileInfo(logPath()).isSymLink());
}

// The tests run under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCallListModel)
#include "tst_call_list_model.moc"
