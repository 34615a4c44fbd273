// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_parts.h"
#include "caller_settings_lines.h"
#include "line_simulator_process.h"
#include "program_run.h"
#include "recording_http_server.h"
#include "top_level_windows.h"
#include "ui/callerid/call_popup.h"
#include "wayland_compositor.h"
#include "wayland_toplevels.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Set for the copy of this test that runs the windows inside the compositor.
constexpr char InsideVariable[] = "FERNPULT_TEST_WAYLAND_WINDOWS";

// The lines a process printed on stderr beyond those it cannot help. Run as
// root (CI is), the web engine runs without its sandbox and says so itself
// on every start, before any code of the program could keep it quiet.
QStringList unexpectedLines(const QByteArray &errors)
{
    QStringList lines;
    for (const QByteArray &line : errors.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || (geteuid() == 0 && trimmed == "Sandboxing disabled by user."))
            continue;
        lines << QString::fromLocal8Bit(trimmed);
    }
    return lines;
}

// The MSN 4711 "Büro", reported on box 1 and in the popup.
QStringList callerSettingsWithPopup()
{
    return callerSettingsLines({"", "", "1", "d", "p", "1", "1", "0", "0", "0"}, {"4711 Büro"}, {{1, 0}});
}

// On the screen, and never asked to be minimised: a compositor that minimises
// a window before its first frame shows nothing, and the program could not
// bring it back.
bool isShownAndNeverMinimised(const QByteArray &log, const QString &title)
{
    bool shown = false;
    for (const WaylandToplevel &toplevel : waylandToplevels(log)) {
        if (toplevel.title != title)
            continue;
        if (toplevel.minimised)
            return false;
        shown = shown || toplevel.shown;
    }
    return shown;
}

} // namespace

// The real program on a Wayland desktop without panel or notification area:
// Debian's weston on its headless backend.
class TestWayland : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WaylandCompositor> m_compositor;

    // As ProgramRun::start does, but onto the compositor.
    bool startOnCompositor(ProgramRun &run, const QStringList &arguments = {})
    {
        const QString home = QDir::cleanPath(run.directory() + u"/../.."_s);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home);
        environment.insert(u"LANG"_s, u"de_DE.UTF-8"_s);
        environment.remove(u"LC_ALL"_s);
        environment.remove(u"LC_TIME"_s);
        // The program switches the sandbox off for root itself.
        environment.remove(u"QTWEBENGINE_DISABLE_SANDBOX"_s);
        run.process().setProcessEnvironment(m_compositor->clientEnvironment(environment));
        run.process().setWorkingDirectory(home);
        run.process().start(run.filePath(u"fernpult"_s), arguments);
        return run.process().waitForStarted(20000);
    }

    QString shownTitles() const { return shownWaylandTitles(m_compositor->log()).join(u", "); }

