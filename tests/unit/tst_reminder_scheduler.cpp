// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reminders/reminder_scheduler.h"
#include "settable_clock.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives ReminderScheduler with a SettableClock whose time the tests set by hand. Each test calls
// checkNow as a wake would, and records every reminderDue message with the clock's time and every
// linesChanged signal. runUntil steps the clock forward with a check at each step, so tests can
// imitate wakes that land at odd moments within a second. The cases pin these rules: a reminder
// fires once, in its own second; a wake just under a minute late still sends it with its own time
// in the text; a wake over a minute late, or a reminder added after its second, waits for the next
// day; and lines that are sent or removed leave the list and the slot table at once. The scheduler
// waits only while lines remain and reads the clock once per check.
QDateTime at(int hour, int minute, int second, int msec = 0, int day = 0)
{
    // Every time lies on one fixed base date, and day adds days to it so tests can cross midnight.
    return QDateTime(QDate(2026, 12, 12).addDays(day), QTime(hour, minute, second, msec));
}

} // namespace

class TestReminderScheduler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firesInItsSecond_data();
    void firesInItsSecond();
    void twoDueInOneSecond();
    void tenReminders();
    void sentNeverTwice();
    void lateWakeUp_data();
    void lateWakeUp();
    void addedAfterItsSecondWaitsForTheNextDay();
    void addedInItsSecondAfterTheCheck();
    void clockSetBack();
    void removeAt();
    void sleepsWithoutReminders();
    void timerWakesAndSends();
    void oneClockReadingPerWake();

private:
    // On failure, QVERIFY returns only from this helper; the calling test carries on.
    void add(const QString &line) { QVERIFY(m_scheduler->append(line)); }
    // The clock runs from now to the end in steps, with a wake at each step.
    void runUntil(const QDateTime &end, int stepMsecs = 1000);
    // The time is set first, so the scheduler sees the new moment when it reads the clock during
    // the check.
    void checkAt(const QDateTime &time)
    {
        m_clock.setTime(time);
        m_scheduler->checkNow();
    }

    // One reminderDue emission, with the clock's time when it arrived.
    struct Sent
    {
        QDateTime at;
        QString message;
    };

    SettableClock m_clock;
    // Held by pointer so that init can build a fresh scheduler over the reset clock for each test.
    std::unique_ptr<ReminderScheduler> m_scheduler;
    QList<Sent> m_sent;
    // Counts linesChanged emissions; tests zero it after setup so that only the step under test is
    // counted.
    int m_changes = 0;
};

void TestReminderScheduler::init()
{
    m_clock.setTime(at(10, 0, 0));
    m_scheduler = std::make_unique<ReminderScheduler>(m_clock);
    m_sent.clear();
    m_changes = 0;
    // The handler reads the clock itself, so each recorded send costs one extra clock reading,
    // which oneClockReadingPerWake allows for.
    connect(m_scheduler.get(), &ReminderScheduler::reminderDue, this, [this](const QString &message) {
        m_sent.append({m_clock.now(), message});
    });
    connect(m_scheduler.get(), &ReminderScheduler::linesChanged, this, [this] { ++m_changes; });
}

void TestReminderScheduler::cleanup()
{
    // The scheduler is destroyed before the next init, so no signal from one test reaches the next
    // test's lists.
    m_scheduler.reset();
}

void TestReminderScheduler::runUntil(const QDateTime &end, int stepMsecs)
{
    // The last step is cut short at end, so the clock lands exactly on it; with 997 ms steps the
    // wakes drift to different offsets within each second.
    while (m_clock.now() < end)
        checkAt(std::min(m_clock.now().addMSecs(stepMsecs), end));
}

