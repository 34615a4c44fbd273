// SPDX-License-Identifier: GPL-3.0-or-later
// The browser pane while the box is slow: a loopback box holds one page and
// never answers it; while the pane loads that page the program gives three
// navigations in a row (a reminder's message, a message, the start page), as
// often as asked (default 20 rounds). Prints, for each of the three, the time
// from the navigation to its request's arrival at the box, and how many never
// arrived.

#include "adapters/web_engine_pane.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Records the target of each request with the time it arrived; answers every
// page but the held one.
class TimedBox final : public QObject
{
public:
    explicit TimedBox(QElapsedTimer &clock) : m_clock(clock)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            }
        });
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    struct Arrival
    {
        QByteArray target;
        qint64 nsecs;
    };
    std::vector<Arrival> arrivals;

private:
    void onReadyRead(QTcpSocket *socket)
    {
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray target = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
        arrivals.push_back({target, m_clock.nsecsElapsed()});
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        if (target.startsWith("/held"))
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        socket->disconnectFromHost();
    }

    QElapsedTimer &m_clock;
    QTcpServer m_server;
};

// Runs the event loop until done() or the time is up.
template <typename Done> bool waitFor(Done done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QElapsedTimer clock;
    clock.start();
    TimedBox box(clock);
    WebEnginePane pane;
    pane.widget()->resize(640, 480);
    pane.widget()->show();

    // The first load starts the engine's processes.
    pane.navigate(box.address() + QStringLiteral("/start"));
    waitFor([&] { return !box.arrivals.empty(); }, 60000);

    const QByteArray names[] = {"message?Erinnerung", "message?Hallo", "start"};
    std::vector<double> milliseconds[3];
    int lost = 0;
    for (int round = 0; round < rounds; ++round) {
        const QByteArray suffix = QByteArray::number(round);
        box.arrivals.clear();
        pane.navigate(box.address() + QStringLiteral("/held") + QString::fromLatin1(suffix));
        waitFor([&] { return !box.arrivals.empty(); }, 10000);
        waitFor([] { return false; }, 200);
        const qint64 asked = clock.nsecsElapsed();
        for (const QByteArray &name : names)
            pane.navigate(box.address() + QStringLiteral("/cgi-bin/") + QString::fromLatin1(name + suffix));
        waitFor([&] { return box.arrivals.size() >= 4; }, 2000);
        for (int k = 0; k < 3; ++k) {
            const QByteArray target = "/cgi-bin/" + names[k] + suffix;
            const auto found = std::find_if(box.arrivals.begin(), box.arrivals.end(),
                                            [&](const TimedBox::Arrival &arrival) { return arrival.target == target; });
            if (found == box.arrivals.end()) {
                ++lost;
                if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                    std::printf("lost: %s\n", target.constData());
            } else
                milliseconds[k].push_back(double(found->nsecs - asked) / 1e6);
        }
    }
    // Each navigation a moment after the one before, so that each finds the
    // one before it just issued by the engine and not yet answered.
    std::vector<double> apart;
    int lostApart = 0;
    for (int round = 0; round < rounds; ++round) {
        const QByteArray suffix = QByteArray::number(round);
        box.arrivals.clear();
        const qint64 asked = clock.nsecsElapsed();
        for (int k = 0; k < 3; ++k) {
            pane.navigate(box.address() + QStringLiteral("/cgi-bin/message?apart%1-%2").arg(round).arg(k));
            waitFor([] { return false; }, 2);
        }
        waitFor([&] { return box.arrivals.size() >= 3; }, 3000);
        lostApart += 3 - int(box.arrivals.size());
        if (!box.arrivals.empty())
            apart.push_back(double(box.arrivals.back().nsecs - asked) / 1e6);
        for (int k = 0; k < int(box.arrivals.size()); ++k)
            if (!box.arrivals[k].target.endsWith("apart" + QByteArray::number(round) + '-' + QByteArray::number(k)))
                std::printf("out of order: %s\n", box.arrivals[k].target.constData());
        waitFor([] { return false; }, 100);
    }
    std::sort(apart.begin(), apart.end());
    if (!apart.empty())
        std::printf("three navigations 2 ms apart: the last arrived after median %.1f ms, max %.1f ms\n",
                    apart[apart.size() / 2], apart.back());
    std::printf("rounds %d, requests never arrived: %d\n", rounds, lostApart);

    const char *labels[] = {"reminder message", "message", "start page"};
    for (int k = 0; k < 3; ++k) {
        std::vector<double> &values = milliseconds[k];
        std::sort(values.begin(), values.end());
        if (values.empty())
            continue;
        std::printf("pane busy with a held page, navigation %d (%s): arrived after median %.1f ms, max %.1f ms\n",
                    k + 1, labels[k], values[values.size() / 2], values.back());
    }
    std::printf("rounds %d, requests never arrived: %d\n", rounds, lost);
    return 0;
}