private slots:
    void init()
    {
        m_compositor = std::make_unique<WaylandCompositor>();
        QString reason;
        if (!m_compositor->start(&reason))
            QSKIP(qPrintable(reason));
    }

    void cleanup() { m_compositor.reset(); }

    void callShowsInThePopupAndAtTheBox()
    {
        RecordingHttpServer box;
        QVERIFY(box.listen());
        LineSimulatorProcess line;
        QVERIFY(line.start());
        ProgramRun run;
        QVERIFY(run.isValid());
        QVERIFY(run.writeConfig(box.boxAddress(), true));
        QVERIFY(run.writeLines(u"rufmon.ini"_s, callerSettingsWithPopup()));
        QVERIFY(run.writeLines(u"rufmon-nrl.txt"_s, {u"0301234567 Anna Schmidt"_s}));
        QVERIFY(run.writeHomeFile(u".capi20rc"_s, line.capi20rc()));
        QVERIFY(startOnCompositor(run));
        QVERIFY2(line.waitListening(), run.errorOutput().constData());
        QVERIFY2(line.waitSent(1), qPrintable(line.sent().join(u' ')));
        QVERIFY(box.waitForRequests(2));

        // No notification area here: the main window stays on the screen,
        // never minimised where nothing could bring it back.
        QTRY_VERIFY2_WITH_TIMEOUT(isShownAndNeverMinimised(m_compositor->log(), u"Fernpult"_s),
                                  qPrintable(shownTitles()), 20000);

        box.clear();
        QVERIFY(line.controlOk(u"call 4711 301234567 --type national --plci 0x101"_s));
        QVERIFY(box.waitForRequests(1));
        QCOMPARE(box.targets().first(), "/cgi-bin/message?Eingehender%20Anruf%20aus:%20Berlin%20von%20Anna%20Schmidt%20"
                                        "(0301234567)%20an%204711%20(B%C3%BCro)");
        // The popup, and the caller display window with its call list.
        QTRY_VERIFY2_WITH_TIMEOUT(shownWaylandTitles(m_compositor->log()).contains(u"Anruf"_s),
                                  qPrintable(shownTitles()), 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(
            shownWaylandTitles(m_compositor->log()).contains(u"Status/Konfiguration Anruferanzeige"_s),
            qPrintable(shownTitles()), 20000);
        QCOMPARE(run.process().state(), QProcess::Running);
        const QStringList unexpected = unexpectedLines(run.errorOutput());
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
    }

    void firstStartShowsTheAgreement()
    {
        ProgramRun run;
        QVERIFY(run.isValid());
        QVERIFY(startOnCompositor(run));
        QTRY_VERIFY2_WITH_TIMEOUT(shownWaylandTitles(m_compositor->log()).contains(u"HINWEIS"_s),
                                  qPrintable(shownTitles()), 30000);
        QCOMPARE(run.process().state(), QProcess::Running);
        const QStringList unexpected = unexpectedLines(run.errorOutput());
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
    }

    void secondStartHandsOverWithoutWarnings()
    {
        RecordingHttpServer box;
        QVERIFY(box.listen());
        ProgramRun run;
        QVERIFY(run.isValid());
        QVERIFY(run.writeConfig(box.boxAddress(), false));
        QVERIFY(startOnCompositor(run));
        QVERIFY(box.waitForRequests(2));
        QTRY_VERIFY2_WITH_TIMEOUT(isShownAndNeverMinimised(m_compositor->log(), u"Fernpult"_s),
                                  qPrintable(shownTitles()), 20000);

        // The second copy hands over to the first and ends.
        QProcess second;
        second.setProcessEnvironment(run.process().processEnvironment());
        second.setWorkingDirectory(run.process().workingDirectory());
        second.start(run.filePath(u"fernpult"_s));
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(run.process().state(), QProcess::Running);
        QStringList unexpected = unexpectedLines(second.readAllStandardError());
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
        // The first copy answers the hand-over; whatever that printed is
        // in by the time it answers the next one.
        QProcess third;
        third.setProcessEnvironment(run.process().processEnvironment());
        third.start(run.filePath(u"fernpult"_s));
        QVERIFY(third.waitForFinished(30000));
        unexpected = unexpectedLines(run.errorOutput());
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
    }

    void everyWindowOpensInProcess()
    {
        // The program's windows built in this test's own executable, run
        // once more on the compositor.
        QProcess inside;
        QProcessEnvironment environment = m_compositor->clientEnvironment(QProcessEnvironment::systemEnvironment());
        environment.insert(QString::fromLatin1(InsideVariable), u"1"_s);
        environment.remove(u"QTWEBENGINE_DISABLE_SANDBOX"_s);
        inside.setProcessEnvironment(environment);
        inside.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(inside.waitForStarted(20000));
        QVERIFY(QTest::qWaitFor([&] { return inside.state() == QProcess::NotRunning; }, 240000));
        const QByteArray output = inside.readAllStandardOutput();
        QVERIFY2(inside.exitStatus() == QProcess::NormalExit && inside.exitCode() == 0, output.constData());
        const QStringList unexpected = unexpectedLines(inside.readAllStandardError());
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
        QVERIFY2(output.contains("Totals: "), output.constData());
    }
};