void TestReminderScheduler::firesInItsSecond_data()
{
    QTest::addColumn<QDateTime>("added");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<QString>("message");

    QTest::newRow("clock time") << at(7, 29, 0) << u"Erinnerung um  07: 30 :00 / Kaffee"_s << at(7, 30, 0)
                                << u"ERINNERUNG:  Kaffee  07:30:00"_s;
    // Added 400 ms into a second, the reminder keeps second 37 and fires five minutes later, in
    // that same second.
    QTest::newRow("in 5 minutes keeps the second") << at(10, 20, 37, 400) << u"Erinnerung um  10: 25: 37 / Tee"_s
                                                   << at(10, 25, 37) << u"ERINNERUNG:  Tee  10:25:37"_s;
    // The line holds no day, so 00:05:20 means that moment on the next day.
    QTest::newRow("in 15 minutes across midnight") << at(23, 50, 20, 700) << u"Erinnerung um  00: 05: 20 / Bett"_s
                                                   << at(0, 5, 20, 0, 1) << u"ERINNERUNG:  Bett  00:05:20"_s;
    // At 07:31 the 07:30:00 moment has passed, so the reminder waits until 07:30:00 on the next
    // day instead of firing at once.
    QTest::newRow("clock time passed today: tomorrow") << at(7, 31, 0) << u"Erinnerung um  07: 30 :00 / Kaffee"_s
                                                       << at(7, 30, 0, 0, 1) << u"ERINNERUNG:  Kaffee  07:30:00"_s;
}

void TestReminderScheduler::firesInItsSecond()
{
    QFETCH(QDateTime, added);
    QFETCH(QString, line);
    QFETCH(QDateTime, due);
    QFETCH(QString, message);

    m_clock.setTime(added);
    add(line);
    // Wakes at odd moments within each second, as real timers do.
    runUntil(due.addMSecs(-1), 997);
    QVERIFY(m_sent.isEmpty());
    runUntil(due.addSecs(5), 997);
    QCOMPARE(m_sent.size(), 1);
    QCOMPARE(m_sent.first().message, message);
    // The milliseconds are stripped from the send time, so only the second has to match wherever
    // the wake lands inside it.
    QCOMPARE(m_sent.first().at.addMSecs(-m_sent.first().at.time().msec()), due);
    // A sent reminder leaves the list.
    QCOMPARE(m_scheduler->count(), 0);
}

void TestReminderScheduler::twoDueInOneSecond()
{
    const QString kaffee = u"Erinnerung um  07: 30 :00 / Kaffee"_s;
    const QString later = u"Erinnerung um  07: 31 :00 / Später"_s;
    m_clock.setTime(at(7, 0, 0));
    add(kaffee);
    add(later);
    add(u"Erinnerung um  07: 30 :00 / Tee"_s);
    // A duplicate of an earlier line is kept as its own entry and fires on its own.
    add(kaffee);
    m_changes = 0;

    // One check sends all three lines due at 07:30:00, in list order.
    checkAt(at(7, 30, 0, 20));
    QCOMPARE(m_sent.size(), 3);
    QCOMPARE(m_sent.at(0).message, u"ERINNERUNG:  Kaffee  07:30:00"_s);
    QCOMPARE(m_sent.at(1).message, u"ERINNERUNG:  Tee  07:30:00"_s);
    QCOMPARE(m_sent.at(2).message, u"ERINNERUNG:  Kaffee  07:30:00"_s);
    // Only the 07:31 line remains, and it has moved up to slot 1.
    QCOMPARE(m_scheduler->lines(), QStringList{later});
    QCOMPARE(m_scheduler->reminderSlots().slot(1), later);
    QVERIFY(m_scheduler->reminderSlots().slot(2).isEmpty());
    // Removing three sent lines in one check emits linesChanged only once.
    QCOMPARE(m_changes, 1);
}

