// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up with a large call log: reading it into the call list against the
// time `wc -l` takes to count the same file's lines, the memory the list
// keeps for it, and rows added on top.

#include "core/callerid/calllist/call_list_model.h"
#include "core/files/windows1252.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The row count every check expects: timeWc compares the `wc -l` count with it, and timeLoad and
// timeAddRows compare rowCount with it.
constexpr int LogLines = 1'000'000;
// Odd, so that median takes the middle of the sorted times: index 2 of the five.
constexpr int Runs = 5;
// Rows of a screenful. Main's output says each row has 5 cells.
constexpr int ScreenRows = 40;
constexpr int AddedRows = 10'000;
// The baseline log: its load's memory is subtracted from the large log's, which leaves what the
// extra lines cost.
constexpr int SmallLogLines = 10;
constexpr int ScrollRepaints = 200;

// The fixed seed makes every run write the same bytes. Each line is a number, a space, a name,
// then tab-separated MSN, date, time and reason, ending in "\r\n". The empty name gives lines with
// nothing between the space and the first tab.
QByteArray makeLog()
{
    const std::array<QString, 8> names = {u"Müller, Hans"_s,   u"Schröder, Jürgen"_s, u"Weiß, Anna"_s,
                                          u"Bäckerei Größl"_s, u"Dr. Käßbohrer"_s,    QString(),
                                          u"Praxis Ölmühle"_s, u"Zahnärztin Groß"_s};
    const std::array<QString, 4> msns = {u"Büro (0891234560)"_s, u"Privat (0891234561)"_s, u"Fax (0891234562)"_s,
                                         u"0891234563"_s};
    const std::array<QString, 4> reasons = {u"Anrufer hat aufgelegt"_s, u"keine Antwort"_s, u"besetzt"_s,
                                            u"Anruf abgewiesen"_s};
    QRandomGenerator random(20261212);
    QByteArray log;
    // An estimate of 80 bytes a line; append grows the array if the lines are longer.
    log.reserve(qsizetype(LogLines) * 80);
    for (int i = 0; i < LogLines; ++i) {
        // The upper bound is exclusive, so the digits are always nine and the number eleven
        // characters long, e.g. "08123456789".
        const QString number = u"08"_s + QString::number(random.bounded(100000000, 999999999));
        // Day 1 to 28 and month 1 to 12, zero-padded to two digits, so every date is valid, e.g.
        // "07.03.2026".
        const QString line = number + u' ' + names[random.bounded(int(names.size()))] + u'\t' +
                             msns[random.bounded(int(msns.size()))] + u'\t' +
                             u"%1.%2.2026"_s.arg(random.bounded(1, 29), 2, 10, QChar(u'0'))
                                 .arg(random.bounded(1, 13), 2, 10, QChar(u'0')) +
                             u'\t' +
                             u"%1:%2:%3"_s.arg(random.bounded(24), 2, 10, QChar(u'0'))
                                 .arg(random.bounded(60), 2, 10, QChar(u'0'))
                                 .arg(random.bounded(60), 2, 10, QChar(u'0')) +
                             u'\t' + reasons[random.bounded(int(reasons.size()))];
        log.append(Windows1252::encode(line));
        log.append("\r\n");
    }
    return log;
}

