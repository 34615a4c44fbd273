// SPDX-License-Identifier: GPL-3.0-or-later
#include "caller_settings_lines.h"
#include "core/box/equipment_settings_file.h"
#include "core/callerid/handling/caller_display.h"
#include "core/files/text_file.h"
#include "manual_timer_source.h"
#include "posted_events.h"
#include "recording_browser.h"
#include "scripted_capi_line.h"
#include "scripted_text_line_connection.h"
#include "test_platform.h"
#include "top_level_windows.h"
#include "ui/callerid/call_popup.h"
#include "ui/callerid/caller_display_window.h"
#include "ui/common/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <climits>

namespace {

// Builds rufmon.ini from the shared helper: ten leading values, the MSN table with "4711" named
// "Büro %0ANord" and "4712" without a name, and two box ticks. The first address is replaced by
// the one passed to load(); the second becomes box 2's.
QStringList settingsFile()
{
    return callerSettingsLines({"alte Adresse", "192.168.0.20", " 1 ", "d", "p", "0", "1", "0", "0", "0"},
                               {"4711 Büro %0ANord", "4712"}, {{1, 0}, {1, 1}});
}

} // namespace

// Each test runs against a temporary program directory holding rufmon.ini and the data tables,
// with doubles for the platform, the CAPI line, the network call source, both boxes and the
// timers. Messages delivered to the scripted line wait in the display's poll until
// takeWaitingMessage() or polling handles them, one per call.
class TestCallerDisplayWindow : public QObject
{
    Q_OBJECT

private:
    // Holds every file the display and window read and write; it is recreated in init(), so each
    // test starts with only rufmon.ini and the two tables.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestPlatform> m_doubles;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<ScriptedCapiLine> m_capi;
    std::unique_ptr<ScriptedTextLineConnection> m_source;
    std::unique_ptr<EquipmentSettingsStore> m_equipment;
    // Records each address the display asks of box 1; answerLast() feeds an answer back for the
    // last one.
    RecordingBrowser m_box1;
    RecordingBrowser m_box2;
    // The line's waits and the popup's life.
    std::unique_ptr<ManualTimerSource> m_timers;
    // Destroyed after the window in load() and cleanup(), since the window is built on a reference
    // to it.
    std::unique_ptr<CallerDisplay> m_display;
    std::unique_ptr<CallerDisplayWindow> m_form;

    // The caller display and its window, loaded as at start-up.
    void load()
    {
        // The window goes before the display it refers to, so load() can also be called a second
        // time after a test has changed files, to start up again.
        m_form.reset();
        m_display.reset();
        m_display = std::make_unique<CallerDisplay>(ProgramDirectory(m_dir->path()), m_doubles->clock, *m_timers,
                                                    *m_capi, *m_source, *m_equipment, m_box1, m_box2);
        m_form = std::make_unique<CallerDisplayWindow>(ProgramDirectory(m_dir->path()), *m_platform, *m_display,
                                                       *m_equipment);
        // The address given here replaces the first one from rufmon.ini, as
        // loadFillsTheControlsAndAsksTheBoxes checks.
        m_display->load("192.168.0.10");
        m_form->showLoaded();
    }

    // Looks inside the window only; a missing control aborts the whole run with qFatal.
    template <typename T> T *child(const char *name)
    {
        T *widget = m_form->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    // Counts the messages the line has delivered that no one has handled yet.
    qsizetype waiting() const { return m_display->poll().waitingMessages(); }

    // Takes messages until none waits.
    void tickAll()
    {
        // Each takeWaitingMessage() handles exactly one message, so the loop ends once the poll
        // reports none left.
        while (waiting() > 0)
            m_display->takeWaitingMessage();
    }

private slots:
    // German locale for the whole run, so texts formatted by the display come out as the German
    // expectations below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // rufmon.ini must exist before load(); the two tables are copied into the same directory,
        // which the display is given as its program directory.
        QVERIFY(TextFile::writeLines(m_dir->filePath("rufmon.ini"), settingsFile()));
        for (const char *table : {"d03.txt", "countries.txt"})
            QVERIFY(QFile::copy(FERNPULT_SOURCE_DIR "/data/" + QString::fromLatin1(table), m_dir->filePath(table)));
        m_doubles = std::make_unique<TestPlatform>();
        m_platform = std::make_unique<Platform>(m_doubles->platform());
        m_capi = std::make_unique<ScriptedCapiLine>();
        m_source = std::make_unique<ScriptedTextLineConnection>();
        // fernpult.ini does not exist yet; several tests check that saving leaves it absent while
        // the equipment is unchanged.
        m_equipment = std::make_unique<EquipmentSettingsStore>(m_dir->filePath("fernpult.ini"));
        // The recorders are plain members, not recreated, so they are emptied here by hand.
        m_box1 = RecordingBrowser();
        m_box2 = RecordingBrowser();
        m_timers = std::make_unique<ManualTimerSource>();
        // The popup's timer source is set for the class as a whole, so it must be in place before
        // load() and any call that opens a popup.
        CallPopup::setTimerSource(m_timers.get());
        load();
    }

    void cleanup()
    {
        // Leftover popups ("Form3") and phone book editors ("putname") are deleted before the
        // timer source is cleared and the timers destroyed, so no popup outlives the timers it
        // waits on.
        m_form.reset();
        m_display.reset();
        deleteTopLevels({"Form3", "putname"});
        CallPopup::setTimerSource(nullptr);
        m_timers.reset();
    }