void TestReminderScheduler::tenReminders()
{
    m_clock.setTime(at(9, 0, 0));
    // Each due one minute before the one added before it.
    const QStringList lines = {u"Erinnerung um  09: 10: 00 / 0"_s, u"Erinnerung um  09: 09: 00 / 1"_s,
                               u"Erinnerung um  09: 08: 00 / 2"_s, u"Erinnerung um  09: 07: 00 / 3"_s,
                               u"Erinnerung um  09: 06: 00 / 4"_s, u"Erinnerung um  09: 05: 00 / 5"_s,
                               u"Erinnerung um  09: 04: 00 / 6"_s, u"Erinnerung um  09: 03: 00 / 7"_s,
                               u"Erinnerung um  09: 02: 00 / 8"_s, u"Erinnerung um  09: 01: 00 / 9"_s};
    for (const QString &line : lines)
        add(line);
    // An eleventh line is refused and the list stays as it was.
    QVERIFY(!m_scheduler->append(u"Erinnerung um  09: 30 :00 / elf"_s));
    QCOMPARE(m_scheduler->lines(), lines);
    for (int k = 1; k <= 10; ++k)
        QCOMPARE(m_scheduler->reminderSlots().slot(k), lines.at(k - 1));

    // One-second steps across ten minutes, so each line fires at its own minute.
    runUntil(at(9, 11, 0), 1000);
    QCOMPARE(m_sent.size(), 10);
    // The latest added is due first.
    QStringList messages;
    for (const Sent &sent : std::as_const(m_sent))
        messages.append(sent.message);
    QCOMPARE(messages,
             (QStringList{u"ERINNERUNG:  9  09:01:00"_s, u"ERINNERUNG:  8  09:02:00"_s, u"ERINNERUNG:  7  09:03:00"_s,
                          u"ERINNERUNG:  6  09:04:00"_s, u"ERINNERUNG:  5  09:05:00"_s, u"ERINNERUNG:  4  09:06:00"_s,
                          u"ERINNERUNG:  3  09:07:00"_s, u"ERINNERUNG:  2  09:08:00"_s, u"ERINNERUNG:  1  09:09:00"_s,
                          u"ERINNERUNG:  0  09:10:00"_s}));
    for (int n = 0; n < 10; ++n)
        QCOMPARE(m_sent.at(n).at, at(9, n + 1, 0));
    QCOMPARE(m_scheduler->count(), 0);
    // With no lines left, the scheduler stops waiting.
    QVERIFY(!m_scheduler->isWaiting());
}

void TestReminderScheduler::sentNeverTwice()
{
    m_clock.setTime(at(10, 20, 37));
    add(u"Erinnerung um  10: 25: 37 / Tee"_s);
    add(u"Erinnerung um  23: 00 :00 / Abend"_s);

    // Three wakes within the due second give one send, and only the 23:00 line is left.
    checkAt(at(10, 25, 37, 1));
    checkAt(at(10, 25, 37, 500));
    checkAt(at(10, 25, 37, 999));
    QCOMPARE(m_sent.size(), 1);
    QCOMPARE(m_scheduler->count(), 1);

    // The clock set back over the second does not bring the reminder back.
    checkAt(at(10, 25, 30));
    // Whole-second steps from 10:25:30 pass 10:25:37 again.
    runUntil(at(10, 26, 0));
    // Nor does the next day.
    checkAt(at(10, 25, 36, 0, 1));
    checkAt(at(10, 25, 37, 0, 1));
    checkAt(at(10, 25, 38, 0, 1));
    QCOMPARE(m_sent.size(), 1);
    QCOMPARE(m_scheduler->lines(), QStringList{u"Erinnerung um  23: 00 :00 / Abend"_s});
}

void TestReminderScheduler::lateWakeUp_data()
{
    QTest::addColumn<QDateTime>("lastWake");
    QTest::addColumn<QDateTime>("lateWake");
    QTest::addColumn<bool>("sent");

    // The reminder is due at 10:25:37.
    QTest::newRow("a second late") << at(10, 25, 36, 2) << at(10, 25, 38, 1) << true;
    QTest::newRow("three seconds late") << at(10, 25, 35, 500) << at(10, 25, 40, 200) << true;
    // 10:26:36.900 is just under a minute after 10:25:37, so the reminder still goes out.
    QTest::newRow("a minute late") << at(10, 24, 38) << at(10, 26, 36, 900) << true;
    // The wake at 10:26:38 comes 61 seconds after the due second, so the reminder counts as
    // missed.
    QTest::newRow("slept longer than a minute") << at(10, 24, 30) << at(10, 26, 38) << false;
    QTest::newRow("slept an hour") << at(10, 0, 0) << at(11, 0, 0) << false;
}

