// The program at rest: main window, caller display listening on a simulated line,
// three reminders waiting, the browser pane on a loopback box. Prints the CPU
// time used over a while (default 60 s) and how often the main thread woke up.

#include "app/program_parts.h"
#include "core/box/config_file.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>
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

double cpuSecondsOfThisProcess()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The web engine's helper processes are children of this one.
double cpuSecondsOfChildren()
{
    double seconds = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 13 && fields[1].toLong() == getpid())
            seconds += double(fields[11].toLong() + fields[12].toLong()) / double(ticks);
    }
    return seconds;
}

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
    const int seconds = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 60;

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

    ProgramParts program(ProgramDirectory(directory.path()));
    program.mainWindow().startUp({});
    erinnerung &reminders = program.reminders();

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

    // Let the start settle before measuring.
    QTimer::singleShot(5000, &app, [&] {
        TimerEventCounter *counter = new TimerEventCounter;
        app.installEventFilter(counter);
        const double cpuBefore = cpuSecondsOfThisProcess();
        const double childrenBefore = cpuSecondsOfChildren();
        const long switchesBefore = voluntarySwitchesOfMainThread();
        const long helperSwitchesBefore = voluntarySwitchesOfLineHelpers();
        QElapsedTimer elapsed;
        elapsed.start();
        QTimer::singleShot(seconds * 1000, &app, [=, &app, &reminders] {
            const double wall = double(elapsed.elapsed()) / 1000.0;
            const double cpu = cpuSecondsOfThisProcess() - cpuBefore;
            const double children = cpuSecondsOfChildren() - childrenBefore;
            const long switches = voluntarySwitchesOfMainThread() - switchesBefore;
            const long helperSwitches = voluntarySwitchesOfLineHelpers() - helperSwitchesBefore;
            std::printf("idle for %.1f s with the caller display on and %d reminders waiting:\n", wall,
                        reminders.count());
            std::printf("  CPU time, program process:      %.3f s (%.2f %%)\n", cpu, 100.0 * cpu / wall);
            std::printf("  CPU time, child processes (web engine, line helper): %.3f s\n", children);
            std::printf("  timer events in the main thread: %.1f per second\n", double(counter->count) / wall);
            std::printf("  main thread wake-ups (voluntary context switches): %.1f per second\n",
                        double(switches) / wall);
            std::printf("  line helper wake-ups (voluntary context switches): %.1f per second\n",
                        double(helperSwitches) / wall);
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