    void loadFillsTheControlsAndAsksTheBoxes()
    {
        // The file's first address "alte Adresse" was replaced by the one given to load(), the
        // second kept.
        QCOMPARE(m_display->settings().dboxip, "192.168.0.10");
        QCOMPARE(m_display->settings().dboxip2, "192.168.0.20");
        QVERIFY(child<QRadioButton>("deutschland")->isChecked());
        QCOMPARE(child<QRadioButton>("deutschland")->text(), "Deutschland");
        QVERIFY(child<QRadioButton>("popup")->isChecked());
        QVERIFY(child<QCheckBox>("showmsg2box")->isChecked());
        QVERIFY(!child<QCheckBox>("showunknown")->isChecked());
        QCOMPARE(child<QLineEdit>("m1")->text(), "4711");
        QCOMPARE(child<QLineEdit>("n1")->text(), "Büro %0ANord");
        QCOMPARE(child<QLineEdit>("m2")->text(), "4712");
        QCOMPARE(child<QLineEdit>("n2")->text(), "");
        QVERIFY(child<QCheckBox>("tobox1(0)")->isChecked());
        QVERIFY(child<QCheckBox>("tobox2(1)")->isChecked());
        // A tick can be set while its box is hidden; it still counts as checked.
        QVERIFY(child<QCheckBox>("tobox2(1)")->isHidden());
        // Each box is asked once at start-up, box 1 for its logo and box 2 for its version, both
        // on the enigma1 paths.
        QCOMPARE(m_box1.addresses, QStringList{"http://192.168.0.10/logo.gif"});
        QCOMPARE(m_box2.addresses, QStringList{"http://192.168.0.20/cgi-bin/info?version"});
        QVERIFY(m_display->poll().isRegistered());
        QCOMPARE(m_capi->puts.size(), 1); // LISTEN_REQ
        QCOMPARE(child<QLabel>("lblLeitung")->text(), "Leitung bereit");
        // No log yet: it is created with one empty line, the list shows one empty row.
        QCOMPARE(TextFile::readLines(m_dir->filePath("rufmon.log")), QStringList{""});
        QCOMPARE(m_display->calls().rowCount(), 1);
        // Default width of the first column: 2355 twips at 15 twips per pixel is 157 pixels, so
        // 157 * 15 gives back 2355.
        QCOMPARE(m_form->grid()->columnWidth(0) * 15, 2355);
    }

    void saveWritesTheControlsAndSaysSo()
    {
        // Only these two controls change; everything else is saved as loaded.
        child<QCheckBox>("showdate")->setChecked(true);
        child<QLineEdit>("m3")->setText("4713");
        child<QPushButton>("saveini")->click();
        child<QPushButton>("saveini")->click();
        // Each save shows its own notice, so two clicks give two boxes.
        QCOMPARE(m_doubles->messageBoxes.shown.size(), 2);
        for (const MessageRequest &box : m_doubles->messageBoxes.shown) {
            QCOMPARE(box.title, "Hinweis");
            QCOMPARE(box.text, "Einstellungen wurden gespeichert!");
            QCOMPARE(box.icon, MessageRequest::Icon::Information);
        }
        const QStringList lines = TextFile::readLines(m_dir->filePath("rufmon.ini")).value();
        // The file keeps its fixed 40 lines whatever is filled in.
        QCOMPARE(lines.size(), 40);
        QCOMPARE(lines[0], "192.168.0.10");
        // The file's " 1 " comes back without its blanks.
        QCOMPARE(lines[2], "1");
        QCOMPARE(lines[8], "1");
        // An MSN line is its number, a blank and its name; with no name the blank stays, as in
        // "4712 " and the new "4713 ".
        QCOMPARE(lines[11], "4712 ");
        QCOMPARE(lines[12], "4713 ");
        // The equipment was not touched: no fernpult.ini for those who never chose other equipment.
        QVERIFY(!QFile::exists(m_dir->filePath("fernpult.ini")));
    }

    void failedSaveIsNotReportedAsDone()
    {
        // A directory of the same name makes writing the file fail.
        QVERIFY(QFile::remove(m_dir->filePath("rufmon.ini")));
        QVERIFY(QDir(m_dir->path()).mkdir("rufmon.ini"));
        child<QPushButton>("saveini")->click();
        // Only the error box appears; the "saved" notice must not follow it.
        QCOMPARE(m_doubles->messageBoxes.shown.size(), 1);
        QCOMPARE(m_doubles->messageBoxes.shown.first().title, "Fehler");
        QVERIFY(m_doubles->messageBoxes.shown.first().text.contains("rufmon.ini"));
    }

    void closingOnlyHides()
    {
        m_form->show();
        child<QLineEdit>("m5")->setText("9999");
        // close() returns false: the window refuses to close and only hides, so the same widget
        // with its unsaved edit comes back on show().
        QVERIFY(!m_form->close());
        QVERIFY(m_form->isHidden());
        m_form->show();
        QCOMPARE(child<QLineEdit>("m5")->text(), "9999");
        // Command3 hides the window the same way.
        child<QPushButton>("Command3")->click();
        QVERIFY(m_form->isHidden());
    }

    void prgpopFollowsClicks()
    {
        // The tick changes the setting at once, without a save.
        QCOMPARE(m_display->settings().prgpop, 0);
        child<QCheckBox>("prgpop")->click();
        QCOMPARE(m_display->settings().prgpop, 1);
        child<QCheckBox>("prgpop")->click();
        QCOMPARE(m_display->settings().prgpop, 0);
    }

