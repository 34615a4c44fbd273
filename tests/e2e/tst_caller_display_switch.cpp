// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/helper_capi_line.h"
#include "adapters/tcp_line_connection.h"
#include "caller_settings_lines.h"
#include "core/box/config_file.h"
#include "core/box/equipment_settings_store.h"
#include "core/callerid/handling/caller_display.h"
#include "core/files/text_file.h"
#include "line_simulator_process.h"
#include "recording_browser.h"
#include "recording_browser_pane.h"
#include "test_platform.h"
#include "ui/callerid/caller_display_front.h"
#include "ui/main_window/main_window.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Whether an indication of that CAPI command is among the messages spied on.
bool indicationCame(const QSignalSpy &messages, quint8 command)
{
    return std::any_of(messages.cbegin(), messages.cend(), [command](const QVariantList &arguments) {
        const QByteArray message = arguments.first().toByteArray();
        return message.size() >= 6 && quint8(message[4]) == command && quint8(message[5]) == 0x82;
    });
}

// The main window and the caller display over the real line helper, with the
// line simulator's .capi20rc in a home of its own and a program directory
// whose caller settings send MSN 4711 to box 1.
struct RunningCallerDisplay
{
    QTemporaryDir home;
    QTemporaryDir programDirectory;
    TestPlatform doubles;
    Platform platform = doubles.platform();
    RecordingBrowserPane pane;
    RecordingBrowser box1;
    RecordingBrowser box2;
    HelperCapiLine capi;
    TcpLineConnection source;
    std::unique_ptr<EquipmentSettingsStore> equipment;
    std::unique_ptr<CallerDisplay> display;
    std::unique_ptr<CallerDisplayFront> callerDisplay;
    std::unique_ptr<MainWindow> window;

    // False when the set-up failed; the test then stops.
    [[nodiscard]] bool start(const LineSimulatorProcess &line, bool callerDisplayAtStart)
    {
        QFile rc(home.filePath(".capi20rc"));
        if (!rc.open(QIODevice::WriteOnly) || rc.write(line.capi20rc()) != line.capi20rc().size())
            return false;
        rc.close();
        qputenv("HOME", QFile::encodeName(home.path()));

        ConfigValues values;
        values.boxip = "127.0.0.1:9";
        const QStringList settings = callerSettingsLines({"", "", "1", "d", "p", "0", "0", "1", "0", "0"},
                                                         {"4711 Büro"}, QList<QPair<int, int>>(10, {1, 0}));
        if (!ConfigFile::WriteConfigFile(programDirectory.filePath("config.ini"), values, callerDisplayAtStart) ||
            !TextFile::writeLines(programDirectory.filePath("rufmon.ini"), settings))
            return false;

        const ProgramDirectory directory(programDirectory.path());
        equipment = std::make_unique<EquipmentSettingsStore>(directory.file(QStringLiteral("fernpult.ini")));
        display = std::make_unique<CallerDisplay>(directory, doubles.clock, capi, source, *equipment, box1, box2);
        callerDisplay = std::make_unique<CallerDisplayFront>(directory, platform, *display, *equipment);
        window = std::make_unique<MainWindow>(directory, platform, pane, *equipment);
        window->setCallerDisplay(callerDisplay.get());
        window->startUp({});
        return true;
    }
};

} // namespace

// The main window's "EIN"/"AUS" over the line helper, the real libcapi20 and
// the line simulator: while off, calls wait in the program; switched on, they
// are handled in the order they came, and the registration never changes.
class TestCallerDisplaySwitch : public QObject
{
    Q_OBJECT

private slots:
    void offQueuesCallsThatOnHandlesInOrder()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        LineSimulatorProcess line;
        // The expected messages carry application id 1.
        QVERIFY(line.start(0, {QStringLiteral("--first-appl-id"), QStringLiteral("1")}));
        RunningCallerDisplay program;
        QVERIFY(program.start(line, false));
        MainWindow &window = *program.window;
        const RecordingBrowser &box1 = program.box1;

