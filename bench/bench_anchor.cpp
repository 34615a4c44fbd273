// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for bench_idle: a bare Qt program of the same kind, a main
// window with a web view on a loopback page and a status bar clock written
// once a second, nothing else. Prints the same figures.
//
// Usage: bench_anchor [seconds]

#include "paint_counter.h"
#include "process_usage.h"
#include "ui/common/twips.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    int seconds = 60;
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        if (argument.toInt() > 0)
            seconds = argument.toInt();
    }

    // A box's start page, as small as it gets.
    QTcpServer page;
    page.listen(QHostAddress::LocalHost);
    QObject::connect(&page, &QTcpServer::newConnection, &page, [&page] {
        while (QTcpSocket *socket = page.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                const QByteArray body = "<html><head><title>Box</title></head><body><p>Box</p></body></html>";
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });

    QMainWindow window;
    auto *view = new QWebEngineView(&window);
    window.setCentralWidget(view);
    view->load(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(page.serverPort())));
    // The main window's size: each repaint composes the whole window, so the
    // cost grows with its area.
    window.menuBar()->addMenu(QStringLiteral("Datei"));
    window.resize(Twips::toPixels(14955), Twips::toPixels(9720) + window.menuBar()->sizeHint().height());
    window.show();

    QTimer clock;
    clock.setInterval(1000);
    QObject::connect(&clock, &QTimer::timeout, &window,
                     [&window] { window.statusBar()->showMessage(QTime::currentTime().toString()); });
    clock.start();

    const ProcessUsage usage;
    QTimer::singleShot(5000, &app, [&] {
        auto *statusPaints = new PaintCounter(&app);
        window.statusBar()->installEventFilter(statusPaints);
        const ProcessUsage::Reading before = usage.read();
        QElapsedTimer elapsed;
        elapsed.start();
        QTimer::singleShot(seconds * 1000, &app, [=, &usage] {
            const double wall = double(elapsed.elapsed()) / 1000.0;
            std::printf("anchor idle for %.1f s, window with web view and status bar clock shown:\n", wall);
            ProcessUsage::print(before, usage.read(), wall);
            std::printf("  status bar paints:                  %6.1f per second\n", double(statusPaints->count) / wall);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    return QApplication::exec();
}