    void callIsShownEverywhere()
    {
        // With prgpop ticked the call brings the window up.
        child<QCheckBox>("prgpop")->click();
        // The number arrives without its leading zero; everywhere it is shown, "301234567" becomes
        // "0301234567".
        m_capi->deliver(ScriptedCapiLine::connectInd(9, 0x101, "4711", "301234567"));
        m_display->takeWaitingMessage();

        QVERIFY(m_form->isVisible()); // brought up by the call
        const QString calltext = "Eingehender Anruf aus: Berlin von 0301234567 an 4711 (Büro %0ANord)";
        // The field is filled later than the call is handled, so QTRY waits for it.
        QTRY_COMPARE(child<QLineEdit>("lastonbox")->text(), calltext);
        QCOMPARE(
            m_box1.addresses.last(),
            "http://192.168.0.10/cgi-bin/message?Eingehender Anruf aus: Berlin von 0301234567 an 4711 (Büro %0ANord)");
        QCOMPARE(m_box2.addresses.size(), 1); // row 1 goes to box 1 only
        // The list keeps the name's "%0A" as written and ends the number cell with a blank.
        QCOMPARE(m_display->calls().cellText(0, 0), "0301234567 ");
        QCOMPARE(m_display->calls().cellText(0, 1), "4711 (Büro %0ANord)");
        QCOMPARE(m_capi->puts.size(), 3); // LISTEN_REQ, ALERT_REQ, CONNECT_RESP

        QWidget *popup = findTopLevel("Form3", true);
        QVERIFY(popup);
        QCOMPARE(popup->windowTitle(), "Anruf");
        // Only the popup turns the name's "%0A" into a real line break.
        QCOMPARE(popup->findChild<QLabel *>("Label1")->text(),
                 "Eingehender Anruf aus: Berlin von 0301234567 an 4711 (Büro \nNord)");

        m_capi->deliver(ScriptedCapiLine::disconnectInd(10, 0x101, 0x3490));
        m_display->takeWaitingMessage();
        // The disconnect fills the reason cell of the same row.
        QCOMPARE(m_display->calls().cellText(0, 4), "Anrufer hat aufgelegt");
        const QStringList log = TextFile::readLines(m_dir->filePath("rufmon.log")).value();
        // The log now holds its initial empty line plus this call.
        QCOMPARE(log.size(), 2);
        QVERIFY(log.last().startsWith("0301234567 \t4711 (Büro %0ANord)\t"));
        QVERIFY(log.last().endsWith("\tAnrufer hat aufgelegt"));
    }

    // A cell too long for its column stays on its one line, ends in "…" and
    // shows whole in its tooltip; the last text on the box shows its beginning.
    void longTextsStayOnOneLine()
    {
        // Both messages are handled before looking, so the reason cell is filled.
        m_capi->deliver(ScriptedCapiLine::connectInd(9, 0x101, "4711", "301234567"));
        m_capi->deliver(ScriptedCapiLine::disconnectInd(10, 0x101, 0x3490));
        m_display->takeWaitingMessage();
        m_display->takeWaitingMessage();

        auto *grid = child<QTableView>("GRID");
        const QModelIndex reason = grid->model()->index(0, 4);
        QCOMPARE(reason.data(Qt::ToolTipRole).toString(), "Anrufer hat aufgelegt");
        QVERIFY(!grid->wordWrap());
        QCOMPARE(grid->textElideMode(), Qt::ElideRight);

        auto *last = child<QLineEdit>("lastonbox");
        QTRY_VERIFY(last->text().startsWith("Eingehender Anruf"));
        // The cursor at 0 keeps the start of a text longer than the field in view.
        QCOMPARE(last->cursorPosition(), 0);
    }

    // The PC's popup as a window, as the desktop's notification, or both; the
    // choice counts from the next call on and is saved with the others.
    void pcNoticeTakesTheChosenForm_data()
    {
        // Choice is the combo box item's data value; the two flags tell whether a popup window and
        // a desktop notification must appear.
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("window");
        QTest::addColumn<bool>("notification");
        QTest::newRow("window") << int(EquipmentSettings::PcNotice::Window) << true << false;
        QTest::newRow("notification") << int(EquipmentSettings::PcNotice::Notification) << false << true;
        QTest::newRow("both") << int(EquipmentSettings::PcNotice::Both) << true << true;
    }
    void pcNoticeTakesTheChosenForm()
    {
        QFETCH(int, choice);
        QFETCH(bool, window);
        QFETCH(bool, notification);
        auto *how = child<QComboBox>("pcnotice");
        // The item is found by its data, not by its position or text.
        how->setCurrentIndex(how->findData(choice));
        m_capi->deliver(ScriptedCapiLine::connectInd(9, 0x101, "4711", "301234567"));
        m_display->takeWaitingMessage();

        QCOMPARE(findTopLevel("Form3", true) != nullptr, window);
        QCOMPARE(m_doubles->notifications.shown.size(), notification ? 1 : 0);
        if (notification) {
            const FakeDesktopNotifications::Notice &notice = m_doubles->notifications.shown.first();
            QCOMPARE(notice.summary, "Anruf von 0301234567");
            // The body carries the place, the MSN with its name as written and the time of the
            // call.
            QCOMPARE(notice.body, "Berlin\nan 4711 (Büro %0ANord) um 14:03:22");
            QCOMPARE(notice.context, "0301234567");
            QCOMPARE(notice.lifeMs, CallPopup::LifeMs);
            // "default" opens the call list, "telefonbuch" offers the number for the phone book.
            QCOMPARE(m_doubles->notifications.actionKeys(0), (QStringList{"default", "telefonbuch"}));
            QCOMPARE(notice.actions.at(0).label, "Anrufliste öffnen");
            QCOMPARE(notice.actions.at(1).label, "Ins Telefonbuch …");
        }

        child<QPushButton>("saveini")->click();
        // Read with the default "fenster", so a file that was never written counts as the window
        // choice.
        const QSettings saved(m_dir->filePath("fernpult.ini"), QSettings::IniFormat);
        // The file is left alone while nothing in it changes.
        QCOMPARE(saved.value("Anzeige/AmPC", "fenster").toString(),
                 EquipmentSettingsFile::name(EquipmentSettings::PcNotice(choice)));
    }