        auto *on = window.findChild<QRadioButton *>("Option1");
        auto *off = window.findChild<QRadioButton *>("Option2");
        QVERIFY(off->isChecked());
        QVERIFY(window.statusBar()->currentMessage().contains("Anruferanzeige NICHT aktiviert"));
        QVERIFY(line.waitListening());
        QTRY_COMPARE_WITH_TIMEOUT(line.sent().size(), 1, 10000); // LISTEN_REQ

        // Each message from the line reaches the poll before this spy.
        QSignalSpy arrived(&program.capi, &CapiLine::messageArrived);
        QVERIFY(line.controlOk("call 4711 301234567 --plci 0x101 --msgno 5"));
        QVERIFY(line.controlOk("hangup 0x101 0x3490 --msgno 6"));
        // Switched off, the call is not answered: its end has come, and waits with it.
        QTRY_VERIFY_WITH_TIMEOUT(indicationCame(arrived, 0x04), 10000);
        QVERIFY(program.display->poll().waitingMessages() >= 2);
        QCOMPARE(line.sent().size(), 1);
        QVERIFY(box1.addresses.size() == 1); // only the logo request of the load

        on->click();
        QVERIFY(window.statusBar()->currentMessage().contains("Anruferanzeige aktiviert"));
        // The window runs in this thread: wait without blocking its event loop.
        QTRY_VERIFY_WITH_TIMEOUT(line.sent().size() >= 4, 10000);
        QVERIFY(box1.addresses.last().contains("an 4711 (Büro)"));
        const QStringList sent = line.sent();
        QCOMPARE(sent[1].left(12), "110001000180");     // ALERT_REQ
        QCOMPARE(sent[2].left(16), "1b00010002830500"); // CONNECT_RESP for message 5
        QCOMPARE(sent[3], "0c0001000483060001010000");  // DISCONNECT_RESP for message 6

        off->click();
        arrived.clear();
        const qsizetype requests = box1.addresses.size();
        QVERIFY(line.controlOk("call 4711 301234567 --plci 0x201"));
        // Switched off again, nothing is answered: the call has come and waits.
        QTRY_VERIFY_WITH_TIMEOUT(indicationCame(arrived, 0x02), 10000);
        QVERIFY(program.display->poll().waitingMessages() >= 1);
        QCOMPARE(box1.addresses.size(), requests);
        QCOMPARE(line.sent().size(), 4);
        QVERIFY(line.control("clients").contains("1 listening"));
    }

    // A message that comes in two halves ten seconds apart keeps only the
    // line helper waiting: the box buttons go on working meanwhile, and the
    // call is handled once it is whole.
    void boxButtonsWorkWhileAMessageIsHalfIn()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        LineSimulatorProcess line;
        QVERIFY(line.start());
        RunningCallerDisplay program;
        QVERIFY(program.start(line, true));
        MainWindow &window = *program.window;
        const RecordingBrowser &box1 = program.box1;
        const RecordingBrowserPane &pane = program.pane;
        QVERIFY(line.waitListening());
        QTRY_COMPARE_WITH_TIMEOUT(line.sent().size(), 1, 10000);

        QVERIFY(line.controlOk("piecemeal 10"));
        QVERIFY(line.controlOk("call 4711 301234567 --plci 0x101"));
        const qsizetype requestsBefore = pane.addresses.size();
        // A second into the wait for the second half, a box button reaches the
        // box. Bounded wait: nothing outside the helper marks the first half's
        // arrival, and this thread's event loop must run meanwhile.
        QTest::qWait(1000);
        QCOMPARE(line.sent().size(), 1);
        window.findChild<QPushButton *>("Command14")->click();
        QCOMPARE(pane.addresses.size(), requestsBefore + 1);
        QCOMPARE(pane.addresses.last(), "http://127.0.0.1:9/cgi-bin/getcurrentepg");
        QCOMPARE(box1.addresses.size(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(line.sent().size() >= 3, 20000);
        QVERIFY(box1.addresses.last().contains("an 4711 (Büro)"));
    }
};

QTEST_MAIN(TestCallerDisplaySwitch)
#include "tst_caller_display_switch.moc"
