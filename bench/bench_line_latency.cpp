// SPDX-License-Identifier: GPL-3.0-or-later
// From the line to the box, side by side with the least a client can do:
// the time from a call leaving a simulator (a CONNECT_IND from the line
// simulator through the real libcapi20, a RING line from the call monitor
// simulator, a CID line from the NCID simulator) to the box's message
// request arriving at a loopback box, through the real program (and its line
// helper) and through the anchor (line_anchor: one process that reads the
// same line the same way and sends the same request to the same box).
//
// The clocks are read where an outside observer would: the simulator notes
// when its write began (CLOCK_MONOTONIC, reported by its "written" command),
// the box when the request's bytes arrived (the same clock, on a thread of
// its own that does nothing else). Each side has a simulator of its own, with
// an application id of its own for CAPI (the library's table of ids is one for
// the whole machine). The calls of the two sides alternate, so that both meet
// the same load on a shared machine.
//
// Single calls: each at a random moment, so that any timer of the program is
// met at every phase; median and 95th percentile. Bursts: the time from the
// first write of a burst to the arrival of its last call's request, the
// median of a few bursts; the program and the anchor both give up the oldest
// waiting requests beyond 64, so the count that arrived is printed too.
//
// Usage: bench_line_latency [calls] [program directory] [capi|fritzbox|ncid] [burst size] [keeps|closes]
// (default 40 calls; the directory holding fernpult, by default this bench's
// own; the CAPI line; bursts of 1000 calls, 0 for none; a box that keeps
// connections as HTTP/1.1 allows, or one that closes each after its answer)

#include "core/box/config_file.h"
#include "core/files/text_file.h"
#include "loopback_box.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A simulator of tools/ in a process of its own, driven through its control port.
class Simulator final
{
public:
    bool start(const QString &script, const QString &kind, const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"),
                        QStringList{QStringLiteral(FERNPULT_SOURCE_DIR "/tools/") + script, QStringLiteral("--port"),
                                    QStringLiteral("0"), QStringLiteral("--control-port"), QStringLiteral("0"),
                                    QStringLiteral("--quiet")} +
                            arguments);
        if (!m_process.waitForStarted(20000))
            return false;
        QDeadlineTimer deadline(20000);
        while (!m_process.canReadLine() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        const QRegularExpressionMatch ports =
            QRegularExpression(kind + QStringLiteral(R"(=127\.0\.0\.1:(\d+) control=127\.0\.0\.1:(\d+))"))
                .match(QString::fromUtf8(m_process.readLine()));
        if (!ports.hasMatch())
            return false;
        m_port = ports.captured(1).toUShort();
        m_control.connectToHost(QHostAddress::LocalHost, ports.captured(2).toUShort());
        return m_control.waitForConnected(10000);
    }
    ~Simulator()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    quint16 port() const { return m_port; }

    // The last answer line, "ok ..." or "error ...".
    QString command(const QString &line, int timeoutMs = 60000)
    {
        m_control.write(line.toUtf8() + '\n');
        m_control.flush();
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (!m_control.canReadLine() && m_control.waitForReadyRead(int(deadline.remainingTime()))) {
            }
            while (m_control.canReadLine()) {
                const QString answer = QString::fromUtf8(m_control.readLine()).trimmed();
                if (answer.startsWith(u"ok") || answer.startsWith(u"error"))
                    return answer;
            }
        }
        return QStringLiteral("error no answer");
    }

    // When the first write since the last question began; nothing without one.
    std::optional<qint64> firstWrite()
    {
        const QRegularExpressionMatch found = QRegularExpression(QStringLiteral(R"(^ok writes=\d+ first=(\d+))"))
                                                  .match(command(QStringLiteral("written")));
        if (!found.hasMatch())
            return std::nullopt;
        return found.captured(1).toLongLong();
    }

private:
    QProcess m_process;
    QTcpSocket m_control;
    quint16 m_port = 0;
};

// What each source's simulator is told.
struct Source
{
    QString script;
    QString kind;
    QString ready;
    QString call;  // %1: the caller without its leading 0
    QString burst; // %1: the count, %2: the callers' prefix without the leading 0
};

