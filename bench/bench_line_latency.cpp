// From the line to the box: the time from a CONNECT_IND leaving the line
// simulator (or a call line leaving the call monitor or caller-id server
// simulator) to the box's message request arriving at a loopback box,
// through the real program (and its line helper where it has one) and the
// real libcapi20. Prints median and 95th percentile over a number of calls,
// each at a random moment, so that any timer of the program is met at every
// phase.
//
// Usage: bench_line_latency [calls] [program directory] [capi|fritzbox|ncid]
// (default 40 calls; the directory holding fernpult, by default this bench's
// own; the CAPI line)

#include "core/box/config_file.h"
#include "core/files/text_file.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A box that notes when each message request arrives.
class Box final : public QObject
{
public:
    Box()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    if (head.contains(" /cgi-bin/message"))
                        arrivals.push_back(m_clock.nsecsElapsed());
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    void start(const QElapsedTimer &clock) { m_clock = clock; }

    std::vector<qint64> arrivals;

private:
    QTcpServer m_server;
    QElapsedTimer m_clock;
};

class Control final
{
public:
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(10000);
    }
    QString command(const QString &line)
    {
        m_socket.write(line.toUtf8() + '\n');
        m_socket.flush();
        QString last;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            while (!m_socket.canReadLine() && m_socket.waitForReadyRead(100))
                QCoreApplication::processEvents();
            while (m_socket.canReadLine()) {
                last = QString::fromUtf8(m_socket.readLine()).trimmed();
                if (last.startsWith(u"ok") || last.startsWith(u"error"))
                    return last;
            }
            QCoreApplication::processEvents();
        }
        return last;
    }

private:
    QTcpSocket m_socket;
};

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return done();
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 40;
    const QString programDirectory = argc > 2 ? QString::fromLocal8Bit(argv[2]) : app.applicationDirPath();
    const QString source = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("capi");
    struct Simulator
    {
        const char *script;
        const char *kind;
        const char *ready;
        const char *call; // %1: a number that differs from call to call
        const char *what;
    };
    const Simulator simulator =
        source == u"fritzbox"
            ? Simulator{"call_monitor_simulator.py", "monitor", "wait-clients 1 30", "ring 030123%1 4711", "RING line"}
        : source == u"ncid"
            ? Simulator{"ncid_simulator.py", "ncid", "wait-clients 1 30", "cid 030123%1 --line 4711", "CID line"}
            : Simulator{"line_simulator.py", "capi", "wait-registered 1 1 --listening", "call 4711 30123%1",
                        "CONNECT_IND"};

    QProcess line;
    line.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    line.start(QStringLiteral("python3"),
               {QStringLiteral(FERNPULT_SOURCE_DIR "/tools/") + QString::fromLatin1(simulator.script),
                QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--control-port"), QStringLiteral("0"),
                QStringLiteral("--quiet")});
    line.waitForReadyRead(20000);
    const QRegularExpressionMatch ports =
        QRegularExpression(QString::fromLatin1(simulator.kind) +
                           QStringLiteral(R"(=127\.0\.0\.1:(\d+) control=127\.0\.0\.1:(\d+))"))
            .match(QString::fromUtf8(line.readLine()));
    Control control;
    if (!ports.hasMatch() || !control.connectTo(ports.captured(2).toUShort())) {
        std::fprintf(stderr, "the line simulator did not start\n");
        return 1;
    }

    Box box;
    QTemporaryDir root;
    const QDir directory(root.filePath(QStringLiteral("program")));
    QDir().mkpath(directory.path());
    QDir().mkpath(root.filePath(QStringLiteral("home")));
    for (const QString &name : {QStringLiteral("fernpult"), QStringLiteral("fernpult-line")}) {
        if (QFile::exists(programDirectory + u'/' + name))
            QFile::copy(programDirectory + u'/' + name, directory.filePath(name));
    }
    for (const QString &name : QDir(QStringLiteral(FERNPULT_SOURCE_DIR "/data")).entryList(QDir::Files))
        QFile::copy(QStringLiteral(FERNPULT_SOURCE_DIR "/data/") + name, directory.filePath(name));
    ConfigValues values;
    values.boxip = QStringLiteral("127.0.0.1:%1").arg(box.port());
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
    QFile rc(root.filePath(QStringLiteral("home/.capi20rc")));
    rc.open(QIODevice::WriteOnly);
    rc.write("REMOTE fritzbox 127.0.0.1 " + ports.captured(1).toLatin1() + "\nTRACELEVEL 0\n");
    rc.close();
    if (source != u"capi") {
        QFile equipment(directory.filePath(QStringLiteral("fernpult.ini")));
        equipment.open(QIODevice::WriteOnly);
        equipment.write("[Anrufquelle]\nArt=" + source.toLatin1() +
                        "\nAdresse=127.0.0.1:" + ports.captured(1).toLatin1() + "\n");
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setWorkingDirectory(root.path());
    program.start(directory.filePath(QStringLiteral("fernpult")), {});

    QElapsedTimer clock;
    clock.start();
    box.start(clock);
    if (!waitFor([&] { return control.command(QString::fromLatin1(simulator.ready)).startsWith(u"ok"); }, 30000)) {
        std::fprintf(stderr, "the program did not register or connect\n");
        return 1;
    }
    // The start-up requests are no calls.
    QThread::msleep(1500);
    QCoreApplication::processEvents();

    std::vector<double> milliseconds;
    QRandomGenerator random(4711);
    for (int i = 0; i < calls; ++i) {
        QThread::msleep(random.bounded(1000));
        const size_t before = box.arrivals.size();
        const qint64 sent = clock.nsecsElapsed();
        if (!control.command(QString::fromLatin1(simulator.call).arg(i)).startsWith(u"ok"))
            break;
        if (!waitFor([&] { return box.arrivals.size() > before; }, 10000)) {
            std::fprintf(stderr, "call %d never reached the box\n", i);
            break;
        }
        milliseconds.push_back(double(box.arrivals[before] - sent) / 1e6);
    }
    program.kill();
    program.waitForFinished(5000);
    line.terminate();
    line.waitForFinished(5000);
    if (milliseconds.empty())
        return 1;
    std::printf("%s -> box request over %zu calls (%s): median %.1f ms, p95 %.1f ms, max %.1f ms\n", simulator.what,
                milliseconds.size(),
                source != u"capi"                                                    ? "network call source"
                : QFile::exists(programDirectory + QStringLiteral("/fernpult-line")) ? "with the line helper"
                                                                                     : "without a line helper",
                percentile(milliseconds, 0.5), percentile(milliseconds, 0.95),
                *std::max_element(milliseconds.begin(), milliseconds.end()));
    return 0;
}