void TestReminderScheduler::lateWakeUp()
{
    QFETCH(QDateTime, lastWake);
    QFETCH(QDateTime, lateWake);
    QFETCH(bool, sent);

    m_clock.setTime(at(10, 0, 0));
    // A second line keeps the scheduler waiting, so count shows which of the two lines was sent.
    add(u"Erinnerung um  12: 00 :00 / Mittag"_s);
    add(u"Erinnerung um  10: 25: 37 / Tee"_s);
    checkAt(lastWake);
    QVERIFY(m_sent.isEmpty());
    checkAt(lateWake);
    if (sent) {
        QCOMPARE(m_sent.size(), 1);
        // The text tells the reminder's own second, as if sent in time.
        QCOMPARE(m_sent.first().message, u"ERINNERUNG:  Tee  10:25:37"_s);
        // Only the noon line stays.
        QCOMPARE(m_scheduler->count(), 1);
    } else {
        // Passed unseen: it waits for the next day.
        QVERIFY(m_sent.isEmpty());
        QCOMPARE(m_scheduler->count(), 2);
        // The missed reminder fires on the next day, in its own second.
        checkAt(at(10, 25, 37, 10, 1));
        QCOMPARE(m_sent.size(), 1);
    }
}

void TestReminderScheduler::addedAfterItsSecondWaitsForTheNextDay()
{
    m_clock.setTime(at(10, 24, 0));
    add(u"Erinnerung um  12: 00 :00 / Mittag"_s);
    checkAt(at(10, 24, 50));
    // The wake is overdue when the user adds a reminder whose second has passed.
    m_clock.setTime(at(10, 25, 30));
    // The line is added at 10:25:30, after its 10:25:00 second has gone, so the check at 10:25:40
    // must not send it.
    add(u"Erinnerung um  10: 25 :00 / Zu spät"_s);
    checkAt(at(10, 25, 40));
    QVERIFY(m_sent.isEmpty());
    // The late line is kept for the next day instead of being dropped.
    QCOMPARE(m_scheduler->count(), 2);
}

void TestReminderScheduler::addedInItsSecondAfterTheCheck()
{
    m_clock.setTime(at(10, 24, 0));
    add(u"Erinnerung um  12: 00 :00 / Mittag"_s);
    // This check runs inside 10:25:00, before the line exists.
    checkAt(at(10, 25, 0, 100));
    m_clock.setTime(at(10, 25, 0, 600));
    add(u"Erinnerung um  10: 25 :00 / Gerade noch"_s);
    // The next wake, just into 10:25:01, still sends a line that was added during 10:25:00 after
    // that check.
    checkAt(at(10, 25, 1, 1));
    QCOMPARE(m_sent.size(), 1);
    QCOMPARE(m_sent.first().message, u"ERINNERUNG:  Gerade noch  10:25:00"_s);
}

void TestReminderScheduler::clockSetBack()
{
    m_clock.setTime(at(10, 30, 0));
    add(u"Erinnerung um  10: 00 :00 / Zehn"_s);
    runUntil(at(10, 31, 0));
    // The clock is put back by an hour: the reminder's second comes round again.
    checkAt(at(9, 31, 0));
    // The seconds up to 10:00 pass without a send.
    runUntil(at(9, 59, 59, 500));
    QVERIFY(m_sent.isEmpty());
    // Although the line was added after 10:00:00 had passed, it fires when the clock reaches
    // 10:00:00 again on the same day.
    checkAt(at(10, 0, 0, 5));
    QCOMPARE(m_sent.size(), 1);
    QCOMPARE(m_sent.first().message, u"ERINNERUNG:  Zehn  10:00:00"_s);
}