// Takes its own copy, so the caller's order is kept. For an even count it returns the upper
// middle: index 100 of 200.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The timer also covers starting the wc process. Any failure exits the whole bench, so a wrong
// file never yields a figure.
double timeWc(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QProcess wc;
    wc.start(u"wc"_s, {u"-l"_s, path});
    if (!wc.waitForFinished(-1) || wc.exitCode() != 0) {
        std::fprintf(stderr, "wc -l failed\n");
        std::exit(1);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // wc prints "count path"; the first field must equal LogLines, which holds because each line
    // ends in one "\n" after its "\r".
    if (wc.readAllStandardOutput().trimmed().split(' ').first().toInt() != LogLines) {
        std::fprintf(stderr, "wc -l counted a different number of lines\n");
        std::exit(1);
    }
    return ms;
}

// Start-up as the window sees it: the log read into the list, the row count
// for the scroll bar and the cells of the first screenful.
double timeLoad(const QString &path, QString *topCell)
{
    QElapsedTimer timer;
    timer.start();
    // The model is built inside the timer, so its construction counts towards the load time.
    CallListModel model;
    if (!model.loadCallLog(path)) {
        std::fprintf(stderr, "loadCallLog failed\n");
        std::exit(1);
    }
    const int rows = model.rowCount();
    qsizetype characters = 0;
    // std::min keeps a list shorter than a screen from being read past its end.
    for (int row = 0; row < std::min(rows, ScreenRows); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            characters += model.data(model.index(row, column)).toString().size();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // The checks come after the timer stops, so they cost nothing in the figure. characters == 0
    // catches a list whose cells decode to nothing.
    if (rows != LogLines || characters == 0) {
        std::fprintf(stderr, "the list holds %d rows\n", rows);
        std::exit(1);
    }
    *topCell = model.cellText(0, 0);
    return ms;
}

// Resident memory of this process in kB, from /proc/self/status: anonymous
// pages (the heap, the process's own) and file-backed ones (a map's pages).
struct Memory
{
    // -1 stays when the file cannot be opened or the field is missing; printMemoryAfterLoad then
    // exits with 1.
    qint64 anonKb = -1;
    qint64 fileKb = -1;
};

Memory readMemory()
{
    Memory memory;
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    // simplified() collapses "RssAnon:\t  12345 kB" to single spaces, so fields[1] is the number
    // of kB.
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "RssAnon:")
            memory.anonKb = fields[1].toLongLong();
        else if (fields[0] == "RssFile:")
            memory.fileKb = fields[1].toLongLong();
    }
    return memory;
}

// The list's memory is measured in a process of its own for each log, so
// that what an earlier load freed but the allocator kept does not count.
int printMemoryAfterLoad(const QString &path)
{
    // Runs only in the child started with --memory. It writes "anon file" on one line for
    // memoryAfterLoad to parse, and its exit code tells whether both figures were found.
    CallListModel model;
    if (!model.loadCallLog(path))
        return 1;
    const int rows = model.rowCount();
    // The first screenful's cells are read as the window would read them, but not kept.
    for (int row = 0; row < std::min(rows, ScreenRows); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            model.data(model.index(row, column));
    }
    const Memory memory = readMemory();
    std::printf("%lld %lld\n", static_cast<long long>(memory.anonKb), static_cast<long long>(memory.fileKb));
    return memory.anonKb < 0 || memory.fileKb < 0 ? 1 : 0;
}

Memory memoryAfterLoad(const QString &path)
{
    QProcess child;
    // The bench starts itself again; main sends "--memory path" to printMemoryAfterLoad.
    child.start(QCoreApplication::applicationFilePath(), {u"--memory"_s, path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "measuring the memory failed\n");
        std::exit(1);
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2) {
        std::fprintf(stderr, "measuring the memory gave no figures\n");
        std::exit(1);
    }
    return {fields[0].toLongLong(), fields[1].toLongLong()};
}

// A repaint while scrolling: the cells of one screenful somewhere in the
// log, each cut out of the file and decoded anew, in microseconds.
double timeScreenful(const QString &path)
{
    CallListModel model;
    model.loadCallLog(path);
    QRandomGenerator random(4711);
    std::vector<double> times;
    qsizetype characters = 0;
    for (int repaint = 0; repaint < ScrollRepaints; ++repaint) {
        // bounded's upper bound is exclusive, so top + ScreenRows never exceeds rowCount. With
        // 1,000,000 rows top is at most 999,959.
        const int top = random.bounded(model.rowCount() - ScreenRows);
        QElapsedTimer timer;
        timer.start();
        for (int row = top; row < top + ScreenRows; ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                characters += model.data(model.index(row, column)).toString().size();
        }
        // Nanoseconds / 1e3 gives microseconds, one figure per repaint.
        times.push_back(double(timer.nsecsElapsed()) / 1e3);
    }
    if (characters == 0) {
        std::fprintf(stderr, "the screenfuls were empty\n");
        std::exit(1);
    }
    // The median of 200 screenfuls is sorted index 100.
    return median(times);
}

