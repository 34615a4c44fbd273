// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reminders/reminder_scheduler.h"
#include "paint_counter.h"
#include "recording_browser.h"
#include "test_platform.h"
#include "ui/reminders/reminders_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

using Icon = MessageRequest::Icon;

// Drives the reminders window through its named child controls and checks its validation, listing,
// take-back, sending and progress display. init builds a fresh TestPlatform, a Platform from it,
// and a shown window for each test. The window gets lambdas that read m_boxip and m_boxType only
// when called, plus a callback that records the window's count into m_countsSeen. Time never
// passes by itself: tests set the fake clock and call the scheduler's checkNow. Timers are fired
// by invoking their timeout signal directly, except where a test waits in real time on purpose.
// Sent reminders show up as addresses in m_pane.
class TestRemindersWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controls();
    void optionChoosesPickers();
    void refused_data();
    void refused();
    void refusalsOneAfterAnother();
    void tenReminders();
    void addAtClockTime();
    void addInMinutes();
    void enigma2BoxGetsAReminderThatStays();
    void textOverSeveralLines();
    void takeBack();
    void takeBackWithoutSelection();
    void sendAndReturnToStartPage();
    void twoDueInOneSecond();
    void returnByTheRealTimer();
    void progressBar();
    void progressBarRepaintsSeldom();
    void closingHides();