    // A caller with no number to keep gets no "Ins Telefonbuch …".
    void withheldCallerIsNotOfferedForThePhoneBook()
    {
        // Only the notification is asked for, so the check sees just its actions.
        auto *how = child<QComboBox>("pcnotice");
        how->setCurrentIndex(how->findData(int(EquipmentSettings::PcNotice::Notification)));
        // Ticked so that a caller without a number is reported at all.
        child<QCheckBox>("showunknown")->click();
        // An empty number with the two extra values marks the caller as withheld; the summary then
        // names "Unbekannt".
        m_capi->deliver(ScriptedCapiLine::connectInd(9, 0x101, "4711", "", 0x21, 0xA0));
        m_display->takeWaitingMessage();
        QCOMPARE(m_doubles->notifications.shown.size(), 1);
        QCOMPARE(m_doubles->notifications.shown.first().summary, "Anruf von Unbekannt");
        QCOMPARE(m_doubles->notifications.actionKeys(0), QStringList{"default"});
    }

    void noticeActionsOpenTheListAndThePhoneBook()
    {
        // No call is needed first: the actions work from the number the notification carries.
        m_doubles->notifications.actionInvoked("0301234567", "default");
        QVERIFY(m_form->isVisible());

        m_doubles->notifications.actionInvoked("0301234567", "telefonbuch");
        QWidget *editor = findTopLevel("putname", true);
        QVERIFY(editor);
        // The editor opens with the number filled in and the name left empty.
        QCOMPARE(editor->findChild<QLineEdit *>("Text2")->text(), "0301234567");
        QVERIFY(editor->findChild<QLineEdit *>("Text3")->text().isEmpty());
    }

    // A call meant for the notification alone that the desktop cannot show
    // comes up in the popup window instead.
    void callTheDesktopCannotShowComesUpInThePopup()
    {
        // Notification alone: no popup window must appear while the desktop takes the notice.
        auto *how = child<QComboBox>("pcnotice");
        how->setCurrentIndex(how->findData(int(EquipmentSettings::PcNotice::Notification)));
        m_capi->deliver(ScriptedCapiLine::connectInd(9, 0x101, "4711", "301234567"));
        m_display->takeWaitingMessage();
        QVERIFY(!findTopLevel("Form3", true));
        // The report of failure, naming the number, is what brings the popup up.
        m_doubles->notifications.failed("0301234567", "org.freedesktop.Notifications was not provided");
        QWidget *popup = findTopLevel("Form3", true);
        QVERIFY(popup);
        QVERIFY(popup->findChild<QLabel *>("Label1")->text().contains("0301234567"));
    }

    void unsavedEditsCountAtOnce()
    {
        // The edit is not saved; the display reads the table from the controls when a call comes.
        child<QLineEdit>("m1")->setText("5555");
        m_capi->deliver(ScriptedCapiLine::connectInd(1, 0x101, "4711", "301234567"));
        m_capi->deliver(ScriptedCapiLine::connectInd(2, 0x201, "5555", "301234567"));
        m_display->takeWaitingMessage();
        // The first call goes to 4711, now gone from the table, so box 1 still holds only its
        // start-up request.
        QCOMPARE(m_box1.addresses.size(), 1); // the old MSN is no longer reported
        m_display->takeWaitingMessage();
        QCOMPARE(m_box1.addresses.size(), 2);
        // The row keeps its name, so the new MSN is reported with "Büro %0ANord".
        QVERIFY(m_box1.addresses.last().contains("an 5555 (Büro %0ANord)"));
    }

    void oneMessagePerTick()
    {
        m_capi->deliver(ScriptedCapiLine::connectInd(1, 0x101, "4711", "301234567"));
        m_capi->deliver(ScriptedCapiLine::disconnectInd(2, 0x101, 0x3490));
        m_display->takeWaitingMessage();
        // Of the two messages delivered, one was handled and one still waits.
        QCOMPARE(waiting(), 1);
        QCOMPARE(m_display->calls().cellText(0, 4), "");
        m_display->takeWaitingMessage();
        QCOMPARE(m_display->calls().cellText(0, 4), "Anrufer hat aufgelegt");
    }