void TestReminderScheduler::removeAt()
{
    const QString a = u"Erinnerung um  11: 00 :00 / a"_s;
    const QString b = u"Erinnerung um  12: 00 :00 / b"_s;
    add(a);
    add(b);
    m_changes = 0;
    // Indexes count from zero: 2 is past the end and -1 is before the start, and both are refused
    // without a change signal.
    QVERIFY(!m_scheduler->removeAt(2));
    QVERIFY(!m_scheduler->removeAt(-1));
    QCOMPARE(m_changes, 0);
    QVERIFY(m_scheduler->removeAt(0));
    QCOMPARE(m_changes, 1);
    QCOMPARE(m_scheduler->lines(), QStringList{b});
    QCOMPARE(m_scheduler->reminderSlots().slot(1), b);
    QVERIFY(m_scheduler->reminderSlots().slot(2).isEmpty());

    // A taken-back reminder is not sent.
    runUntil(at(11, 0, 5));
    QVERIFY(m_sent.isEmpty());
}

void TestReminderScheduler::sleepsWithoutReminders()
{
    // Neither a fresh scheduler nor a check with no lines starts a wait.
    QVERIFY(!m_scheduler->isWaiting());
    m_scheduler->checkNow();
    QVERIFY(!m_scheduler->isWaiting());

    m_clock.setTime(at(10, 0, 0, 250));
    add(u"Erinnerung um  10: 00 :00 / a"_s);
    QVERIFY(m_scheduler->isWaiting());
    // Just after the next second boundary, not a second later.
    QVERIFY2(m_scheduler->wakeInterval() >= 750 && m_scheduler->wakeInterval() <= 760,
             qPrintable(QString::number(m_scheduler->wakeInterval())));
    // The line was added within its own second, so the first wake after that, in 10:00:01, still
    // sends it.
    m_clock.setTime(at(10, 0, 1, 3));
    m_scheduler->checkNow();
    QCOMPARE(m_sent.size(), 1);
    QVERIFY(!m_scheduler->isWaiting());

    add(u"Erinnerung um  11: 00 :00 / b"_s);
    QVERIFY(m_scheduler->isWaiting());
    QVERIFY(m_scheduler->removeAt(0));
    // Removing the last line stops the wait.
    QVERIFY(!m_scheduler->isWaiting());
}

void TestReminderScheduler::timerWakesAndSends()
{
    m_clock.setTime(at(10, 0, 0, 900));
    add(u"Erinnerung um  10: 00 :00 / a"_s);
    // The clock stands still; only the timer can make the check.
    QTRY_COMPARE(m_sent.size(), 1);
    QCOMPARE(m_scheduler->count(), 0);
}

void TestReminderScheduler::oneClockReadingPerWake()
{
    // Each reading of the local time looks at the time zone file again.
    m_clock.setTime(at(10, 0, 0, 250));
    add(u"Erinnerung um  11: 00 :00 / a"_s);
    // Wakes one second later, half a minute later, and in the line's own second; only the last one
    // sends, which adds one fixture reading.
    for (const QDateTime &time : {at(10, 0, 1, 2), at(10, 0, 30, 2), at(11, 0, 0, 1)}) {
        m_clock.setTime(time);
        // Counts only the readings made during this check.
        m_clock.reads = 0;
        const qsizetype sentBefore = m_sent.size();
        m_scheduler->checkNow();
        // The fixture notes the time of each reminder sent; the scheduler itself reads once.
        QCOMPARE(m_clock.reads, 1 + int(m_sent.size() - sentBefore));
    }
    // Only the wake at 11:00:00 sent the reminder.
    QCOMPARE(m_sent.size(), 1);
}

QTEST_GUILESS_MAIN(TestReminderScheduler)
#include "tst_reminder_scheduler.moc"
