// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/config_file.h"
#include "core/box/equipment_settings_store.h"
#include "core/callerid/handling/caller_display.h"
#include "core/files/text_file.h"
#include "core/platform/platform.h"
#include "core/reminders/reminders.h"
#include "fake_reminders.h"
#include "paint_counter.h"
#include "posted_events.h"
#include "recording_browser.h"
#include "recording_browser_pane.h"
#include "running_clock.h"
#include "scripted_capi_line.h"
#include "scripted_text_line_connection.h"
#include "test_platform.h"
#include "top_level_windows.h"
#include "ui/callerid/caller_display_front.h"
#include "ui/callerid/caller_display_window.h"
#include "ui/main_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Drives MainWindow end to end against test doubles. Each test writes its settings files into a
// fresh temporary program directory, builds the window on a Platform made from TestPlatform, and
// reads the outcome from the recorders: the pane's addresses, the program starter's lists, the
// message boxes shown and the exit count.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Temporary program directory for one test. config.ini, fernpult.ini, rufmon.ini and the table
    // file are all written here, so nothing leaks between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Recording doubles behind the Platform. Tests also steer them: clock, next message-box
    // answer, open failure, tray availability and instance flag.
    std::unique_ptr<TestPlatform> m_doubles;
    // Built from m_doubles in init. The window keeps a reference to it, so it must outlive
    // m_window. One test swaps it for a copy with another clock.
    std::unique_ptr<Platform> m_platform;
    // Records what the window asks the embedded browser to do: addresses loaded and back/forward
    // counts. Several tests clear its addresses after start-up so they compare only what one click
    // caused.
    std::unique_ptr<RecordingBrowserPane> m_pane;
    // Reads fernpult.ini from the program directory. The window follows its saves while running,
    // as pmtIsOfferedOnlyByEnigma1 shows when the PMT button is re-enabled without a restart.
    std::unique_ptr<EquipmentSettingsStore> m_equipment;
    // Created only by makeWindow, so tests that need a caller display or a swapped platform set
    // those up first.
    std::unique_ptr<MainWindow> m_window;
    // Handed to the window by pointer in makeWindow. Tests set its count n to make the window
    // report or ask about active reminders. Its shown counter counts requests to show them.
    FakeReminders m_reminders;

    // Writes config.ini for the window to read at start-up. The flag is the
    // caller-display-at-start choice: savingTheConfigurationKeepsEinAus reads it back as
    // callerDisplayAtStart. The result is nodiscard so every caller must check the write.
    [[nodiscard]] bool writeConfig(const ConfigValues &values, bool on)
    {
        return ConfigFile::WriteConfigFile(m_dir->filePath("config.ini"), values, on);
    }
    // Only the box address is set. Every other field keeps its default, which the tool tests rely
    // on: no tool paths means the "no path" message.
    ConfigValues sampleValues()
    {
        ConfigValues values;
        values.boxip = "192.168.0.10";
        return values;
    }
    // The reminders are attached after construction but before startUp, so start-up and the status
    // bar already see the fake count.
    void makeWindow()
    {
        m_window = std::make_unique<MainWindow>(ProgramDirectory(m_dir->path()), *m_platform, *m_pane, *m_equipment);
        m_window->setReminders(&m_reminders);
    }
    // Returns false before building anything if config.ini could not be written, so callers wrap
    // it in QVERIFY. The command line goes straight to startUp, for example "/sndmsg Hallo Welt"
    // for the send-and-end path.
    [[nodiscard]] bool startNormally(const ConfigValues &values, bool on = true, const QString &commandLine = {})
    {
        if (!writeConfig(values, on))
            return false;
        makeWindow();
        m_window->startUp(commandLine);
        return true;
    }
    // An unreadable file yields an empty array instead of failing. Used to prove a file's bytes
    // are unchanged.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Looks the button up by object name among all of the window's descendants. The name is
    // printed if it is not found.
    void click(const char *name)
    {
        auto *button = m_window->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        button->click();
    }
    // A button by its name, or a menu entry by its name ("mnu_…").
    void activate(const QByteArray &control)
    {
        // Menu entries are QActions, not buttons, so the "mnu_" prefix picks which lookup to use.
        if (control.startsWith("mnu_"))
            trigger(control.constData());
        else
            click(control.constData());
    }
    // Finds the action by object name under the window. Tray menu entries such as mnu_tray_beenden
    // are therefore expected to be children of the window as well.
    void trigger(const char *name)
    {
        auto *action = m_window->findChild<QAction *>(QLatin1String(name));
        QVERIFY2(action, name);
        action->trigger();
    }