    // "EIN" handles each message as it arrives; "AUS" lets them wait,
    // registered and listening, until "EIN" works them off.
    void pollingSwitchesTheHandlingOnly()
    {
        // With polling on, a delivered message is handled at once: nothing waits and the puts go
        // from 1 to 3.
        m_display->setPolling(true);
        QVERIFY(m_display->isPolling());
        m_capi->deliver(ScriptedCapiLine::connectInd(1, 0x101, "4711", "301234567"));
        QCOMPARE(waiting(), 0);
        QCOMPARE(m_capi->puts.size(), 3);
        m_display->setPolling(false);
        QVERIFY(!m_display->isPolling());
        m_capi->deliver(ScriptedCapiLine::connectInd(2, 0x201, "4711", "301234567"));
        m_capi->deliver(ScriptedCapiLine::disconnectInd(3, 0x201, 0x3490));
        // With polling off, both messages wait while the line stays registered and nothing is put.
        QCOMPARE(waiting(), 2);
        QCOMPARE(m_capi->puts.size(), 3);
        QVERIFY(m_display->poll().isRegistered());
        m_display->setPolling(true);
        // Turning polling on again works off both waiting messages at once: three more puts make
        // 6, and the row gets its number and its reason.
        QCOMPARE(waiting(), 0);
        QCOMPARE(m_capi->puts.size(), 6);
        QCOMPARE(m_display->calls().cellText(0, 0), "0301234567 ");
        QCOMPARE(m_display->calls().cellText(0, 4), "Anrufer hat aufgelegt");
    }

    void lineStateIsShownInWords()
    {
        QLabel *label = child<QLabel>("lblLeitung");
        // Emptied so that reopening the line does not register it again within this test.
        m_capi->registerOnOpen.reset();
        m_capi->fail(CapiLine::Failure::Refused, 0x1009);
        // The retry waits 1 s on the manual timers, so the text stays until exactly 1000 ms have
        // passed.
        QCOMPARE(label->text(), "Keine Verbindung zur Leitung – neuer Versuch in 1 s");
        // The reason is one look away: the label's tooltip and the tray's.
        const QString reason = "Anmeldung an der Leitung abgelehnt (0x1009: CAPI nicht installiert)";
        QCOMPARE(label->toolTip(), reason);
        QCOMPARE(m_doubles->notificationIcon.toolTip,
                 "Fernpult\nKeine Verbindung zur Leitung – neuer Versuch in 1 s\n" + reason);
        // 999 ms is not yet the second; one more millisecond starts the new attempt.
        m_timers->advance(999);
        QCOMPARE(label->text(), "Keine Verbindung zur Leitung – neuer Versuch in 1 s");
        m_timers->advance(1);
        QCOMPARE(label->text(), "Verbindung zur Leitung wird aufgebaut …");
        m_capi->fail(CapiLine::Failure::NotInstalled);
        // A missing library has no reason beyond the text itself, so the tooltip is empty and the
        // tray tip has two lines only.
        QCOMPARE(label->text(), "CAPI-Bibliothek nicht installiert (Paket libcapi20-3)");
        QVERIFY(label->toolTip().isEmpty());
        QCOMPARE(m_doubles->notificationIcon.toolTip,
                 "Fernpult\nCAPI-Bibliothek nicht installiert (Paket libcapi20-3)");
    }

    // A box that is not reached is said in the window until it answers again.
    void unreachableBoxIsNotedInTheWindow()
    {
        // Shown so the note's isVisible() reflects its own state.
        m_form->show();
        QLabel *note = child<QLabel>("lblBoxHinweis");
        QVERIFY(note->isHidden());
        // Answering box 1's last request with an error text shows the note; an empty answer hides
        // it again.
        m_box1.answerLast("Verbindung abgelehnt");
        QVERIFY(note->isVisible());
        // The tooltip names the box, the error and the address that was asked.
        QCOMPARE(note->toolTip(), "Box 1 nicht erreichbar: Verbindung abgelehnt (http://192.168.0.10/logo.gif)");
        QVERIFY(note->text().startsWith("Box 1 nicht erreichbar"));
        m_box1.answerLast({});
        QVERIFY(note->isHidden());
    }

    void callSourceIsChosenAndSavedInTheWindow()
    {
        // The kind decides whether an address is needed; the line needs none, so the address field
        // is disabled.
        QComboBox *kind = child<QComboBox>("cboAnrufquelle");
        QLineEdit *address = child<QLineEdit>("txtAnrufquelle");
        QCOMPARE(kind->currentText(), "ISDN-Leitung (CAPI)");
        QVERIFY(!address->isEnabled());

        kind->setCurrentIndex(kind->findText("Router-Anrufmonitor (z. B. FRITZ!Box)"));
        QVERIFY(address->isEnabled());
        // Blanks around the address are dropped before it is saved and used.
        address->setText(" 127.0.0.1:1013 ");
        child<QPushButton>("saveini")->click();

        QCOMPARE(m_doubles->messageBoxes.shown.size(), 1);
        QCOMPARE(m_doubles->messageBoxes.shown.first().text, "Einstellungen wurden gespeichert!");
        const QSettings saved(m_dir->filePath("fernpult.ini"), QSettings::IniFormat);
        QCOMPARE(saved.value("Anrufquelle/Art").toString(), "fritzbox");
        QCOMPARE(saved.value("Anrufquelle/Adresse").toString(), "127.0.0.1:1013");
        // Saving the source also writes box 1's type, here the default enigma1.
        QCOMPARE(saved.value("Box1/Typ").toString(), "enigma1");
        // The line is let go and the source takes over at once.
        QVERIFY(!m_display->poll().isRegistered());
        QCOMPARE(m_source->log, QStringList{"open 127.0.0.1 1013"});
        QCOMPARE(child<QLabel>("lblLeitung")->text(), "Verbunden mit Router-Anrufmonitor 127.0.0.1:1013");
        QCOMPARE(m_doubles->notificationIcon.toolTip, "Fernpult\nVerbunden mit Router-Anrufmonitor 127.0.0.1:1013");

        // Back to the line: the source is closed, the line registered again.
        kind->setCurrentIndex(kind->findText("ISDN-Leitung (CAPI)"));
        // Going back closes the source and registers the line again in the same save.
        child<QPushButton>("saveini")->click();
        QCOMPARE(m_source->log.last(), "close");
        QVERIFY(m_display->poll().isRegistered());
        QCOMPARE(child<QLabel>("lblLeitung")->text(), "Leitung bereit");
    }