double timeAddRows(const QString &path)
{
    CallListModel model;
    model.loadCallLog(path);
    const QString callline = u"0891234567 Müller, Hans\tBüro (0891234560)\t12.12.2026\t23:51:38"_s;
    QElapsedTimer timer;
    timer.start();
    // Each row gets its own quint32, 0 to 9,999, next to the same call line.
    for (int i = 0; i < AddedRows; ++i)
        model.addCallRow(callline, quint32(i));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // The count must rise by exactly AddedRows on top of the loaded log.
    if (model.rowCount() != LogLines + AddedRows) {
        std::fprintf(stderr, "addCallRow lost rows\n");
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The child mode must be chosen before the large log is generated, or the child would build it
    // too.
    if (argc == 3 && qstrcmp(argv[1], "--memory") == 0)
        return printMemoryAfterLoad(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(u"rufmon.log"_s);
    const QByteArray log = makeLog();
    {
        // The QFile closes at the end of its block, so the file is complete before wc or the
        // loader read it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size())
            return 1;
    }
    const QString smallPath = dir.filePath(u"rufmon-klein.log"_s);
    {
        qsizetype end = 0;
        // Each search starts at the previous end and steps past "\r\n". If the first line's "\r\n"
        // is at byte 78, end becomes 80. After ten lines end is the small file's size.
        for (int line = 0; line < SmallLogLines; ++line)
            end = log.indexOf("\r\n", end) + 2;
        QFile file(smallPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(log.first(end)) != end)
            return 1;
    }
    // The log ends in "\r\n" at size - 2, so searching back from size - 3 finds the end of the
    // line before the last one, and + 2 gives the last line's start.
    const qsizetype lastLineStart = log.lastIndexOf("\r\n", log.size() - 3) + 2;
    // The last line's text up to its first tab: the number, a space and the name. The list is
    // expected to show this newest line in its top row.
    const QString expectedTop = Windows1252::decode(
        QByteArrayView(log).sliced(lastLineStart).first(log.indexOf('\t', lastLineStart) - lastLineStart));

    // One untimed pass of each, so that both find the file in the page cache.
    QString topCell;
    // Timing starts only after this untimed pass.
    timeWc(path);
    timeLoad(path, &topCell);
    std::vector<double> wcTimes;
    std::vector<double> loadTimes;
    // wc and the load alternate, so both meet the same cache state run by run.
    for (int run = 0; run < Runs; ++run) {
        wcTimes.push_back(timeWc(path));
        loadTimes.push_back(timeLoad(path, &topCell));
    }
    // topCell holds the last timed run's top cell.
    if (topCell != expectedTop) {
        std::fprintf(stderr, "the top row is not the log's last line\n");
        return 1;
    }
    const double wc = median(wcTimes);
    const double load = median(loadTimes);
    const double add = timeAddRows(path);
    const double screenful = timeScreenful(path);
    const Memory small = memoryAfterLoad(smallPath);
    const Memory large = memoryAfterLoad(path);
    // Each child's own baseline is removed by the subtraction; kB * 1024 / 1e6 gives decimal MB,
    // e.g. 51,200 kB gives 52.4 MB.
    const double ownMb = double(large.anonKb - small.anonKb) * 1024 / 1e6;
    const double fileMb = double(large.fileKb - small.fileKb) * 1024 / 1e6;

    QTextStream out(stdout);
    out << "call log: " << LogLines << " lines, " << QString::number(double(log.size()) / 1e6, 'f', 1) << " MB ("
        << QString::number(double(log.size()) / LogLines, 'f', 1) << " bytes per line)\n";
    out << "wc -l:                              " << QString::number(wc, 'f', 1) << " ms (median of " << Runs << ")\n";
    out << "loadCallLog + rowCount + " << ScreenRows << "x5 cells: " << QString::number(load, 'f', 1)
        << " ms (median of " << Runs << ")\n";
    // The goal printed here is a load at most ten times as long as `wc -l`.
    out << "ratio to wc -l:                     " << QString::number(load / wc, 'f', 1) << " (at most 10 wanted)\n";
    out << ScreenRows << "x5 cells at a place scrolled to:     " << QString::number(screenful, 'f', 1)
        << " us (median of " << ScrollRepaints << ")\n";
    // ownMb * 1e6 / log.size() is the bytes owned per byte of log, held against 0.2.
    out << "memory the process owns (RssAnon) over a " << SmallLogLines
        << "-line log: " << QString::number(ownMb, 'f', 1) << " MB, "
        << QString::number(ownMb * 1e6 / double(log.size()), 'f', 2) << " x the file (at most 0.2 wanted)\n";
    out << "file-backed resident pages (RssFile) over the same: " << QString::number(fileMb, 'f', 1)
        << " MB: clean pages of a map of the log, the kernel's page cache, shared and dropped under memory pressure\n";
    out << "addCallRow x " << AddedRows << ":                " << QString::number(add, 'f', 1) << " ms\n";
    return 0;
}