// Inside the compositor: the program's parts as the program wires them, each
// window opened the way the user opens it.
class TestWaylandWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"wayland"_s);
        // Any warning Qt or the program prints under Wayland fails the test.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
    }

    void everyWindowOpensWithoutWarnings()
    {
        RecordingHttpServer box;
        QVERIFY(box.listen());
        // A page the pane shows in one colour from edge to edge.
        box.setPage("/", "<html><body style=\"margin:0;background:#00ff00\"></body></html>");
        ProgramRun run;
        QVERIFY(run.isValid());
        QVERIFY(run.writeConfig(box.boxAddress(), false));
        const ProgramDirectory programDirectory(run.directory());
        LocalServerInstance instance(programDirectory.dataPath());
        ProgramParts parts(programDirectory, instance);
        MainWindow &window = parts.mainWindow();
        window.startUp({});
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!parts.notificationIcon().isAvailable());
        QVERIFY(!window.isMinimized());

        // Without a notification area the status bar says so, beside the clock line.
        auto *note = window.statusBar()->findChild<QLabel *>(u"noTrayNote"_s);
        QVERIFY(note);
        QVERIFY(note->isVisible());
        QVERIFY(!note->text().isEmpty());
        QTest::qWait(1100); // the clock line takes its next second
        QVERIFY(note->isVisible());

        // The pane renders the start page.
        QWidget *pane = nullptr;
        for (QWidget *child : window.centralWidget()->findChildren<QWidget *>()) {
            if (child->inherits("QWebEngineView"))
                pane = child;
        }
        QVERIFY(pane);
        QTRY_VERIFY_WITH_TIMEOUT(box.requestsFor("/") > 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(pane->grab().toImage().pixelColor(pane->rect().center()), QColor(0, 255, 0), 30000);

        struct Opening
        {
            const char *button;
            QString window;
        };
        const Opening buttons[] = {{"Command20", u"Form1"_s},
                                   {"Command11", u"erinnerung"_s},
                                   {"Command9", u"config"_s},
                                   {"Command21", u"sendmessage"_s}};
        for (const Opening &opening : buttons) {
            auto *button = window.findChild<QPushButton *>(QLatin1StringView(opening.button));
            QVERIFY2(button, opening.button);
            button->click();
            QWidget *opened = findTopLevel(opening.window, true);
            QVERIFY2(opened, qPrintable(opening.window));
            QVERIFY2(QTest::qWaitForWindowExposed(opened), qPrintable(opening.window));
        }
        auto *info = window.findChild<QAction *>(u"mnu_info"_s);
        QVERIFY(info);
        info->trigger();
        QWidget *about = findTopLevel(u"frmAbout"_s, true);
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowExposed(about));

        QWidget *callerDisplay = findTopLevel(u"Form1"_s, true);
        auto *phoneBook = callerDisplay->findChild<QPushButton *>(u"Command2"_s);
        QVERIFY(phoneBook);
        phoneBook->click();
        QWidget *editor = findTopLevel(u"putname"_s, true);
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));

        // The popup comes up while the user types in another window.
        CallPopup *popup = CallPopup::showCall(u"Eingehender Anruf von 0301234567 an 4711"_s);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        CallPopup::showCall(u"Eingehender Anruf von 0302222222 an 4711"_s);
        QVERIFY(popup->isVisible());

        // The main window brought back in front, as a later start of the program does.
        window.bringToFront();
        QVERIFY(window.isVisible());

        // Minimised by the user, it stays a window: nothing hides it.
        window.showMinimized();
        QTest::qWait(200); // a hide would follow at once
        QVERIFY(!window.isHidden());
        window.bringToFront();
        QVERIFY(window.isVisible());

        deleteTopLevels({u"Form3"_s, u"putname"_s});
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(InsideVariable)) {
        // As the program's own start sets the web engine up.
        if (geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3");
        QLoggingCategory::setFilterRules(u"qt.webenginecontext.debug=false\n"
                                         "qt.webenginecontext.info=false\n"
                                         "js.debug=false\njs.info=false\njs.warning=false"_s);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        TestWaylandWindows test;
        return QTest::qExec(&test, argc, argv);
    }
    QApplication app(argc, argv);
    TestWayland test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland.moc"