    void badSourceAddressSavesNothing_data()
    {
        // An empty address, a blank inside one, and port 65536, one past the largest TCP port
        // 65535.
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("blank inside") << "fritz box";
        QTest::newRow("port too big") << "fritz.box:65536";
    }
    void badSourceAddressSavesNothing()
    {
        QFETCH(QString, address);
        // Kept to show that even the MSN edit made below is not written when the address is
        // refused.
        const QStringList before = TextFile::readLines(m_dir->filePath("rufmon.ini")).value();
        child<QLineEdit>("m3")->setText("4713");
        QComboBox *kind = child<QComboBox>("cboAnrufquelle");
        kind->setCurrentIndex(kind->findText("Caller-ID-Server (NCID)"));
        child<QLineEdit>("txtAnrufquelle")->setText(address);
        child<QPushButton>("saveini")->click();

        QCOMPARE(m_doubles->messageBoxes.shown.size(), 1);
        const MessageRequest box = m_doubles->messageBoxes.shown.first();
        QCOMPARE(box.title, "Fehler");
        QVERIFY2(box.text.startsWith("Die Adresse der Anrufquelle „" + address + "“ ist ungültig."),
                 qPrintable(box.text));
        // The address is checked before anything is written: rufmon.ini is unchanged, fernpult.ini
        // absent, the line still registered and the source never opened.
        QCOMPARE(TextFile::readLines(m_dir->filePath("rufmon.ini")).value(), before);
        QVERIFY(!QFile::exists(m_dir->filePath("fernpult.ini")));
        QVERIFY(m_display->poll().isRegistered());
        QVERIFY(m_source->log.isEmpty());
    }

    void callFromANetworkSourceIsShownLikeALineCall()
    {
        // Saving through the store switches the source at once, with no click in the window.
        QVERIFY(m_equipment->save({.callSource = EquipmentSettings::CallSource::Fritzbox,
                                   .address = "127.0.0.1",
                                   .box1 = EquipmentSettings::BoxType::Enigma1,
                                   .box2 = EquipmentSettings::BoxType::Enigma1}));
        // The address came without a port, so the source is opened on 1012.
        QCOMPARE(m_source->log, QStringList{"open 127.0.0.1 1012"});
        m_display->setPolling(true);
        // A RING line from the router becomes a call with the same text, row and box message as
        // one from the line.
        m_source->send("13.12.26 20:15:01;RING;3;0301234567;4711;SIP0;");

        const QString calltext = "Eingehender Anruf aus: Berlin von 0301234567 an 4711 (Büro %0ANord)";
        QTRY_COMPARE(child<QLineEdit>("lastonbox")->text(), calltext);
        QCOMPARE(m_box1.addresses.last(), "http://192.168.0.10/cgi-bin/message?" + calltext);
        QCOMPARE(m_display->calls().cellText(0, 0), "0301234567 ");
        QCOMPARE(m_display->calls().cellText(0, 1), "4711 (Büro %0ANord)");

        m_source->send("13.12.26 20:15:05;CONNECT;3;1;0301234567;");
        m_source->send("13.12.26 20:16:05;DISCONNECT;3;60;");
        // A CONNECT followed by a DISCONNECT ends the row as taken on the S0 bus, and the log gets
        // the call as its second line.
        QCOMPARE(m_display->calls().cellText(0, 4), "Angenommen am S0-Bus");
        const QStringList log = TextFile::readLines(m_dir->filePath("rufmon.log")).value();
        QCOMPARE(log.size(), 2);
        QVERIFY(log.last().startsWith("0301234567 \t4711 (Büro %0ANord)\t"));
        QVERIFY(log.last().endsWith("\tAngenommen am S0-Bus"));
    }

    void enigma2BoxesAreAskedInTheirOwnWords()
    {
        // The window goes first; load() below replaces the display and the window.
        m_form.reset();
        m_box1 = RecordingBrowser();
        m_box2 = RecordingBrowser();
        QVERIFY(
            TextFile::writeLines(m_dir->filePath("fernpult.ini"), {"[Box1]", "Typ=enigma2", "[Box2]", "Typ=Enigma2"}));
        // The file loads with nothing to report.
        QVERIFY(m_equipment->load().isEmpty());
        load();
        QCOMPARE(m_box1.addresses, QStringList{"http://192.168.0.10/web/about"});
        QCOMPARE(m_box2.addresses, QStringList{"http://192.168.0.20/web/deviceinfo"});

        m_capi->deliver(ScriptedCapiLine::connectInd(9, 0x101, "4711", "301234567"));
        m_display->takeWaitingMessage();
        // Here the message is percent-encoded in the query: blanks become %20, ":" %3A, "ü"
        // %C3%BC, the brackets %28 and %29, followed by type and timeout.
        QCOMPARE(
            m_box1.addresses.last(),
            "http://192.168.0.10/web/message?text=Eingehender%20Anruf%20aus%3A%20Berlin%20von%200301234567%20an%204711"
            "%20%28B%C3%BCro%20%0ANord%29&type=1&timeout=10");
    }