private:
    template <typename T> T *child(const char *name) const
    {
        // Controls are found by object name. qFatal stops the whole run, not only the current
        // test, so a renamed control ends all tests at that point.
        T *widget = m_window->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QComboBox *combo(const char *name) const { return child<QComboBox>(name); }
    QPlainTextEdit *text1() const { return child<QPlainTextEdit>("Text1"); }
    QListWidget *list1() const { return child<QListWidget>("List1"); }
    QTimer *timer6() const { return child<QTimer>("Timer6"); }
    // Looked up by type alone, because the scheduler is the window's only ReminderScheduler child
    // that these tests use.
    ReminderScheduler *scheduler() const { return m_window->findChild<ReminderScheduler *>(); }
    // Takes QAbstractButton so the same helper clicks both push buttons and radio buttons.
    void click(const char *name) const { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
    QStringList items() const;
    void addAt(int hour, int minute, const QString &text);
    void checkAt(const QTime &time);
    // Emitting timeout through the meta-object runs the connected slots at once, so a test needs
    // no wait for the timer's interval.
    static void tick(QTimer *timer) { QVERIFY(QMetaObject::invokeMethod(timer, "timeout")); }

    std::unique_ptr<TestPlatform> m_test;
    // Built from m_test->platform(), so it must be created after m_test and destroyed before it.
    std::unique_ptr<Platform> m_platform;
    // Records each address the window opens, in order. Sending a reminder and returning to the
    // start page each add one entry.
    RecordingBrowser m_pane;
    QString m_boxip;
    EquipmentSettings::BoxType m_boxType = EquipmentSettings::BoxType::Enigma1;
    // Each change callback appends the window's count at that moment, so tests can check both how
    // many calls came and what each one saw.
    QList<int> m_countsSeen;
    std::unique_ptr<RemindersWindow> m_window;
};

void TestRemindersWindow::init()
{
    m_test = std::make_unique<TestPlatform>();
    m_platform = std::make_unique<Platform>(m_test->platform());
    m_pane.addresses.clear();
    m_boxip = u"127.0.0.1"_s;
    m_boxType = EquipmentSettings::BoxType::Enigma1;
    m_countsSeen.clear();
    // The lambdas read m_boxip and m_boxType each time they run, so a test may change the address
    // or box type after the window is built and still affect the next send.
    m_window = std::make_unique<RemindersWindow>(
        *m_platform, m_pane, [this] { return m_boxip; }, [this] { m_countsSeen.append(m_window->count()); },
        [this] { return m_boxType; });
    m_window->show();
    // Waiting until the window is exposed lets clicks, focus and paint counting act on a real
    // on-screen window.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestRemindersWindow::cleanup()
{
    // Reverse of the build order in init: the window goes first because it was built from
    // *m_platform and m_pane.
    m_window.reset();
    m_platform.reset();
    m_test.reset();
}

QStringList TestRemindersWindow::items() const
{
    QStringList texts;
    for (int row = 0; row < list1()->count(); ++row)
        texts.append(list1()->item(row)->text());
    return texts;
}

void TestRemindersWindow::addAt(int hour, int minute, const QString &text)
{
    // Index equals the value, because Combo2 lists " 00" to " 23" and Combo3 lists " 00" to " 59"
    // (see controls). For example, addAt(7, 30, …) picks " 07" and " 30".
    combo("Combo2")->setCurrentIndex(hour);
    combo("Combo3")->setCurrentIndex(minute);
    text1()->setPlainText(text);
    click("Command4");
}

void TestRemindersWindow::checkAt(const QTime &time)
{
    // Keeps today's date from the fake clock and only replaces the time. checkNow then makes the
    // scheduler look at once, instead of waiting for its own timer.
    m_test->clock.setTime(QDateTime(m_test->clock.now().date(), time));
    scheduler()->checkNow();
}

void TestRemindersWindow::controls()
{
    // Built hidden; the main window shows it.
    RemindersWindow fresh(*m_platform, m_pane, {}, {});
    QVERIFY(!fresh.isVisible());
    QCOMPARE(fresh.count(), 0);

    QCOMPARE(m_window->windowTitle(), u"Erinnerungen"_s);
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QCOMPARE(child<QGroupBox>("Frame1")->title(), u"Zeit"_s);
    QCOMPARE(child<QGroupBox>("Frame2")->title(), u"Text"_s);
    QCOMPARE(child<QGroupBox>("Frame3")->title(), u"Gespeicherte Erinnerungen"_s);
    QCOMPARE(child<QGroupBox>("Frame5")->title(), u"Status"_s);
    QCOMPARE(child<QRadioButton>("Option1")->text(), u"Erinnerung um"_s);
    QCOMPARE(child<QRadioButton>("Option2")->text(), u"Erinnerung in"_s);
    QCOMPARE(child<QLabel>("Label1")->text(), u":"_s);
    QCOMPARE(child<QPushButton>("Command4")->text(), u">>"_s);
    QCOMPARE(child<QPushButton>("Command5")->text(), u"<<"_s);
    QCOMPARE(child<QPushButton>("Command1")->text(), u"Schließen"_s);
    // The two spaces before the number are part of the expected text.
    QCOMPARE(child<QLabel>("Label2")->text(), u"Zur Zeit sind  0 Erinnerungen aktiv."_s);
    QCOMPARE(child<QProgressBar>("ProgressBar1")->minimum(), 0);
    QCOMPARE(child<QProgressBar>("ProgressBar1")->maximum(), 100);
    QCOMPARE(child<QProgressBar>("ProgressBar1")->value(), 0);
    QCOMPARE(list1()->count(), 0);

    struct Picker
    {
        const char *name;
        int count;
        QString first;
        QString last;
    };
    // Combo1 starts with the singular " 01 Minute" and ends at " 60 Minuten". All three start with
    // index -1, meaning nothing is chosen.
    for (const Picker &picker : {Picker{"Combo2", 24, u" 00"_s, u" 23"_s}, Picker{"Combo3", 60, u" 00"_s, u" 59"_s},
                                 Picker{"Combo1", 60, u" 01 Minute"_s, u" 60 Minuten"_s}}) {
        QComboBox *box = combo(picker.name);
        QVERIFY(!box->isEditable());
        QCOMPARE(box->count(), picker.count);
        QCOMPARE(box->itemText(0), picker.first);
        QCOMPARE(box->itemText(picker.count - 1), picker.last);
        QCOMPARE(box->currentIndex(), -1);
    }
    QCOMPARE(combo("Combo1")->itemText(1), u" 02 Minuten"_s);

    // "Erinnerung um" is chosen from the start.
    QVERIFY(child<QRadioButton>("Option1")->isChecked());
    QVERIFY(combo("Combo2")->isEnabled());
    QVERIFY(combo("Combo3")->isEnabled());
    QVERIFY(!combo("Combo1")->isEnabled());
}

void TestRemindersWindow::optionChoosesPickers()
{
    click("Option2");
    QVERIFY(child<QRadioButton>("Option2")->isChecked());
    QVERIFY(combo("Combo1")->isEnabled());
    QVERIFY(!combo("Combo2")->isEnabled());
    QVERIFY(!combo("Combo3")->isEnabled());

    click("Option1");
    QVERIFY(!combo("Combo1")->isEnabled());
    QVERIFY(combo("Combo2")->isEnabled());
    QVERIFY(combo("Combo3")->isEnabled());
}

void TestRemindersWindow::refused_data()
{
    QTest::addColumn<bool>("inMinutes");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("messages");

    const QString time = u"Bitte wählen Sie eine Uhrzeit"_s;
    const QString text = u"Bitte geben Sie einen Erinnerungstext ein!"_s;
    // -1 leaves a picker with no choice. With nothing entered, both messages come one after the
    // other: the time message first, then the text message.
    QTest::newRow("nothing") << false << -1 << -1 << -1 << QString() << QStringList{time, text};
    QTest::newRow("hour only") << false << 7 << -1 << -1 << u"Kaffee"_s << QStringList{time};
    QTest::newRow("minute only") << false << -1 << 30 << -1 << u"Kaffee"_s << QStringList{time};
    QTest::newRow("time, no text") << false << 7 << 30 << -1 << QString() << QStringList{text};
    // The clock-time pickers do not count for "Erinnerung in".
    QTest::newRow("in: no minutes chosen") << true << 7 << 30 << -1 << u"Kaffee"_s << QStringList{time};
    QTest::newRow("in: no text") << true << -1 << -1 << 4 << QString() << QStringList{text};
}

void TestRemindersWindow::refused()
{
    QFETCH(bool, inMinutes);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, minutes);
    QFETCH(QString, text);
    QFETCH(QStringList, messages);

    // Option2 is clicked before the pickers are set. setCurrentIndex still changes a disabled
    // combo, so the clock-time pickers hold values that must be ignored.
    if (inMinutes)
        click("Option2");
    combo("Combo2")->setCurrentIndex(hour);
    combo("Combo3")->setCurrentIndex(minute);
    combo("Combo1")->setCurrentIndex(minutes);
    text1()->setPlainText(text);

    click("Command4");

    QStringList shown;
    // Every refusal must be an information box titled "Fehler" with only an OK button. Only the
    // texts, in order, are compared with the table.
    for (const MessageRequest &request : std::as_const(m_test->messageBoxes.shown)) {
        QCOMPARE(request.title, u"Fehler"_s);
        QCOMPARE(request.icon, Icon::Information);
        QCOMPARE(request.buttons, MessageRequest::Buttons::Ok);
        shown.append(request.text);
    }
    QCOMPARE(shown, messages);
    // Nothing changes.
    QCOMPARE(list1()->count(), 0);
    // A refused entry must not fire the change callback.
    QVERIFY(m_countsSeen.isEmpty());
    QCOMPARE(text1()->toPlainText(), text);
    QCOMPARE(combo("Combo2")->currentIndex(), hour);
    QCOMPARE(combo("Combo3")->currentIndex(), minute);
    QCOMPARE(combo("Combo1")->currentIndex(), minutes);
    QCOMPARE(child<QRadioButton>("Option2")->isChecked(), inMinutes);
}

void TestRemindersWindow::refusalsOneAfterAnother()
{
    click("Command4");
    QCOMPARE(m_test->messageBoxes.shown.size(), 2);
    // Cleared so the next check sees only the message from the second click.
    m_test->messageBoxes.shown.clear();

    combo("Combo2")->setCurrentIndex(7);
    combo("Combo3")->setCurrentIndex(30);
    click("Command4");
    QCOMPARE(m_test->messageBoxes.shown.size(), 1);
    QCOMPARE(m_test->messageBoxes.shown.first().text, u"Bitte geben Sie einen Erinnerungstext ein!"_s);
}

void TestRemindersWindow::tenReminders()
{
    // Adds reminders at 00:00 to 09:00 with texts "0" to "9", filling the limit of ten.
    for (int n = 0; n < 10; ++n)
        addAt(n, 0, QString::number(n));
    QVERIFY(m_test->messageBoxes.shown.isEmpty());
    QCOMPARE(m_window->count(), 10);
    QCOMPARE(child<QLabel>("Label2")->text(), u"Zur Zeit sind  10 Erinnerungen aktiv."_s);
    const QStringList ten = items();

    // The eleventh is refused with one message. The list stays unchanged, the typed text stays for
    // the user, and the callback count stays at ten.
    addAt(11, 0, u"elf"_s);
    QCOMPARE(m_test->messageBoxes.shown.size(), 1);
    QCOMPARE(m_test->messageBoxes.shown.first().text, u"Es werden maximal 10 Erinnerungen unterstützt!"_s);
    QCOMPARE(items(), ten);
    QCOMPARE(text1()->toPlainText(), u"elf"_s);
    QCOMPARE(m_countsSeen.size(), 10);
}

void TestRemindersWindow::addAtClockTime()
{
    addAt(7, 30, u"Kaffee"_s);
    QVERIFY(m_test->messageBoxes.shown.isEmpty());
    // A clock-time entry lists hour and minute as "07: 30" and then " :00" for the seconds.
    QCOMPARE(items(), QStringList{u"Erinnerung um  07: 30 :00 / Kaffee"_s});
    QCOMPARE(m_window->count(), 1);
    QCOMPARE(m_countsSeen, QList<int>{1});
    QCOMPARE(child<QLabel>("Label2")->text(), u"Zur Zeit sind  1 Erinnerungen aktiv."_s);

    // The editor is reset; the pickers stand at 00, so 00:00 needs no choice.
    QCOMPARE(combo("Combo1")->currentText(), u" 01 Minute"_s);
    QCOMPARE(combo("Combo2")->currentText(), u" 00"_s);
    QCOMPARE(combo("Combo3")->currentText(), u" 00"_s);
    QVERIFY(text1()->toPlainText().isEmpty());
    QVERIFY(child<QRadioButton>("Option1")->isChecked());

    text1()->setPlainText(u"Mitternacht"_s);
    click("Command4");
    QCOMPARE(items(),
             (QStringList{u"Erinnerung um  07: 30 :00 / Kaffee"_s, u"Erinnerung um  00: 00 :00 / Mitternacht"_s}));
    QCOMPARE(list1()->currentRow(), 1);
    QVERIFY(list1()->item(1)->isSelected());
    QCOMPARE(m_countsSeen, (QList<int>{1, 2}));
}

void TestRemindersWindow::addInMinutes()
{
    // 23:50:20.640 plus index 14 (15 minutes) gives 00:05:20 on the next day. The milliseconds are
    // dropped, and the entry is written "00: 05: 20", unlike the clock-time form.
    m_test->clock.setTime(QDateTime(QDate(2026, 12, 12), QTime(23, 50, 20, 640)));
    click("Option2");
    combo("Combo1")->setCurrentIndex(14);
    QCOMPARE(combo("Combo1")->currentText(), u" 15 Minuten"_s);
    text1()->setPlainText(u"Bett"_s);
    click("Command4");
    QCOMPARE(items(), QStringList{u"Erinnerung um  00: 05: 20 / Bett"_s});
    // The chosen option stays.
    QVERIFY(child<QRadioButton>("Option2")->isChecked());
    // After adding, Combo1 goes back to index 0 (" 01 Minute") while Option2 stays chosen.
    QCOMPARE(combo("Combo1")->currentIndex(), 0);

    // One millisecond before the due second nothing is sent. Two milliseconds later the message
    // goes out, with the time written as "00:05:20" without spaces.
    m_test->clock.setTime(QDateTime(QDate(2026, 12, 13), QTime(0, 5, 19, 999)));
    scheduler()->checkNow();
    QVERIFY(m_pane.addresses.isEmpty());
    m_test->clock.setTime(QDateTime(QDate(2026, 12, 13), QTime(0, 5, 20, 1)));
    scheduler()->checkNow();
    QCOMPARE(m_pane.addresses, QStringList{u"http://127.0.0.1/cgi-bin/message?ERINNERUNG:  Bett  00:05:20"_s});
}

void TestRemindersWindow::enigma2BoxGetsAReminderThatStays()
{
    // Index 0 is one minute, so 23:50:20.640 gives a due time of 23:51:20.
    m_test->clock.setTime(QDateTime(QDate(2026, 12, 12), QTime(23, 50, 20, 640)));
    click("Option2");
    combo("Combo1")->setCurrentIndex(0);
    text1()->setPlainText(u"Tee & Kuchen"_s);
    click("Command4");
    QCOMPARE(items(), QStringList{u"Erinnerung um  23: 51: 20 / Tee & Kuchen"_s});
    // The type is asked at the sending, not when the reminder was made.
    m_boxType = EquipmentSettings::BoxType::Enigma2;
    m_test->clock.setTime(QDateTime(QDate(2026, 12, 12), QTime(23, 51, 20, 641)));
    scheduler()->checkNow();
    // For Enigma2, the text is percent-encoded into a web/message query with type=1 and
    // timeout=-1. The two spaces around the text are kept as %20%20.
    QCOMPARE(m_pane.addresses,
             QStringList{u"http://127.0.0.1/web/message?text=ERINNERUNG%3A%20%20Tee%20%26%20Kuchen%20%20"
                         u"23%3A51%3A20&type=1&timeout=-1"_s});
}

void TestRemindersWindow::textOverSeveralLines()
{
    QTest::keyClicks(text1(), u"Erst"_s);
    QTest::keyClick(text1(), Qt::Key_Return);
    QTest::keyClicks(text1(), u"dann"_s);
    combo("Combo2")->setCurrentIndex(8);
    combo("Combo3")->setCurrentIndex(0);
    click("Command4");
    QCOMPARE(items(), QStringList{u"Erinnerung um  08: 00 :00 / Erst\r\ndann"_s});

    click("Command5");
    QCOMPARE(text1()->toPlainText(), u"Erst\ndann"_s);
}

void TestRemindersWindow::takeBack()
{
    addAt(7, 30, u"Kaffee"_s);
    addAt(12, 0, u"Mittag"_s);
    addAt(18, 15, u"Abend"_s);
    // Option2 and minute index 9 are set so the take-back can be seen switching the option back to
    // Option1 while leaving the pickers alone.
    click("Option2");
    combo("Combo1")->setCurrentIndex(9);
    // Cleared so that only the callback from the take-back is checked.
    m_countsSeen.clear();

    list1()->setCurrentRow(0);
    click("Command5");

    QVERIFY(child<QRadioButton>("Option1")->isChecked());
    QCOMPARE(text1()->toPlainText(), u"Kaffee"_s);
    // The pickers stay as they were.
    QCOMPARE(combo("Combo2")->currentIndex(), 0);
    QCOMPARE(combo("Combo1")->currentIndex(), 9);
    QCOMPARE(items(), (QStringList{u"Erinnerung um  12: 00 :00 / Mittag"_s, u"Erinnerung um  18: 15 :00 / Abend"_s}));
    // Removing one of three reminders fires the callback once, with the new count 2.
    QCOMPARE(m_countsSeen, QList<int>{2});
    QCOMPARE(child<QLabel>("Label2")->text(), u"Zur Zeit sind  2 Erinnerungen aktiv."_s);

    // A taken-back reminder is not sent.
    checkAt(QTime(7, 30, 0));
    // 07:30 is the taken-back reminder's due time, so an empty address list shows it was removed
    // from the scheduler too.
    QVERIFY(m_pane.addresses.isEmpty());
}

void TestRemindersWindow::takeBackWithoutSelection()
{
    addAt(7, 30, u"Kaffee"_s);
    click("Option2");
    // With no selected row, Command5 changes nothing: the count, the empty text and Option2 all
    // stay.
    list1()->clearSelection();
    click("Command5");
    QCOMPARE(m_window->count(), 1);
    QVERIFY(text1()->toPlainText().isEmpty());
    QVERIFY(child<QRadioButton>("Option2")->isChecked());
}

void TestRemindersWindow::sendAndReturnToStartPage()
{
    // Hidden on purpose: the reminders still fire while the window is not shown.
    m_window->hide();
    // Both reminders are set after 10:24 so they lie in the future when added.
    m_test->clock.setTime(QDateTime(m_test->clock.now().date(), QTime(10, 24, 0)));
    addAt(10, 25, u"Kaffee"_s);
    addAt(10, 26, u"Tee"_s);
    m_countsSeen.clear();
    // Changed after adding, so the addresses show the box address is read at send time.
    m_boxip = u"localhost"_s;

    // 10:25:00.004 is just past the first due time and before the second, so only "Kaffee" is sent
    // and "Tee" stays listed.
    checkAt(QTime(10, 25, 0, 4));
    QCOMPARE(m_pane.addresses, QStringList{u"http://localhost/cgi-bin/message?ERINNERUNG:  Kaffee  10:25:00"_s});
    QCOMPARE(items(), QStringList{u"Erinnerung um  10: 26 :00 / Tee"_s});
    QCOMPARE(m_countsSeen, QList<int>{1});
    QCOMPARE(child<QLabel>("Label2")->text(), u"Zur Zeit sind  1 Erinnerungen aktiv."_s);

    // The first return after the window was made takes two ticks of 300 ms.
    QVERIFY(timer6()->isActive());
    QCOMPARE(timer6()->interval(), 300);
    // The first tick sends nothing yet. The second opens the box's start page, and the timer then
    // stops.
    tick(timer6());
    QCOMPARE(m_pane.addresses.size(), 1);
    tick(timer6());
    QCOMPARE(m_pane.addresses.size(), 2);
    QCOMPARE(m_pane.addresses.last(), u"http://localhost"_s);
    QVERIFY(!timer6()->isActive());

    // Later ones one tick.
    checkAt(QTime(10, 26, 0, 500));
    QCOMPARE(m_pane.addresses.size(), 3);
    QCOMPARE(m_pane.addresses.last(), u"http://localhost/cgi-bin/message?ERINNERUNG:  Tee  10:26:00"_s);
    QVERIFY(timer6()->isActive());
    tick(timer6());
    QCOMPARE(m_pane.addresses.size(), 4);
    QCOMPARE(m_pane.addresses.last(), u"http://localhost"_s);
    QVERIFY(!timer6()->isActive());

    QCOMPARE(m_window->count(), 0);
    QCOMPARE(child<QLabel>("Label2")->text(), u"Zur Zeit sind  0 Erinnerungen aktiv."_s);
    // With every reminder sent, the scheduler has nothing left to wait for.
    QVERIFY(!scheduler()->isWaiting());
}

void TestRemindersWindow::twoDueInOneSecond()
{
    m_test->clock.setTime(QDateTime(m_test->clock.now().date(), QTime(10, 0, 0)));
    addAt(10, 25, u"Kaffee"_s);
    // A duplicate with the same time and text is kept as a separate reminder and sent separately.
    addAt(10, 25, u"Kaffee"_s);
    addAt(10, 25, u"Tee"_s);
    m_countsSeen.clear();

    checkAt(QTime(10, 25, 0, 300));
    // All three due in the same second go out in one check, in the order they were added. The
    // callback fires once, with count 0.
    QCOMPARE(m_pane.addresses, (QStringList{u"http://127.0.0.1/cgi-bin/message?ERINNERUNG:  Kaffee  10:25:00"_s,
                                            u"http://127.0.0.1/cgi-bin/message?ERINNERUNG:  Kaffee  10:25:00"_s,
                                            u"http://127.0.0.1/cgi-bin/message?ERINNERUNG:  Tee  10:25:00"_s}));
    QCOMPARE(list1()->count(), 0);
    QCOMPARE(m_countsSeen, QList<int>{0});

    // A later check within the same second sends nothing again.
    checkAt(QTime(10, 25, 0, 900));
    QCOMPARE(m_pane.addresses.size(), 3);
}

void TestRemindersWindow::returnByTheRealTimer()
{
    m_test->clock.setTime(QDateTime(m_test->clock.now().date(), QTime(10, 0, 0)));
    addAt(10, 25, u"Kaffee"_s);
    checkAt(QTime(10, 25, 0));
    QCOMPARE(m_pane.addresses.size(), 1);
    // No manual tick here: QTRY_COMPARE spins the event loop until timer6 fires by itself and the
    // start page is opened.
    QTRY_COMPARE(m_pane.addresses.size(), 2);
    QCOMPARE(m_pane.addresses.last(), u"http://127.0.0.1"_s);
    QVERIFY(!timer6()->isActive());
}

void TestRemindersWindow::progressBar()
{
    auto *bar = child<QProgressBar>("ProgressBar1");
    QTimer *timer3 = child<QTimer>("Timer3");
    // The progress timer runs only while there are reminders.
    QVERIFY(!timer3->isActive());
    QCOMPARE(bar->value(), 0);

    addAt(7, 30, u"Kaffee"_s);
    QVERIFY(timer3->isActive());
    // QTRY_VERIFY waits in real time for the bar to step past 1 on its own.
    QTRY_VERIFY(bar->value() > 1);

    // From 100 the next tick wraps to 1 rather than going past the maximum. The following tick
    // gives 2.
    bar->setValue(100);
    tick(timer3);
    QCOMPARE(bar->value(), 1);
    tick(timer3);
    QCOMPARE(bar->value(), 2);

    // Hiding stops the progress timer, and showWindow starts it again.
    m_window->hide();
    QVERIFY(!timer3->isActive());
    m_window->showWindow();
    QVERIFY(timer3->isActive());

    list1()->setCurrentRow(0);
    // Taking back the only reminder stops the timer and sets the bar back to 0.
    click("Command5");
    QVERIFY(!timer3->isActive());
    QCOMPARE(bar->value(), 0);
}

void TestRemindersWindow::progressBarRepaintsSeldom()
{
    auto *bar = child<QProgressBar>("ProgressBar1");
    addAt(7, 30, u"Kaffee"_s);
    QSignalSpy steps(bar, &QProgressBar::valueChanged);
    // Waits up to five seconds for a first step, so the measurement below starts with the bar
    // already moving.
    QTRY_VERIFY_WITH_TIMEOUT(steps.count() >= 1, 5000);

    // Each step of the bar is a repaint of the window: over a second a step
    // or two, not one every few milliseconds.
    PaintCounter paints;
    bar->installEventFilter(&paints);
    steps.clear();
    // A rate: counted over a second of real time, on the window's own timer.
    QTest::qWait(1000);
    bar->removeEventFilter(&paints);
    // The failure message shows the actual number, so a too-fast rate can be read from the log.
    QVERIFY2(steps.count() <= 3, qPrintable(QString::number(steps.count())));
    QVERIFY2(paints.count <= 3, qPrintable(QString::number(paints.count)));
}

void TestRemindersWindow::closingHides()
{
    addAt(7, 30, u"Kaffee"_s);
    // Command1 ("Schließen") hides the window; it does not destroy it.
    click("Command1");
    QVERIFY(!m_window->isVisible());
    m_window->showWindow();
    QVERIFY(m_window->isVisible());
    // close() is accepted and hides the window, and the reminder list is kept.
    QVERIFY(m_window->close());
    QVERIFY(!m_window->isVisible());
    QCOMPARE(items(), QStringList{u"Erinnerung um  07: 30 :00 / Kaffee"_s});

    // Hidden, it still sends.
    checkAt(QTime(7, 30, 0));
    QCOMPARE(m_pane.addresses.size(), 1);
}

QTEST_MAIN(TestRemindersWindow)
#include "tst_reminders_window.moc"