private slots:
    // Set once before any window exists, so every text and time the window formats follows the
    // German locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // Runs before each test. Order matters: the temporary directory must exist before the
    // equipment store takes a path in it, and the doubles before the Platform built from them.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_doubles = std::make_unique<TestPlatform>();
        m_platform = std::make_unique<Platform>(m_doubles->platform());
        m_pane = std::make_unique<RecordingBrowserPane>();
        m_equipment = std::make_unique<EquipmentSettingsStore>(m_dir->filePath("fernpult.ini"));
        // Assigning a fresh fake clears the count and the shown tally left by the previous test.
        m_reminders = FakeReminders();
    }

    // The window goes first because it holds references to the pane, platform and equipment store.
    // The dialogs it opened as separate top-level windows (configuration, agreement, send-message,
    // about) would otherwise survive into the next test.
    void cleanup()
    {
        m_window.reset();
        deleteTopLevels({"config", "agreement", "sendmessage", "frmAbout"});
        m_pane.reset();
    }

    // A start with a valid config.ini and caller display at start: the settings reach the window
    // and the radio buttons, the first-run and select flags stay clear, and the window hides
    // behind its tray icon.
    void normalStartAppliesTheSettings()
    {
        ConfigValues values = sampleValues();
        values.dreamedit_path = "/opt/dreamedit";
        QVERIFY(startNormally(values, true));

        QCOMPARE(m_window->boxip(), "192.168.0.10");
        // The starting address keeps the backslash form built from the box address, and the pane
        // is given exactly that string.
        QCOMPARE(m_window->startingAddress(), "http:\\\\192.168.0.10");
        QCOMPARE(m_pane->addresses, QStringList{"http:\\\\192.168.0.10"});
        QCOMPARE(m_window->settings().dreamedit_path, "/opt/dreamedit");
        QCOMPARE(m_window->settings().dreamup_path, ""); // "no" becomes empty
        QCOMPARE(m_window->settings().ftp_path, "no");   // the clients keep it
        QVERIFY(m_window->findChild<QRadioButton *>("Option1")->isChecked());
        QVERIFY(!m_window->configFirst());
        QVERIFY(!m_window->configSelect());
        QVERIFY(m_doubles->notificationIcon.inTray);
        QVERIFY(m_window->isHidden());
    }

    // Takes the last pixel row of each widget, mapped into window coordinates, and requires it
    // above the status bar's top edge. For example, a widget of height 400 has its row 399 mapped,
    // and that y must be less than statusTop.
    void statusBarLeavesPaneAndColumnWhole()
    {
        QVERIFY(startNormally(sampleValues()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const int statusTop = m_window->statusBar()->geometry().top();
        for (const char *name : {"brwWebBrowser", "leftColumn"}) {
            auto *widget = m_window->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(widget, name);
            const int bottom = widget->mapTo(m_window.get(), QPoint(0, widget->height() - 1)).y();
            QVERIFY2(bottom < statusTop, qPrintable(QString("%1 ends at %2, the status bar starts at %3")
                                                        .arg(QLatin1String(name))
                                                        .arg(bottom)
                                                        .arg(statusTop)));
        }
    }

    void lineEightSelectsTheOption_data()
    {
        QTest::addColumn<QByteArray>("line8");
        QTest::addColumn<bool>("on");
        QTest::newRow("yes") << QByteArray("\"yes\"") << true;
        QTest::newRow("no") << QByteArray("\"no\"") << false;
        QTest::newRow("Yes") << QByteArray("\"Yes\"") << false;
        QTest::newRow("missing") << QByteArray() << false;
    }
    void lineEightSelectsTheOption()
    {
        QFETCH(QByteArray, line8);
        QFETCH(bool, on);
        QFile file(m_dir->filePath("config.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = "\"1.2.3.4\"\r\n\"no\"\r\n\"no\"\r\n\"no\"\r\n\"no\"\r\n\"no\"\r\n\"no\"\r\n" + line8;
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        makeWindow();
        m_window->startUp({});
        // Both radio buttons are checked so that exactly one of the pair is on in every row.
        QCOMPARE(m_window->findChild<QRadioButton *>("Option1")->isChecked(), on);
        QCOMPARE(m_window->findChild<QRadioButton *>("Option2")->isChecked(), !on);
    }

    // When the instance test reports another copy running, start-up leaves the window shown
    // instead of hiding it, yet still adds a tray icon.
    void anotherInstanceKeepsTheWindowShown()
    {
        m_doubles->instanceTest.another = true;
        QVERIFY(startNormally(sampleValues()));
        QVERIFY(m_window->isVisible());
        QVERIFY(m_doubles->notificationIcon.inTray); // every instance adds its own icon
    }

    // With no notification area, hiding would leave no way back, so the window is shown minimised
    // instead.
    void withoutNotificationAreaTheWindowStaysReachable()
    {
        m_doubles->notificationIcon.available = false;
        QVERIFY(startNormally(sampleValues()));
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->isMinimized());
    }

    // Each row names a button or menu entry ("mnu_" prefix) and the address it should produce for
    // the default box type.
    void boxButtonsSendTheirRequests_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("address");
        // Addresses the pane cannot show go to the desktop's program for them.
        QTest::addColumn<bool>("toDesktop");
        QTest::newRow("Screenshot OSD") << QByteArray("Command13") << "http://192.168.0.10/cgi-bin/screenshot" << false;
        QTest::newRow("menu Screenshot") << QByteArray("mnu_screenshot") << "http://192.168.0.10/cgi-bin/screenshot"
                                         << false;
        QTest::newRow("EPG") << QByteArray("Command14") << "http://192.168.0.10/cgi-bin/getcurrentepg" << false;
        QTest::newRow("Settings akt.") << QByteArray("Command19") << "http://192.168.0.10/cgi-bin/reloadSettings"
                                       << false;
        QTest::newRow("Startseite") << QByteArray("Command17") << "http://192.168.0.10" << false;
        QTest::newRow("PMT") << QByteArray("Command16") << "http://192.168.0.10/cgi-bin/getPMT?" << false;
        QTest::newRow("Streaminfo") << QByteArray("Command15") << "http://192.168.0.10/cgi-bin/streaminfo" << false;
        QTest::newRow("HTTP") << QByteArray("Command6") << "http://192.168.0.10" << false;
        QTest::newRow("Verbindung herstellen") << QByteArray("Command12") << "http://192.168.0.10" << false;
        QTest::newRow("menu Verbinden") << QByteArray("mnu_connect1") << "http://192.168.0.10" << false;
        QTest::newRow("menu http") << QByteArray("mnu_http") << "http://192.168.0.10" << false;
        QTest::newRow("FTP without client") << QByteArray("Command7") << "ftp://192.168.0.10" << true;
        QTest::newRow("menu ftp") << QByteArray("mnu_ftp") << "ftp://192.168.0.10" << true;
        QTest::newRow("TELNET without client") << QByteArray("Command8") << "telnet://192.168.0.10" << true;
        QTest::newRow("menu telnet") << QByteArray("mnu_telnet") << "telnet://192.168.0.10" << true;
        QTest::newRow("update page") << QByteArray("mnu_newversion")
                                     << "http://www.fernpult.de/update.php?version=1.7.0.0" << false;
        QTest::newRow("contact") << QByteArray("mnu_kontakt") << "mailto:kontakt@fernpult.de" << true;
    }
    // Exactly one of the pane and the desktop opener gets the address, never both. No message box
    // appears and no program is started.
    void boxButtonsSendTheirRequests()
    {
        QFETCH(QByteArray, control);
        QFETCH(QString, address);
        QFETCH(bool, toDesktop);
        QVERIFY(startNormally(sampleValues()));
        // The start page loaded by startUp is cleared so only the activated control's address is
        // compared.
        m_pane->addresses.clear();
        activate(control);
        QCOMPARE(m_pane->addresses, toDesktop ? QStringList() : QStringList{address});
        QCOMPARE(m_doubles->programStarter.opened, toDesktop ? QStringList{address} : QStringList());
        QVERIFY(m_doubles->messageBoxes.shown.isEmpty());
        QVERIFY(m_doubles->programStarter.started.isEmpty());
    }

    // Where no program on the desktop takes the address, the user is told why.
    void addressNobodyOpensIsReported()
    {
        QVERIFY(startNormally(sampleValues()));
        m_doubles->programStarter.openFailure = "kein Programm für diese Adresse eingerichtet";
        activate("Command7");
        QCOMPARE(m_doubles->messageBoxes.shown.size(), 1);
        const MessageRequest &box = m_doubles->messageBoxes.shown.first();
        QCOMPARE(box.title, "Fehler");
        QCOMPARE(box.icon, MessageRequest::Icon::Critical);
        QVERIFY2(box.text.contains("kein Programm für diese Adresse eingerichtet"), qPrintable(box.text));
    }

    // Same controls as boxButtonsSendTheirRequests, but the addresses for a box typed enigma2 in
    // fernpult.ini.
    void enigma2BoxGetsItsOwnPages_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("address");
        QTest::newRow("Screenshot OSD") << QByteArray("Command13") << "http://192.168.0.10/grab?format=jpg";
        QTest::newRow("menu Screenshot") << QByteArray("mnu_screenshot") << "http://192.168.0.10/grab?format=jpg";
        QTest::newRow("EPG") << QByteArray("Command14") << "http://192.168.0.10/web/getcurrent";
        QTest::newRow("Settings akt.") << QByteArray("Command19") << "http://192.168.0.10/web/servicelistreload?mode=0";
        QTest::newRow("Startseite") << QByteArray("Command17") << "http://192.168.0.10/";
        QTest::newRow("Streaminfo") << QByteArray("Command15") << "http://192.168.0.10/web/signal";
        QTest::newRow("HTTP") << QByteArray("Command6") << "http://192.168.0.10/";
        QTest::newRow("menu ftp") << QByteArray("mnu_ftp") << "ftp://192.168.0.10";
    }
    void enigma2BoxGetsItsOwnPages()
    {
        QFETCH(QByteArray, control);
        QFETCH(QString, address);
        // The equipment file is written before start-up so the first page already uses the enigma2
        // form with a trailing slash, as the next check shows.
        QVERIFY(TextFile::writeLines(m_dir->filePath("fernpult.ini"), {"[Box1]", "Typ=enigma2"}));
        QVERIFY(startNormally(sampleValues()));
        QCOMPARE(m_pane->addresses, QStringList{"http://192.168.0.10/"});
        m_pane->addresses.clear();
        activate(control);
        // FTP is the desktop's, whatever the box speaks.
        const bool toDesktop = address.startsWith("ftp:");
        QCOMPARE(m_pane->addresses, toDesktop ? QStringList() : QStringList{address});
        QCOMPARE(m_doubles->programStarter.opened, toDesktop ? QStringList{address} : QStringList());
        QVERIFY(m_doubles->messageBoxes.shown.isEmpty());
    }

    // The PMT button is disabled with a tooltip for an enigma2 box. Saving default equipment
    // settings through the store re-enables it live, clears the tooltip, and makes it load the
    // default box type's PMT page.
    void pmtIsOfferedOnlyByEnigma1()
    {
        QVERIFY(TextFile::writeLines(m_dir->filePath("fernpult.ini"), {"[Box1]", "Typ=enigma2"}));
        QVERIFY(startNormally(sampleValues()));
        auto *pmt = m_window->findChild<QPushButton *>("Command16");
        QVERIFY(!pmt->isEnabled());
        QVERIFY(pmt->toolTip().contains("Enigma2"));

        QVERIFY(m_equipment->save({}));
        QVERIFY(pmt->isEnabled());
        QVERIFY(pmt->toolTip().isEmpty());
        m_pane->addresses.clear();
        click("Command16");
        QCOMPARE(m_pane->addresses, QStringList{"http://192.168.0.10/cgi-bin/getPMT?"});
    }

    // Unknown values in fernpult.ini fall back to the defaults in use (capi and enigma1). One
    // error box lists each bad key with its value and the fallback, and names the file. The file
    // itself is not rewritten.
    void unknownEquipmentValuesAreReportedOnceAndLeftAlone()
    {
        const QStringList written{"[Anrufquelle]", "Art=isdn", "Adresse=fritz box", "[Box1]", "Typ=enigma3"};
        QVERIFY(TextFile::writeLines(m_dir->filePath("fernpult.ini"), written));
        const QByteArray before = readFile(m_dir->filePath("fernpult.ini"));
        QVERIFY(startNormally(sampleValues()));
        // Today's behaviour for every value it could not use.
        QCOMPARE(m_pane->addresses, QStringList{"http:\\\\192.168.0.10"});
        QCOMPARE(m_equipment->settings().callSource, EquipmentSettings::CallSource::Capi);
        QCOMPARE(m_equipment->settings().box1, EquipmentSettings::BoxType::Enigma1);

        // QTRY because the box may be raised from the event loop instead of during startUp.
        QTRY_COMPARE(m_doubles->messageBoxes.shown.size(), 1);
        const MessageRequest box = m_doubles->messageBoxes.shown.first();
        QCOMPARE(box.title, "Fehler");
        QVERIFY2(box.text.contains("Anrufquelle/Art = „isdn“: unbekannter Wert, verwendet wird „capi“."),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains("Box1/Typ = „enigma3“: unbekannter Wert, verwendet wird „enigma1“."),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains("fernpult.ini"), qPrintable(box.text));
        // No second box for the same file follows the first.
        QVERIFY(deliverPostedEvents());
        QCOMPARE(m_doubles->messageBoxes.shown.size(), 1);
        QCOMPARE(readFile(m_dir->filePath("fernpult.ini")), before);
    }

    // Clicks the four banner pictures, Image1 to Image4 in order, so the pane's address list must
    // match that order.
    void bannerPicturesOpenTheirLinks()
    {
        QVERIFY(startNormally(sampleValues()));
        m_pane->addresses.clear();
        for (int i = 1; i <= 4; ++i) {
            auto *picture = m_window->findChild<QWidget *>("Image" + QString::number(i));
            QVERIFY(picture);
            QTest::mouseClick(picture, Qt::LeftButton);
        }
        QCOMPARE(m_pane->addresses,
                 QStringList({"http://www.i-have-a-dreambox.com", "http://www.dream-multimedia-tv.de/board/index.php",
                              "http://www.dream-multimedia-tv.com/board/index.php", "http://www.satindex.de"}));
    }

    // Command1 walks back once and Command2 forward twice. The pane double only counts the calls,
    // so no history is needed for them to register.
    void historyButtonsWalkThePane()
    {
        QVERIFY(startNormally(sampleValues()));
        click("Command1");
        click("Command2");
        click("Command2");
        QCOMPARE(m_pane->backCount, 1);
        QCOMPARE(m_pane->forwardCount, 2);
    }

    // One row per tool button and its menu twin. Each expects the exact German message naming that
    // tool.
    void toolsWithoutPathReportIt_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("DreamEdit") << QByteArray("Command3")
                                   << "Sie haben keinen Pfad zu DreamEdit eingegeben. Bitte klicken Sie auf "
                                      "Konfiguration und geben Sie einen Pfad zu DreamEdit ein.";
        QTest::newRow("DreamboxEdit") << QByteArray("Command18")
                                      << "Sie haben keinen Pfad zu DreamBoxEdit eingegeben. Bitte klicken Sie auf "
                                         "Konfiguration und geben Sie einen Pfad zu DreamBoxEdit ein.";
        QTest::newRow("DreamUP") << QByteArray("Command4")
                                 << "Sie haben keinen Pfad zu DreamUP eingegeben. Bitte klicken Sie auf Konfiguration "
                                    "und geben Sie einen Pfad zu DreamUP ein.";
        QTest::newRow("DreamUP LAN") << QByteArray("Command5")
                                     << "Sie haben keinen Pfad zu DreamUP LAN eingegeben. Bitte klicken Sie auf "
                                        "Konfiguration und geben Sie einen Pfad zu DreamUP LAN ein.";
        QTest::newRow("menu DreamEdit") << QByteArray("mnu_dreamedit")
                                        << "Sie haben keinen Pfad zu DreamEdit eingegeben. Bitte klicken Sie auf "
                                           "Konfiguration und geben Sie einen Pfad zu DreamEdit ein.";
        QTest::newRow("menu DreamboxEdit") << QByteArray("mnu_dreamboxedit")
                                           << "Sie haben keinen Pfad zu DreamBoxEdit eingegeben. Bitte klicken Sie auf "
                                              "Konfiguration und geben Sie einen Pfad zu DreamBoxEdit ein.";
        QTest::newRow("menu DreamUP") << QByteArray("mnu_dreamup")
                                      << "Sie haben keinen Pfad zu DreamUP eingegeben. Bitte klicken Sie auf "
                                         "Konfiguration und geben Sie einen Pfad zu DreamUP ein.";
        QTest::newRow("menu DreamUP LAN") << QByteArray("mnu_dreamuplan")
                                          << "Sie haben keinen Pfad zu DreamUP LAN eingegeben. Bitte klicken Sie auf "
                                             "Konfiguration und geben Sie einen Pfad zu DreamUP LAN ein.";
    }
    // sampleValues leaves every tool path unset, so each control must show exactly one critical
    // box with only an OK button and start nothing.
    void toolsWithoutPathReportIt()
    {
        QFETCH(QByteArray, control);
        QFETCH(QString, text);
        QVERIFY(startNormally(sampleValues()));
        activate(control);
        QCOMPARE(m_doubles->messageBoxes.shown.size(), 1);
        const MessageRequest &box = m_doubles->messageBoxes.shown.first();
        QCOMPARE(box.title, "Fehler");
        QCOMPARE(box.icon, MessageRequest::Icon::Critical);
        QCOMPARE(box.buttons, MessageRequest::Buttons::Ok);
        QCOMPARE(box.text, text);
        QVERIFY(m_doubles->programStarter.started.isEmpty());
    }

    // The command line each control should start with every path set. The hint column is compared
    // as a plain int taken from the recorded start.
    void configuredProgramsAreStarted_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<int>("hint");
        QTest::newRow("DreamEdit") << QByteArray("Command3") << "/opt/de" << 0;
        QTest::newRow("DreamboxEdit") << QByteArray("Command18") << "/opt/dbe" << 0;
        QTest::newRow("DreamUP") << QByteArray("Command4") << "/opt/du" << 0;
        // A path with a blank is passed through whole, with no quoting added or arguments split
        // off.
        QTest::newRow("DreamUP LAN") << QByteArray("Command5") << "/opt/dul x" << 0;
        QTest::newRow("FTP client, no argument") << QByteArray("Command7") << "/usr/bin/ftpclient" << 1;
        // A telnet client whose path ends exactly in telnet.exe gets the box address appended
        // after a blank.
        QTest::newRow("telnet.exe gets the box")
            << QByteArray("Command8") << "C:\\WINDOWS\\telnet.exe 192.168.0.10" << 1;
    }
    // Every path is set, so each click starts one program outside a terminal, loads nothing in the
    // pane and shows no message.
    void configuredProgramsAreStarted()
    {
        QFETCH(QByteArray, control);
        QFETCH(QString, commandLine);
        QFETCH(int, hint);
        ConfigValues values = sampleValues();
        values.dreamedit_path = "/opt/de";
        values.dreamboxedit_path = "/opt/dbe";
        values.dreamup_path = "/opt/du";
        values.dreamuplan_path = "/opt/dul x";
        values.ftp_path = "/usr/bin/ftpclient";
        values.telnet_path = "C:\\WINDOWS\\telnet.exe";
        QVERIFY(startNormally(values));
        m_pane->addresses.clear();
        click(control.constData());
        QCOMPARE(m_doubles->programStarter.started.size(), 1);
        QCOMPARE(m_doubles->programStarter.started.first().commandLine, commandLine);
        QCOMPARE(int(m_doubles->programStarter.started.first().hint), hint);
        QVERIFY(!m_doubles->programStarter.started.first().inTerminal);
        QVERIFY(m_pane->addresses.isEmpty());
        QVERIFY(m_doubles->messageBoxes.shown.isEmpty());
    }

    // Rows whose telnet path does not end in lowercase telnet.exe: the capitalised row shows that
    // the match respects case.
    void otherTelnetClientsGetNoAddress_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("capitals") << "C:\\WINDOWS\\TELNET.EXE";
        QTest::newRow("other client") << "/usr/bin/putty";
    }
    // These clients are started with the configured path alone, with no box address appended.
    void otherTelnetClientsGetNoAddress()
    {
        QFETCH(QString, path);
        ConfigValues values = sampleValues();
        values.telnet_path = path;
        QVERIFY(startNormally(values));
        click("Command8");
        QCOMPARE(m_doubles->programStarter.started.size(), 1);
        QCOMPARE(m_doubles->programStarter.started.first().commandLine, path);
    }

    // Console clients are started in a terminal. A telnet client at this path also gets the box
    // address after a blank, unlike the putty row in otherTelnetClientsGetNoAddress.
    void consoleClientsAskForATerminal()
    {
        ConfigValues values = sampleValues();
        values.ftp_path = "/usr/bin/lftp";
        values.telnet_path = "/usr/bin/telnet";
        QVERIFY(startNormally(values));
        click("Command7");
        click("Command8");
        QCOMPARE(m_doubles->programStarter.started.size(), 2);
        QCOMPARE(m_doubles->programStarter.started.at(0).commandLine, QString("/usr/bin/lftp"));
        QVERIFY(m_doubles->programStarter.started.at(0).inTerminal);
        QCOMPARE(m_doubles->programStarter.started.at(1).commandLine, "/usr/bin/telnet " + values.boxip);
        QVERIFY(m_doubles->programStarter.started.at(1).inTerminal);
    }

    // The status line joins the double clock's time, the reminder count, the caller display state
    // and the notice with " -- ". Switching to Option2 rewrites it at once. A one-second clock
    // step shows up within 2.5 s through the window's timer.
    void statusBarFollowsTheOption()
    {
        // Set before start-up so the count in the line comes from the fake.
        m_reminders.n = 3;
        QVERIFY(startNormally(sampleValues(), true));
        const QString notice = "Fernpult von Fernpult-Team, www.fernpult.de";
        m_window->refreshStatusBar();
        QCOMPARE(m_window->statusBar()->currentMessage(),
                 "14:03:22 -- Zur Zeit aktive Erinnerungen:3 -- Anruferanzeige aktiviert -- " + notice);
        m_window->findChild<QRadioButton *>("Option2")->click();
        QCOMPARE(m_window->statusBar()->currentMessage(),
                 "14:03:22 -- Zur Zeit aktive Erinnerungen:3 -- Anruferanzeige NICHT aktiviert -- " + notice);
        m_doubles->clock.advanceSeconds(1);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_window->statusBar()->currentMessage(),
            "14:03:23 -- Zur Zeit aktive Erinnerungen:3 -- Anruferanzeige NICHT aktiviert -- " + notice, 2500);
    }

    // Uses a clock that moves with real time and counts its reads. Over at least three message
    // changes it checks that each wake of Timer4 reads the clock once, and that wakes and repaints
    // stay within one of the number of changes.
    void statusBarWakesReadsAndRepaintsOncePerSecond()
    {
        // The clock runs with real time here, as the line's timer follows it.
        RunningClock clock(QDateTime(QDate(2026, 12, 12), QTime(14, 3, 22, 400)));
        // The Platform is rebuilt from a copy of the test's one with only the clock replaced, so
        // every other double still records as usual.
        const Platform base = *m_platform;
        m_platform = std::make_unique<Platform>(Platform{base.messageBoxes, base.programStarter, base.notificationIcon,
                                                         clock, base.instanceTest, base.registry, base.programExit,
                                                         base.notifications});
        QVERIFY(startNormally(sampleValues(), true));
        m_window->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QStatusBar *line = m_window->statusBar();
        // Only the prefix is checked, since the running clock may already have passed a second
        // before the first read.
        QTRY_VERIFY(line->currentMessage().startsWith("14:03:2"));

        // The filter is installed only after start-up, so paints from showing the window are not
        // counted.
        PaintCounter paints;
        line->installEventFilter(&paints);
        QSignalSpy changes(line, &QStatusBar::messageChanged);
        QSignalSpy wakes(m_window->findChild<QTimer *>("Timer4"), &QTimer::timeout);
        // Reads made during start-up are excluded, so the difference below is compared with the
        // wakes counted from this point.
        const int readsBefore = clock.reads;
        QTRY_VERIFY_WITH_TIMEOUT(changes.count() >= 3, 10000);
        line->removeEventFilter(&paints);

        // Each wake shows a new second: one reading of the clock, one repaint.
        QVERIFY2(wakes.count() <= changes.count() + 1, qPrintable(QString::number(wakes.count())));
        QCOMPARE(clock.reads - readsBefore, wakes.count());
        QVERIFY2(paints.count <= changes.count() + 1, qPrintable(QString::number(paints.count)));
        m_window.reset(); // before the clock it reads
    }

    // A "/sndmsg " start sends the rest of the line as the box message, keeps the window hidden,
    // and ends the program only later through Timer5, within 4 s. Ending also takes the tray icon
    // away.
    void sndmsgSendsAndEnds()
    {
        QVERIFY(startNormally(sampleValues(), true, "/sndmsg Hallo Welt"));
        QCOMPARE(m_pane->addresses, QStringList{"http://192.168.0.10/cgi-bin/message?Hallo Welt"});
        QVERIFY(m_window->isHidden());
        QCOMPARE(m_doubles->programExit.endCount, 0);
        // The count to the end runs on this timer; see sndmsgWithoutSettingsStaysInFirstRun.
        QVERIFY(m_window->findChild<QTimer *>("Timer5")->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(m_doubles->programExit.endCount, 1, 4000);
        QVERIFY(!m_doubles->notificationIcon.inTray);
    }

    // For an enigma2 box the message text is percent-encoded and sent with type=1 and timeout=-1.
    // For example, "Hallo #1 & mehr" becomes Hallo%20%231%20%26%20mehr: each blank is %20, # is
    // %23 and & is %26.
    void sndmsgToAnEnigma2BoxIsAMessageThatStays()
    {
        QVERIFY(TextFile::writeLines(m_dir->filePath("fernpult.ini"), {"[Box1]", "Typ=enigma2"}));
        QVERIFY(startNormally(sampleValues(), true, "/sndmsg Hallo #1 & mehr"));
        QCOMPARE(m_pane->addresses,
                 QStringList{"http://192.168.0.10/web/message?text=Hallo%20%231%20%26%20mehr&type=1&timeout=-1"});
    }

    // The command must be exactly "/sndmsg" followed by a blank. Everything after that blank is
    // sent unchanged, even an empty text, a leading blank or a literal %0A. Without the blank, or
    // in capitals, it is an ordinary start that loads the start page.
    void sndmsgVariants_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("address");
        QTest::newRow("empty message") << "/sndmsg "
                                       << "http://192.168.0.10/cgi-bin/message?";
        QTest::newRow("text unchanged") << "/sndmsg  a%0Ab "
                                        << "http://192.168.0.10/cgi-bin/message? a%0Ab ";
        QTest::newRow("no blank: ordinary start") << "/sndmsg"
                                                  << "http:\\\\192.168.0.10";
        QTest::newRow("capitals: ordinary start") << "/SNDMSG Hallo"
                                                  << "http:\\\\192.168.0.10";
    }
    void sndmsgVariants()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, address);
        // Caller display is off at start here, so only the command line decides what the pane
        // loads.
        QVERIFY(startNormally(sampleValues(), false, commandLine));
        QCOMPARE(m_pane->addresses, QStringList{address});
    }

    // With no config.ini the message still goes out to the host "unknown", and the configuration
    // dialog opens for the first run. Timer5 stays idle, so the program is not ended under the
    // user.
    void sndmsgWithoutSettingsStaysInFirstRun()
    {
        makeWindow();
        m_window->startUp("/sndmsg Hallo");
        QCOMPARE(m_pane->addresses, QStringList{"http://unknown/cgi-bin/message?Hallo"});
        QVERIFY(findTopLevel("config"));
        // The first run must not end the program: the count to the end, which
        // ends it after a sent message, does not run.
        QVERIFY(deliverPostedEvents());
        QVERIFY(!m_window->findChild<QTimer *>("Timer5")->isActive());
        QCOMPARE(m_doubles->programExit.endCount, 0);
    }

    // Without config.ini the window stays hidden and loads nothing until the agreement is accepted
    // and the configuration saved. The saved address is then loaded, config.ini exists and the
    // window is shown.
    void firstRunEndsInSavedSettingsAndAStartedProgram()
    {
        makeWindow();
        m_window->startUp({});
        QVERIFY(m_window->configFirst());
        QVERIFY(m_window->isHidden());
        QVERIFY(m_pane->addresses.isEmpty());
        auto *agreementWindow = findTopLevel("agreement");
        QVERIFY(agreementWindow);
        QVERIFY(agreementWindow->isVisible());

        // Check1 must be ticked before Command1 accepts the agreement and opens the configuration
        // dialog.
        agreementWindow->findChild<QCheckBox *>("Check1")->click();
        agreementWindow->findChild<QPushButton *>("Command1")->click();
        QWidget *dialog = findTopLevel("config");
        QVERIFY(dialog);
        QVERIFY(dialog->isEnabled());
        dialog->findChild<QLineEdit *>("Text1")->setText("10.0.0.7");
        dialog->findChild<QRadioButton *>("Option1")->click();
        // The answer is queued before the save click because the dialog asks its question through
        // the message-box double while the click is being handled.
        m_doubles->messageBoxes.setNextAnswer(MessageRequest::Answer::Yes);
        dialog->findChild<QPushButton *>("Command1")->click();

        QTRY_COMPARE(m_pane->addresses, QStringList{"http://10.0.0.7"});
        QVERIFY(!m_window->configFirst());
        QCOMPARE(m_window->boxip(), "10.0.0.7");
        QVERIFY(m_window->findChild<QRadioButton *>("Option1")->isChecked());
        QVERIFY(m_window->isVisible());
        QVERIFY(QFile::exists(m_dir->filePath("config.ini")));
    }

    // Opening the configuration sets configSelect. Cancelling leaves it set and reloads nothing.
    // Saving re-reads the settings, loads the new address and clears the flag. The main window's
    // radio keeps its state, whatever is saved for the next start.
    void konfigurationRereadsAfterSaveOnly()
    {
        QVERIFY(startNormally(sampleValues(), true));
        m_pane->addresses.clear();
        click("Command9");
        QVERIFY(m_window->configSelect());
        QWidget *dialog = findTopLevel("config");
        QVERIFY(dialog && dialog->isVisible());

        // Cancelled: nothing is re-read.
        m_doubles->messageBoxes.setNextAnswer(MessageRequest::Answer::Yes);
        // Command2 is the cancel button. The Yes answer is queued in case cancelling asks a
        // question.
        dialog->findChild<QPushButton *>("Command2")->click();
        QVERIFY(deliverPostedEvents()); // the re-read would come from the event loop
        QVERIFY(m_window->configSelect());
        QVERIFY(m_pane->addresses.isEmpty());

        trigger("mnu_konfiguration");
        // The assignment sits in double parentheses so QTRY_VERIFY polls until the dialog exists
        // and keeps the pointer for the steps below.
        QTRY_VERIFY((dialog = findTopLevel("config")));
        dialog->findChild<QLineEdit *>("Text1")->setText("10.1.1.1");
        dialog->findChild<QRadioButton *>("Option2")->click();
        m_doubles->messageBoxes.setNextAnswer(MessageRequest::Answer::Yes);
        dialog->findChild<QPushButton *>("Command1")->click();
        QTRY_COMPARE(m_pane->addresses, QStringList{"http://10.1.1.1"});
        QVERIFY(!m_window->configSelect());
        // "Nein" is for the next start: the caller display stays on.
        QVERIFY(m_window->findChild<QRadioButton *>("Option1")->isChecked());
    }

    // "Anruferanzeige beim Start" is for the next start; a save leaves EIN or
    // AUS as the user chose it, and the calls go on being shown or held.
    void savingTheConfigurationKeepsEinAus_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("on at start, saved Nein") << true << QByteArray("Option1") << QByteArray("Option2");
        QTest::newRow("switched on by hand, saved Nein") << false << QByteArray("Option1") << QByteArray("Option2");
        QTest::newRow("switched off by hand, saved Ja") << true << QByteArray("Option2") << QByteArray("Option1");
        QTest::newRow("off at start, saved Ja") << false << QByteArray("Option2") << QByteArray("Option1");
    }
    // Builds a real CallerDisplay and its front from scripted line doubles and the shipped
    // rufmon.ini. After a save, config.ini holds the saved choice, while the radios, polling and
    // status line keep the one chosen by hand.
    void savingTheConfigurationKeepsEinAus()
    {
        QFETCH(bool, atStart);
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, saved);
        ScriptedCapiLine capi;
        RecordingBrowser box1;
        RecordingBrowser box2;
        QVERIFY(QFile::copy(FERNPULT_SOURCE_DIR "/data/rufmon.ini", m_dir->filePath("rufmon.ini")));
        ScriptedTextLineConnection source;
        CallerDisplay display(ProgramDirectory(m_dir->path()), m_doubles->clock, capi, source, *m_equipment, box1,
                              box2);
        CallerDisplayFront callerDisplay(ProgramDirectory(m_dir->path()), *m_platform, display, *m_equipment);
        QVERIFY(writeConfig(sampleValues(), atStart));
        makeWindow();
        m_window->setCallerDisplay(&callerDisplay);
        m_window->startUp({});
        m_window->findChild<QRadioButton *>(chosen)->click();
        // EIN is Option1. Polling must follow that choice before and after the save.
        const bool on = chosen == "Option1";
        QCOMPARE(display.isPolling(), on);

        trigger("mnu_konfiguration");
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = findTopLevel("config")));
        dialog->findChild<QRadioButton *>(saved)->click();
        m_doubles->messageBoxes.setNextAnswer(MessageRequest::Answer::Yes);
        dialog->findChild<QPushButton *>("Command1")->click();
        QTRY_VERIFY(!m_window->configSelect());
        // Settings take effect from the event loop, so posted work is run before the file and the
        // window are checked.
        QVERIFY(deliverPostedEvents()); // the settings come into force from the event loop
        QCOMPARE(ConfigFile::ReadConfigFile(m_dir->filePath("config.ini"))->callerDisplayAtStart(), saved == "Option1");

        QCOMPARE(m_window->findChild<QRadioButton *>("Option1")->isChecked(), on);
        QCOMPARE(m_window->findChild<QRadioButton *>("Option2")->isChecked(), !on);
        QCOMPARE(display.isPolling(), on);
        QVERIFY(m_window->statusBar()->currentMessage().contains(on ? "Anruferanzeige aktiviert"
                                                                    : "Anruferanzeige NICHT aktiviert"));
    }

    // Each left-button release on the tray icon flips the window between hidden and shown, and the
    // icon stays in the tray.
    void trayLeftClickShowsAndHides()
    {
        QVERIFY(startNormally(sampleValues()));
        QVERIFY(m_window->isHidden());
        emit m_doubles->notificationIcon.leftButtonReleased();
        QVERIFY(m_window->isVisible());
        emit m_doubles->notificationIcon.leftButtonReleased();
        QVERIFY(m_window->isHidden());
        QVERIFY(m_doubles->notificationIcon.inTray);
    }

    // The right-click emit returns only after the menu closes, as the checks straight after it
    // need, so the single-shot lambda runs while the menu is open. A left click there is dropped,
    // and the window stays hidden. A tool entry still runs, and since no tool path is set it shows
    // its one message.
    void trayRightClickOpensToolsAndIgnoresClicksMeanwhile()
    {
        QVERIFY(startNormally(sampleValues()));
        bool menuWasOpen = false;
        QTimer::singleShot(100, this, [&] {
            QMenu *menu = m_window->trayMenu();
            menuWasOpen = menu->isVisible();
            // A click while the menu is open is dropped.
            emit m_doubles->notificationIcon.leftButtonReleased();
            m_window->findChild<QAction *>("mnu_dreamup")->trigger();
            menu->close();
        });
        emit m_doubles->notificationIcon.rightButtonReleased(QPoint(10, 10));
        QVERIFY(menuWasOpen);
        QVERIFY(m_window->isHidden());
        QCOMPARE(m_doubles->messageBoxes.shown.size(), 1);
        QVERIFY(m_doubles->messageBoxes.shown.first().text.contains("DreamUP"));
    }

    // Captions are listed in order, with "-" for each separator, so the layout is checked as a
    // whole.
    void trayMenuOffersTheWindowTheToolsAndTheEnd()
    {
        QVERIFY(startNormally(sampleValues()));
        QStringList captions;
        for (const QAction *action : m_window->trayMenu()->actions())
            captions << (action->isSeparator() ? "-" : action->text());
        QCOMPARE(captions, QStringList({"Fernpult anzeigen", "-", "DreamEdit", "DreamboxEdit", "DreamUP", "DreamUP LAN",
                                        "-", "Beenden"}));
        // The tools are the menu bar's own entries.
        for (QAction *action : m_window->toolsMenu()->actions())
            QVERIFY2(m_window->trayMenu()->actions().contains(action), qPrintable(action->text()));
    }

    // The tray entry both shows and restores the window. The second half turns the tray off so
    // that minimising keeps the window visible, which minimisingHidesToTray shows is otherwise not
    // the case.
    void trayMenuShowsTheWindow()
    {
        QVERIFY(startNormally(sampleValues()));
        QVERIFY(m_window->isHidden());
        trigger("mnu_tray_anzeigen");
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->isMinimized());
        // Also when it waits minimised.
        m_doubles->notificationIcon.available = false;
        m_window->showMinimized();
        // QTRY because the change of window state may arrive asynchronously.
        QTRY_VERIFY(m_window->isMinimized());
        trigger("mnu_tray_anzeigen");
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->isMinimized());
    }

    // The tray end entry behaves like the menu end entry: no question without reminders, and with
    // reminders it ends only on Yes.
    void trayMenuEndsAsEndeDoes_data()
    {
        QTest::addColumn<int>("reminders");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("ends");
        QTest::newRow("no reminders") << 0 << false << true;
        QTest::newRow("reminders, yes") << 2 << true << true;
        QTest::newRow("reminders, no") << 2 << false << false;
    }
    void trayMenuEndsAsEndeDoes()
    {
        QFETCH(int, reminders);
        QFETCH(bool, yes);
        QFETCH(bool, ends);
        m_reminders.n = reminders;
        QVERIFY(startNormally(sampleValues()));
        m_doubles->messageBoxes.setNextAnswer(yes ? MessageRequest::Answer::Yes : MessageRequest::Answer::No);
        trigger("mnu_tray_beenden");
        // A question is shown only when reminders exist. Ending takes the icon out of the tray,
        // and staying keeps it.
        QCOMPARE(m_doubles->messageBoxes.shown.size(), reminders > 0 ? 1 : 0);
        QCOMPARE(m_doubles->programExit.endCount, ends ? 1 : 0);
        QCOMPARE(m_doubles->notificationIcon.inTray, !ends);
    }

    // With the tray available, minimising hides the window entirely. A tray click brings it back
    // in its normal state.
    void minimisingHidesToTray()
    {
        QVERIFY(startNormally(sampleValues()));
        m_window->show();
        m_window->showMinimized();
        QTRY_VERIFY(m_window->isHidden());
        emit m_doubles->notificationIcon.leftButtonReleased();
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->isMinimized());
    }

    void endeWithoutRemindersEnds()
    {
        QVERIFY(startNormally(sampleValues()));
        trigger("mnu_ende");
        QVERIFY(m_doubles->messageBoxes.shown.isEmpty());
        QCOMPARE(m_doubles->programExit.endCount, 1);
        QVERIFY(!m_doubles->notificationIcon.inTray);
    }

    void endeWithRemindersAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // With two reminders the end entry asks one question titled "HINWEIS", with No as the default
    // button and the count in the text. Only Yes ends the program and removes the icon.
    void endeWithRemindersAsks()
    {
        QFETCH(bool, yes);
        m_reminders.n = 2;
        QVERIFY(startNormally(sampleValues()));
        m_doubles->messageBoxes.setNextAnswer(yes ? MessageRequest::Answer::Yes : MessageRequest::Answer::No);
        trigger("mnu_ende");
        QCOMPARE(m_doubles->messageBoxes.shown.size(), 1);
        const MessageRequest &box = m_doubles->messageBoxes.shown.first();
        QCOMPARE(box.title, "HINWEIS");
        QCOMPARE(box.defaultButton, MessageRequest::Answer::No);
        QCOMPARE(box.text, "Sie haben noch 2 aktive Erinnerungen gespeichert. Wenn Sie das Programm jetzt beenden, "
                           "gehen diese verloren. Wirklich beenden?");
        QCOMPARE(m_doubles->programExit.endCount, yes ? 1 : 0);
        QCOMPARE(m_doubles->notificationIcon.inTray, !yes);
    }

    // With a reminder and the answer No, close() is refused: it returns false, and the window, the
    // icon and the program all stay.
    void closingWithRemindersAndNoKeepsWindowAndIcon()
    {
        m_reminders.n = 1;
        QVERIFY(startNormally(sampleValues()));
        m_window->show();
        m_doubles->messageBoxes.setNextAnswer(MessageRequest::Answer::No);
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        QVERIFY(m_doubles->notificationIcon.inTray);
        QCOMPARE(m_doubles->programExit.endCount, 0);
    }

    // A second click on Command21 brings up the same send-message dialog instead of a new one.
    void sendMessageButtonOpensOneDialog()
    {
        QVERIFY(startNormally(sampleValues()));
        click("Command21");
        QWidget *first = findTopLevel("sendmessage");
        QVERIFY(first && first->isVisible());
        click("Command21");
        QCOMPARE(findTopLevel("sendmessage"), first);
    }

    // With caller display at start, start-up loads the display and starts polling, even with no
    // telephone line. The box picture is requested once. The main radios switch polling, and
    // Command20 shows the display window. Ending writes the column widths to rufmon-table.txt.
    void callerDisplayFollowsTheMainWindow()
    {
        ScriptedCapiLine capi;
        // Clearing registerOnOpen leaves the scripted line with nothing to register, so the
        // display must get by without a line.
        capi.registerOnOpen.reset(); // no line on this machine
        RecordingBrowser box1;
        RecordingBrowser box2;
        QVERIFY(QFile::copy(FERNPULT_SOURCE_DIR "/data/rufmon.ini", m_dir->filePath("rufmon.ini")));
        ScriptedTextLineConnection source;
        CallerDisplay display(ProgramDirectory(m_dir->path()), m_doubles->clock, capi, source, *m_equipment, box1,
                              box2);
        CallerDisplayFront callerDisplay(ProgramDirectory(m_dir->path()), *m_platform, display, *m_equipment);
        QVERIFY(writeConfig(sampleValues(), true));
        makeWindow();
        m_window->setCallerDisplay(&callerDisplay);
        m_window->startUp({});

        QVERIFY(callerDisplay.isLoaded());
        CallerDisplayWindow *form = callerDisplay.window();
        QVERIFY(display.isPolling());
        QCOMPARE(box1.addresses, QStringList{"http://192.168.0.10/logo.gif"});
        m_window->findChild<QRadioButton *>("Option2")->click();
        QVERIFY(!display.isPolling());
        m_window->findChild<QRadioButton *>("Option1")->click();
        QVERIFY(display.isPolling());
        QVERIFY(form->isHidden());
        click("Command20");
        QVERIFY(form->isVisible());

        // Ending saves the column widths although there was no line to release.
        form->grid()->setColumnWidth(1, 120);
        trigger("mnu_ende");
        QCOMPARE(m_doubles->programExit.endCount, 1);
        QCOMPARE(TextFile::readLines(m_dir->filePath("rufmon-table.txt")),
                 QStringList({"2355", "1800", "1140", "1065", "1515"}));
    }

    // The button and the menu entry each ask the reminders once, so two shows are counted.
    void remindersButtonShowsReminders()
    {
        QVERIFY(startNormally(sampleValues()));
        click("Command11");
        trigger("mnu_errinerung");
        QCOMPARE(m_reminders.shown, 2);
    }
};

// Creates the application object the widgets need and runs every slot of the class as a test.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