    void doubleClickOnACallOpensThePhoneBook()
    {
        m_form->show();
        QTableView *grid = m_form->grid();
        // Row 0 is still the empty row of the new log, so no editor opens.
        emit grid->doubleClicked(m_display->calls().index(0, 0));
        QVERIFY(!findTopLevel("putname", true)); // the empty row

        m_capi->deliver(ScriptedCapiLine::connectInd(1, 0x101, "4711", "301234567"));
        tickAll();
        // After the call, a double click on any cell of its row opens the phone book editor.
        emit grid->doubleClicked(m_display->calls().index(0, 2));
        QVERIFY(findTopLevel("putname", true));
        // Command2 is clicked, and exactly one editor must remain as a top-level window
        // afterwards.
        child<QPushButton>("Command2")->click();
        int editors = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            editors += widget->objectName() == "putname" ? 1 : 0;
        QCOMPARE(editors, 1);
    }

    void everyCallEndGoesToItsOwnCall()
    {
        // A and B overlap and end in the order A, B; C goes to an MSN that is
        // not in the table and ends last.
        m_capi->deliver(ScriptedCapiLine::connectInd(1, 0x101, "4711", "301111111"));
        // Each call ending is matched by its own PLCI, so ends arriving after another call started
        // still go to the right row.
        m_capi->deliver(ScriptedCapiLine::connectInd(2, 0x201, "4712", "302222222"));
        m_capi->deliver(ScriptedCapiLine::disconnectInd(3, 0x101, 0x3490));
        m_capi->deliver(ScriptedCapiLine::disconnectInd(4, 0x201, 0x349A));
        m_capi->deliver(ScriptedCapiLine::connectInd(5, 0x301, "9999", "303333333"));
        m_capi->deliver(ScriptedCapiLine::disconnectInd(6, 0x301, 0x3304));
        tickAll();
        // The latest ended call stands in row 0, so B is above A.
        QCOMPARE(m_display->calls().cellText(0, 0), "0302222222 ");
        QCOMPARE(m_display->calls().cellText(0, 4), "Angenommen am S0-Bus");
        QCOMPARE(m_display->calls().cellText(1, 0), "0301111111 ");
        QCOMPARE(m_display->calls().cellText(1, 4), "Anrufer hat aufgelegt");
        const QStringList log = TextFile::readLines(m_dir->filePath("rufmon.log")).value();
        // C's MSN 9999 is not in the table, so it gets no row in the list but is logged: the empty
        // line, then A, B and C in the order they ended.
        QCOMPARE(log.size(), 4);
        QVERIFY(log[1].startsWith("0301111111 \t") && log[1].endsWith("\tAnrufer hat aufgelegt"));
        QVERIFY(log[2].startsWith("0302222222 \t") && log[2].endsWith("\tAngenommen am S0-Bus"));
        QVERIFY(log[3].startsWith("0303333333 \t9999\t") && log[3].endsWith("\tAngenommen am Computer"));
    }

    void popupShowsTheLatestCallForTenSecondsFromIt()
    {
        // Both calls are delivered, but only the first is handled now.
        m_capi->deliver(ScriptedCapiLine::connectInd(1, 0x101, "4711", "301111111"));
        m_capi->deliver(ScriptedCapiLine::connectInd(2, 0x201, "4711", "302222222"));
        m_display->takeWaitingMessage();
        QWidget *popup = findTopLevel("Form3", true);
        QVERIFY(popup);
        QVERIFY(popup->findChild<QLabel *>("Label1")->text().contains("0301111111"));
        // The second call a second later, while the first one's popup is up:
        // the same popup shows it instead.
        m_timers->advance(1000);
        m_display->takeWaitingMessage();
        QCOMPARE(findTopLevel("Form3", true), popup);
        QTRY_VERIFY(child<QLineEdit>("lastonbox")->text().contains("0302222222"));
        const QString shown = popup->findChild<QLabel *>("Label1")->text();
        QVERIFY2(shown.contains("0302222222") && !shown.contains("0301111111"), qPrintable(shown));
        // Ten seconds from the second call, not from the first.
        m_timers->advance(9000);
        QCOMPARE(findTopLevel("Form3", true), popup);
        m_timers->advance(999);
        QCOMPARE(findTopLevel("Form3", true), popup);
        m_timers->advance(1);
        QVERIFY(!findTopLevel("Form3", true));
    }

    // With the disk full every call end fails: one box says so, not one per
    // call, until a call end gets written again.
    void failedCallLogIsReportedOncePerStreak()
    {
        // A directory named rufmon.log makes every write to the log fail.
        const QString log = m_dir->filePath("rufmon.log");
        // Delivers a call and its end on the given PLCI and handles both, so a row is ended and a
        // log write is tried.
        const auto callAndEnd = [this](quint16 number, quint32 plci) {
            m_capi->deliver(ScriptedCapiLine::connectInd(number, plci, "4711", "301111111"));
            m_capi->deliver(ScriptedCapiLine::disconnectInd(number + 1, plci, 0x3490));
            tickAll();
        };
        QVERIFY(QFile::remove(log));
        QVERIFY(QDir(m_dir->path()).mkdir("rufmon.log"));
        callAndEnd(1, 0x101);
        callAndEnd(3, 0x201);
        // The box is posted, so QTRY waits for it; two failed calls give one box.
        QTRY_COMPARE(m_doubles->messageBoxes.shown.size(), 1);
        const MessageRequest box = m_doubles->messageBoxes.shown.first();
        QCOMPARE(box.title, "Fehler");
        QCOMPARE(box.icon, MessageRequest::Icon::Critical);
        QVERIFY(box.text.contains("rufmon.log"));
        QVERIFY(box.text.contains("Datenträger voll"));
        callAndEnd(5, 0x301);
        // Posted events are delivered first, so a second box would have shown by now.
        QVERIFY(deliverPostedEvents());
        QCOMPARE(m_doubles->messageBoxes.shown.size(), 1);
        // The list kept every call meanwhile.
        QCOMPARE(m_display->calls().cellText(2, 4), "Anrufer hat aufgelegt");

        QVERIFY(QDir(m_dir->path()).rmdir("rufmon.log"));
        // With the directory gone the log is written again, as a new file holding just this call.
        callAndEnd(7, 0x401);
        QCOMPARE(TextFile::readLines(log).value().size(), 1);
        QVERIFY(QFile::remove(log));
        QVERIFY(QDir(m_dir->path()).mkdir("rufmon.log"));
        // A new failure after a success starts a new streak and gets its own box.
        callAndEnd(9, 0x501);
        QTRY_COMPARE(m_doubles->messageBoxes.shown.size(), 2);
    }