Source sourceFor(const QString &name)
{
    if (name == u"fritzbox")
        return {QStringLiteral("call_monitor_simulator.py"), QStringLiteral("monitor"),
                QStringLiteral("wait-clients 1 30"), QStringLiteral("ring 0%1 4711"),
                QStringLiteral("burst %1 0%2 4711")};
    if (name == u"ncid")
        return {QStringLiteral("ncid_simulator.py"), QStringLiteral("ncid"), QStringLiteral("wait-clients 1 30"),
                QStringLiteral("cid 0%1 --line 4711"), QStringLiteral("burst %1 0%2 --line 4711")};
    return {QStringLiteral("line_simulator.py"), QStringLiteral("capi"),
            QStringLiteral("wait-registered 1 30 --listening"), QStringLiteral("call 4711 %1"),
            QStringLiteral("burst %1 4711 %2")};
}

// What arrives at the box for a call from callernr.
QByteArray requestMark(const QString &callernr)
{
    return "von%20" + callernr.toLatin1() + "%20an";
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

// One side of the comparison: its simulator and what reads it.
struct Side
{
    Side(const char *sideName, char sideDigit) : name(sideName), digit(sideDigit) {}

    const char *name;
    char digit; // in every caller of this side, so that the box tells the sides apart
    Simulator simulator;
    QProcess process;
    QTemporaryDir home;
};

// The time from the simulator's write to the request of caller at the box, in ms.
std::optional<double> oneCall(Side &side, const Source &source, LoopbackBox &box, const QString &caller)
{
    const qsizetype before = box.count(requestMark(u'0' + caller));
    side.simulator.firstWrite();
    if (!side.simulator.command(source.call.arg(caller)).startsWith(u"ok"))
        return std::nullopt;
    // Asked only once the call is through: the question would take a share
    // of the two processors from the call itself.
    const std::optional<LoopbackBox::Arrival> arrival = box.waitFor(requestMark(u'0' + caller), 10000, before);
    const std::optional<qint64> written = side.simulator.firstWrite();
    if (!written || !arrival)
        return std::nullopt;
    return double(arrival->ns - *written) / 1e6;
}

// The time from a burst's first write to its last call's request at the box, in ms.
std::optional<double> oneBurst(Side &side, const Source &source, LoopbackBox &box, int count, const QString &prefix,
                               qsizetype &arrived)
{
    side.simulator.firstWrite();
    if (!side.simulator.command(source.burst.arg(count).arg(prefix)).startsWith(u"ok"))
        return std::nullopt;
    const std::optional<LoopbackBox::Arrival> arrival =
        box.waitFor(requestMark(u'0' + prefix + QString::number(count)), 120000);
    const std::optional<qint64> written = side.simulator.firstWrite();
    if (!written || !arrival)
        return std::nullopt;
    // What else is still under way arrives meanwhile.
    qsizetype before = -1;
    while (before != box.arrivals()) {
        before = box.arrivals();
        QThread::msleep(500);
    }
    arrived = box.count("von%200" + prefix.toLatin1());
    return double(arrival->ns - *written) / 1e6;
}

void writeProgramDirectory(const QDir &directory, const QString &programDirectory, quint16 boxPort,
                           const QString &source, quint16 sourcePort)
{
    QDir().mkpath(directory.path());
    for (const QString &name : {QStringLiteral("fernpult"), QStringLiteral("fernpult-line")}) {
        if (QFile::exists(programDirectory + u'/' + name))
            QFile::copy(programDirectory + u'/' + name, directory.filePath(name));
    }
    for (const QString &name : QDir(QStringLiteral(FERNPULT_SOURCE_DIR "/data")).entryList(QDir::Files))
        QFile::copy(QStringLiteral(FERNPULT_SOURCE_DIR "/data/") + name, directory.filePath(name));
    ConfigValues values;
    values.boxip = QStringLiteral("127.0.0.1:%1").arg(boxPort);
    ConfigFile::WriteConfigFile(directory.filePath(QStringLiteral("config.ini")), values, true);
    // MSN 4711 reported on box 1, with neither date nor time.
    QStringList settings{QString(),           QString(),           QStringLiteral("1"),        QStringLiteral("d"),
                         QStringLiteral("p"), QStringLiteral("0"), QStringLiteral("0"),        QStringLiteral("1"),
                         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4711 Büro")};
    for (int k = 1; k < 10; ++k)
        settings << QStringLiteral(" ");
    for (int k = 0; k < 10; ++k)
        settings << (k == 0 ? QStringLiteral("1") : QStringLiteral("0")) << QStringLiteral("0");
    TextFile::writeLines(directory.filePath(QStringLiteral("rufmon.ini")), settings);
    if (source != u"capi") {
        QFile equipment(directory.filePath(QStringLiteral("fernpult.ini")));
        equipment.open(QIODevice::WriteOnly);
        equipment.write("[Anrufquelle]\nArt=" + source.toLatin1() +
                        "\nAdresse=127.0.0.1:" + QByteArray::number(sourcePort) + "\n");
    }
}

void writeCapi20rc(const QTemporaryDir &home, quint16 port)
{
    QFile rc(home.filePath(QStringLiteral(".capi20rc")));
    rc.open(QIODevice::WriteOnly);
    rc.write("REMOTE fritzbox 127.0.0.1 " + QByteArray::number(port) + "\nTRACELEVEL 0\n");
}

QProcessEnvironment environmentWithHome(const QTemporaryDir &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

void printLine(const char *what, const std::vector<double> &program, const std::vector<double> &anchor)
{
    if (program.empty() || anchor.empty()) {
        std::printf("  %s: no figures\n", what);
        return;
    }
    const double programMedian = percentile(program, 0.5);
    const double anchorMedian = percentile(anchor, 0.5);
    std::printf("  %s: program median %.2f ms (p95 %.2f, %zu runs), anchor median %.2f ms (p95 %.2f): %.1fx\n", what,
                programMedian, percentile(program, 0.95), program.size(), anchorMedian, percentile(anchor, 0.95),
                programMedian / anchorMedian);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int calls = arguments.size() > 1 ? arguments[1].toInt() : 40;
    const QString programDirectory = arguments.size() > 2 ? arguments[2] : app.applicationDirPath();
    const QString sourceName = arguments.size() > 3 ? arguments[3] : QStringLiteral("capi");
    const int burstSize = arguments.size() > 4 ? arguments[4].toInt() : 1000;
    const bool boxKeeps = arguments.size() <= 5 || arguments[5] != u"closes";
    const Source source = sourceFor(sourceName);
    constexpr int bursts = 3;

    LoopbackBox box(boxKeeps);
    Side program("program", '1');
    Side anchor("anchor", '2');
    // Application ids of their own, from a range the tests (1, 7 and random
    // starts) rarely meet.
    const int firstId = 600 + QRandomGenerator::global()->bounded(200);
    QStringList programArguments;
    QStringList anchorArguments;
    if (sourceName == u"capi") {
        programArguments = {QStringLiteral("--first-appl-id"), QString::number(firstId)};
        anchorArguments = {QStringLiteral("--first-appl-id"), QString::number(firstId + 200)};
    }
    if (!program.simulator.start(source.script, source.kind, programArguments) ||
        !anchor.simulator.start(source.script, source.kind, anchorArguments)) {
        std::fprintf(stderr, "a simulator did not start\n");
        return 1;
    }

    QTemporaryDir root;
    const QDir directory(root.filePath(QStringLiteral("program")));
    writeProgramDirectory(directory, programDirectory, box.port(), sourceName, program.simulator.port());
    writeCapi20rc(program.home, program.simulator.port());
    writeCapi20rc(anchor.home, anchor.simulator.port());
    program.process.setProcessEnvironment(environmentWithHome(program.home));
    program.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.process.setWorkingDirectory(root.path());
    program.process.start(directory.filePath(QStringLiteral("fernpult")), {});
    if (!program.simulator.command(source.ready).startsWith(u"ok")) {
        std::fprintf(stderr, "the program did not register or connect\n");
        return 1;
    }
    // The start-up requests are no calls.
    QThread::msleep(1500);

    // The anchor sends what the program sends: its request for a first call,
    // with the caller's place marked.
    const QString probe = QStringLiteral("309999991");
    if (!oneCall(program, source, box, probe)) {
        std::fprintf(stderr, "the program's first call never reached the box\n");
        return 1;
    }
    QByteArray request = box.waitFor(requestMark(u'0' + probe), 0)->head + "\r\n\r\n";
    request.replace("0" + probe.toLatin1(), "{N}");
    const QString requestPath = root.filePath(QStringLiteral("request.txt"));
    QFile requestFile(requestPath);
    requestFile.open(QIODevice::WriteOnly);
    requestFile.write(request);
    requestFile.close();
    anchor.process.setProcessEnvironment(environmentWithHome(anchor.home));
    anchor.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    anchor.process.start(QStringLiteral(LINE_ANCHOR_EXECUTABLE), {sourceName, QString::number(anchor.simulator.port()),
                                                                  QString::number(box.port()), requestPath});
    if (!anchor.process.waitForReadyRead(30000) || !anchor.simulator.command(source.ready).startsWith(u"ok")) {
        std::fprintf(stderr, "the anchor did not register or connect\n");
        return 1;
    }
    const QString second = QStringLiteral("309999992");
    oneCall(program, source, box, second);
    oneCall(anchor, source, box, second);
    const QByteArrayList secondHeads = box.heads(requestMark(u'0' + second));
    const bool sameRequest = secondHeads.size() == 2 && secondHeads[0] == secondHeads[1];
    if (!sameRequest)
        std::fprintf(stderr, "%s\n", secondHeads.join("\n----\n").constData());
    std::printf("%s, a box that %s connections; the anchor's request is %s the program's\n", qPrintable(sourceName),
                boxKeeps ? "keeps" : "closes", sameRequest ? "the same as" : "NOT the same as");

    std::vector<double> single[2];
    QRandomGenerator random(4711);
    for (int i = 0; i < calls; ++i) {
        for (int k = 0; k < 2; ++k) {
            Side &side = (i + k) % 2 == 0 ? program : anchor;
            QThread::msleep(random.bounded(1000));
            const QString caller =
                QStringLiteral("3012%1%2").arg(QChar::fromLatin1(side.digit)).arg(i, 4, 10, QChar(u'0'));
            if (const std::optional<double> ms = oneCall(side, source, box, caller))
                single[&side == &program ? 0 : 1].push_back(*ms);
            else
                std::fprintf(stderr, "%s: call %d never reached the box\n", side.name, i);
        }
    }
    printLine("one call", single[0], single[1]);

    if (burstSize > 0) {
        std::vector<double> burst[2];
        qsizetype arrived[2] = {0, 0};
        for (int r = 0; r < bursts; ++r) {
            for (int k = 0; k < 2; ++k) {
                Side &side = (r + k) % 2 == 0 ? program : anchor;
                const QString prefix = QStringLiteral("3013%1%2").arg(QChar::fromLatin1(side.digit)).arg(r);
                qsizetype count = 0;
                if (const std::optional<double> ms = oneBurst(side, source, box, burstSize, prefix, count)) {
                    burst[&side == &program ? 0 : 1].push_back(*ms);
                    arrived[&side == &program ? 0 : 1] += count;
                } else {
                    std::fprintf(stderr, "%s: the burst's last call never reached the box\n", side.name);
                }
            }
        }
        printLine(qPrintable(QStringLiteral("burst of %1 calls").arg(burstSize)), burst[0], burst[1]);
        std::printf("  requests that reached the box per burst: program %.0f, anchor %.0f (the rest were given up "
                    "waiting, as the limit of 64 says)\n",
                    burst[0].empty() ? 0.0 : double(arrived[0]) / double(burst[0].size()),
                    burst[1].empty() ? 0.0 : double(arrived[1]) / double(burst[1].size()));
    }

    // Ended between two library calls, so that it leaves the library's lock free.
    anchor.process.terminate();
    if (!anchor.process.waitForFinished(5000))
        anchor.process.kill();
    program.process.kill();
    program.process.waitForFinished(5000);
    return single[0].empty() || single[1].empty() ? 1 : 0;
}
