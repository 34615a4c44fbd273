// SPDX-License-Identifier: GPL-3.0-or-later
// The program at rest: main window shown, caller display polling a simulated
// line, three reminders waiting, the browser pane on a loopback box; with
// --reminders-window the reminders window is shown too. Prints the CPU time
// and context switches of all threads of the program and its web engine
// helpers over a while (default 60 s), and how often the status bar and the
// progress bar were painted.
//
// Usage: bench_idle [seconds] [--reminders-window]

#include "app/program_parts.h"
#include "core/box/config_file.h"
#include "paint_counter.h"
#include "process_usage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// Counts the timer events the main thread delivers: each one is a wake-up.
class TimerEventCounter final : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
    long count = 0;
};

long voluntarySwitchesOfMainThread()
{
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(getpid()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression pattern(QStringLiteral("voluntary_ctxt_switches:\\s*(\\d+)"));
    return pattern.match(QString::fromLatin1(status.readAll())).captured(1).toLong();
}

// A figure taken without its set-up would be a wrong figure.
int setUpFailed(const char *what)
{
    std::fprintf(stderr, "set-up failed: %s\n", what);
    return 1;
}

// The line helper runs as a child of this process, where there is one.
long voluntarySwitchesOfLineHelpers()
{
    long switches = 0;
    const QRegularExpression pattern(QStringLiteral("voluntary_ctxt_switches:\\s*(\\d+)"));
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile status(QStringLiteral("/proc/") + pid + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(status.readAll());
        if (!text.startsWith(QStringLiteral("Name:\tfernpult-line")) ||
            !text.contains(QStringLiteral("\nPPid:\t%1\n").arg(getpid())))
            continue;
        switches += pattern.match(text).captured(1).toLong();
    }
    return switches;
}

} // namespace

int main(int argc, char *argv[])
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool remindersWindow = arguments.contains(QStringLiteral("--reminders-window"));
    int seconds = 60;
    for (const QString &argument : arguments) {
        if (argument.toInt() > 0)
            seconds = argument.toInt();
    }

    QProcess line;
    line.start(QStringLiteral("python3"),
               {QStringLiteral(FERNPULT_SOURCE_DIR "/tools/line_simulator.py"), QStringLiteral("--port"),
                QStringLiteral("0"), QStringLiteral("--control-port"), QStringLiteral("-1"),
                QStringLiteral("--quiet")});
    line.waitForReadyRead(20000);
    const QString announcement = QString::fromUtf8(line.readLine());
    const QString capiPort =
        QRegularExpression(QStringLiteral("capi=127\\.0\\.0\\.1:(\\d+)")).match(announcement).captured(1);
    if (capiPort.isEmpty())
        return setUpFailed("line simulator");
    QTemporaryDir home;
    QFile rc(home.filePath(QStringLiteral(".capi20rc")));
    const QByteArray rcBytes = "REMOTE fritzbox 127.0.0.1 " + capiPort.toLatin1() + "\nTRACELEVEL 0\n";
    if (!rc.open(QIODevice::WriteOnly) || rc.write(rcBytes) != rcBytes.size())
        return setUpFailed(".capi20rc");
    rc.close();
    qputenv("HOME", QFile::encodeName(home.path()));

    QTcpServer box; // accepts and never answers: a quiet box
    if (!box.listen(QHostAddress::LocalHost))
        return setUpFailed("box");
    QTemporaryDir directory;
    for (const QString &name : QDir(QStringLiteral(FERNPULT_SOURCE_DIR "/data")).entryList(QDir::Files)) {
        if (!QFile::copy(QStringLiteral(FERNPULT_SOURCE_DIR "/data/") + name, directory.filePath(name)))
            return setUpFailed("data files");
    }
    ConfigValues values;
    values.boxip = QStringLiteral("127.0.0.1:%1").arg(box.serverPort());
    if (!ConfigFile::WriteConfigFile(directory.filePath(QStringLiteral("config.ini")), values, true))
        return setUpFailed("config.ini");

    const ProgramDirectory programDirectory(directory.path());
    LocalServerInstance instance(programDirectory.dataPath());
    ProgramParts program(programDirectory, instance);
    program.mainWindow().startUp({});
    RemindersWindow &reminders = program.reminders();

    // Three reminders, due in 20 to 22 hours.
    const int hour = (QTime::currentTime().hour() + 20) % 24;
    for (int i = 0; i < 3; ++i) {
        reminders.findChild<QRadioButton *>(QStringLiteral("Option1"))->click();
        reminders.findChild<QComboBox *>(QStringLiteral("Combo2"))->setCurrentIndex((hour + i) % 24);
        reminders.findChild<QComboBox *>(QStringLiteral("Combo3"))->setCurrentIndex(30);
        reminders.findChild<QPlainTextEdit *>(QStringLiteral("Text1"))
            ->setPlainText(QStringLiteral("Erinnerung %1").arg(i));
        reminders.findChild<QPushButton *>(QStringLiteral("Command4"))->click();
    }

    // At rest on a desktop the windows are shown, not in the tray.
    program.mainWindow().showNormal();
    if (remindersWindow)
        reminders.showWindow();

    // Let the start settle before measuring.
    const ProcessUsage usage({long(line.processId())});
    QTimer::singleShot(5000, &app, [&] {
        TimerEventCounter *counter = new TimerEventCounter;
        app.installEventFilter(counter);
        auto *statusPaints = new PaintCounter(&app);
        program.mainWindow().statusBar()->installEventFilter(statusPaints);
        auto *barPaints = new PaintCounter(&app);
        reminders.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->installEventFilter(barPaints);
        const ProcessUsage::Reading before = usage.read();
        const long switchesBefore = voluntarySwitchesOfMainThread();
        const long helperSwitchesBefore = voluntarySwitchesOfLineHelpers();
        QElapsedTimer elapsed;
        elapsed.start();
        QTimer::singleShot(seconds * 1000, &app, [=, &usage, &reminders] {
            const double wall = double(elapsed.elapsed()) / 1000.0;
            const ProcessUsage::Reading after = usage.read();
            const long switches = voluntarySwitchesOfMainThread() - switchesBefore;
            std::printf("idle for %.1f s, main window shown%s, caller display on, %d reminders waiting:\n", wall,
                        remindersWindow ? " with the reminders window" : "", reminders.count());
            ProcessUsage::print(before, after, wall);
            std::printf("  status bar paints:                  %6.1f per second\n", double(statusPaints->count) / wall);
            std::printf("  progress bar paints:                %6.1f per second\n", double(barPaints->count) / wall);
            std::printf("  timer events in the main thread:    %6.1f per second\n", double(counter->count) / wall);
            std::printf("  main thread wake-ups (voluntary):   %6.1f per second\n", double(switches) / wall);
            std::printf("  line helper wake-ups (voluntary):   %6.1f per second\n",
                        double(voluntarySwitchesOfLineHelpers() - helperSwitchesBefore) / wall);
            std::fflush(stdout);
            // quit() would first ask the main window to close, and with
            // reminders waiting it asks the user.
            QCoreApplication::exit(0);
        });
    });
    const int result = QApplication::exec();
    line.terminate();
    line.waitForFinished(5000);
    return result;
}