    // Line breaks and TABs from the line are no digits: they reach the box,
    // the list and the log only as "?".
    void lineBreaksFromTheLineKeepTheLogWhole()
    {
        m_capi->deliver(ScriptedCapiLine::connectInd(1, 0x101, "4711", "30\r\n12\t3"));
        m_capi->deliver(ScriptedCapiLine::disconnectInd(2, 0x101, 0x3490));
        tickAll();
        QVERIFY(m_box1.addresses.last().contains("030??12?3"));
        QCOMPARE(m_display->calls().cellText(0, 0), "030??12?3 ");
        QCOMPARE(m_display->calls().cellText(0, 1), "4711 (Büro %0ANord)");
        const QStringList log = TextFile::readLines(m_dir->filePath("rufmon.log")).value();
        QCOMPARE(log.size(), 2);
        QVERIFY(log.last().startsWith("030??12?3 \t4711 (Büro %0ANord)\t"));
        // Four TABs mean the line still has exactly five fields.
        QCOMPARE(log.last().count('\t'), 4);
    }

    void pastedLineBreakStaysInOneValue()
    {
        // Line breaks pasted into a field are dropped: "47\r\n13" becomes "4713" and "Buero\n0"
        // becomes "Buero0".
        child<QLineEdit>("m3")->setText("47\r\n13");
        child<QLineEdit>("n3")->setText("Buero\n0");
        child<QPushButton>("saveini")->click();
        QCOMPARE(m_doubles->messageBoxes.shown.size(), 1);
        QCOMPARE(m_doubles->messageBoxes.shown.first().title, "Hinweis");
        const QStringList lines = TextFile::readLines(m_dir->filePath("rufmon.ini")).value();
        QCOMPARE(lines.size(), 40);
        // Both values stay on their own MSN line, joined by a blank, and the file keeps its 40
        // lines.
        QCOMPARE(lines[12], "4713 Buero0");
    }

    void columnWidthsFromTheFileAreSane()
    {
        // toPixels rounds to the nearest pixel without overflow: INT_MAX - 8 is 2147483639, and
        // 2147483639 / 15 ≈ 143165575.93 rounds to 143165576, which is (INT_MAX - 1) / 15
        // truncated.
        QCOMPARE(Twips::toPixels(INT_MAX), INT_MAX / 15);
        QCOMPARE(Twips::toPixels(2147483641), INT_MAX / 15);
        QCOMPARE(Twips::toPixels(INT_MAX - 8), (INT_MAX - 1) / 15);

        m_form.reset();
        // Five widths in twips, one per column; the first four are refused and replaced by the
        // defaults, the last is used.
        QVERIFY(TextFile::writeLines(m_dir->filePath("rufmon-table.txt"),
                                     {"2147483647", "2147483641", "-5", "491506", "3000"}));
        load();
        QCOMPARE(m_form->grid()->columnWidth(0), Twips::toPixels(2355));
        QCOMPARE(m_form->grid()->columnWidth(1), Twips::toPixels(1500));
        QCOMPARE(m_form->grid()->columnWidth(2), Twips::toPixels(1140));
        QCOMPARE(m_form->grid()->columnWidth(3), Twips::toPixels(1065));
        // 3000 twips / 15 = 200 pixels.
        QCOMPARE(m_form->grid()->columnWidth(4), 200);
    }

    void unloadReleasesAndSavesWidths()
    {
        m_form->grid()->setColumnWidth(0, 200);
        // Release and saving the widths are separate steps; each must report success.
        QVERIFY(m_display->release());
        QVERIFY(m_form->saveColumnWidths());
        QCOMPARE(m_capi->releases, 1);
        // 200 pixels are saved as 200 * 15 = 3000 twips.
        QCOMPARE(TextFile::readLines(m_dir->filePath("rufmon-table.txt")).value().first().trimmed(), "3000");
        // Saved also when there was nothing to release any more.
        m_form->grid()->setColumnWidth(0, 100);
        // A second release, with the line already let go, still reports success.
        QVERIFY(m_display->release());
        QVERIFY(m_form->saveColumnWidths());
        // 100 pixels give 1500 twips.
        QCOMPARE(TextFile::readLines(m_dir->filePath("rufmon-table.txt")).value().first().trimmed(), "1500");
    }
};

QTEST_MAIN(TestCallerDisplayWindow)
#include "tst_caller_display_window.moc"
