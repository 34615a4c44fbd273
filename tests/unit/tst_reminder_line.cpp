// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reminders/reminder_input.h"
#include "core/reminders/reminder_line.h"
#include "core/reminders/reminder_slots.h"
#include "core/reminders/reminder_status.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Tests the fixed-layout reminder line and the helpers around it. ReminderLine builds a line
// either from hour and minute fields or from a number of minutes after a given time, and reads the
// due time and the text back out of it. ReminderInput supplies the picker entries and the refusal
// messages, ReminderStatus supplies the count text and the progress step, and ReminderSlots keeps
// a table of ten numbered lines. The tests pin exact characters, because the line is read back by
// position: the text starts at index 28, after a " / " at 25. Clock-time lines are spelled "07: 30
// :00" and relative ones "10: 25: 37", and both must parse to the same hh:mm:ss form.
class TestReminderLine : public QObject
{
    Q_OBJECT

private slots:
    void clockTimeLine();
    void inMinutes_data();
    void inMinutes();
    void fieldsAtTheirPositions_data();
    void fieldsAtTheirPositions();
    void dueOnlyInItsSecond_data();
    void dueOnlyInItsSecond();
    void message();
    void pickerEntries();
    void refusals_data();
    void refusals();
    void countText_data();
    void countText();
    void progressGoesRound();
    void slotsFollowTheList();
    void slotsDueInOrder();
};

void TestReminderLine::clockTimeLine()
{
    // The fields keep their leading blank, which gives two blanks before the hour, and a
    // clock-time line always ends its time in :00.
    const QString line = ReminderLine::atClockTime(u" 07"_s, u" 30"_s, u"Kaffee"_s);
    QCOMPARE(line, u"Erinnerung um  07: 30 :00 / Kaffee"_s);
    // The blanks inside the time fields are dropped when the due time is read back.
    QCOMPARE(ReminderLine::dueTime(line), u"07:30:00"_s);
    QCOMPARE(ReminderLine::reminderText(line), u"Kaffee"_s);
}

void TestReminderLine::inMinutes_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("due");

    // The second of the current time carries into the due time: 10:20:37 plus 5 minutes gives
    // 10:25:37.
    QTest::newRow("keeps the second") << QTime(10, 20, 37) << 5 << u"Erinnerung um  10: 25: 37 / T"_s << u"10:25:37"_s;
    // 23:50:20 plus 15 minutes wraps to 00:05:20; the line keeps no day.
    QTest::newRow("past midnight") << QTime(23, 50, 20) << 15 << u"Erinnerung um  00: 05: 20 / T"_s << u"00:05:20"_s;
    QTest::newRow("next hour") << QTime(8, 59, 5) << 1 << u"Erinnerung um  09: 00: 05 / T"_s << u"09:00:05"_s;
    QTest::newRow("sixty minutes") << QTime(8, 5, 15) << 60 << u"Erinnerung um  09: 05: 15 / T"_s << u"09:05:15"_s;
    // Sixty minutes adds exactly one hour, so 22:59:59 becomes 23:59:59 and stays on the same day.
    QTest::newRow("sixty minutes at the end of the hour")
        << QTime(22, 59, 59) << 60 << u"Erinnerung um  23: 59: 59 / T"_s << u"23:59:59"_s;
    QTest::newRow("last minute of the day")
        << QTime(23, 59, 0) << 1 << u"Erinnerung um  00: 00: 00 / T"_s << u"00:00:00"_s;
}

void TestReminderLine::inMinutes()
{
    QFETCH(QTime, now);
    QFETCH(int, minutes);
    QFETCH(QString, line);
    QFETCH(QString, due);

    const QString made = ReminderLine::inMinutes(now, minutes, u"T"_s);
    QCOMPARE(made, line);
    QCOMPARE(ReminderLine::dueTime(made), due);
}

void TestReminderLine::fieldsAtTheirPositions_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");

    QTest::newRow("clock time") << ReminderLine::atClockTime(u" 23"_s, u" 05"_s, u"Film / Serie"_s)
                                << u"Film / Serie"_s;
    // Leading and trailing blanks of the text are kept as given.
    QTest::newRow("minutes from now") << ReminderLine::inMinutes(QTime(23, 0, 9), 5, u" a "_s) << u" a "_s;
    // Line breaks in the text are kept, because the text runs to the end of the line.
    QTest::newRow("two lines of text") << ReminderLine::atClockTime(u" 00"_s, u" 00"_s, u"a\r\nb"_s) << u"a\r\nb"_s;
}

void TestReminderLine::fieldsAtTheirPositions()
{
    QFETCH(QString, line);
    QFETCH(QString, text);

    // These index checks pin the layout: a 14-character prefix, the hour's leading blank at 14, a
    // colon at 17 and a blank at 18, the separator at 25 to 27, and the text from 28.
    QCOMPARE(line.left(14), u"Erinnerung um "_s);
    QCOMPARE(line.at(14), u' ');
    QCOMPARE(line.at(17), u':');
    QCOMPARE(line.at(18), u' ');
    QCOMPARE(line.mid(25, 3), u" / "_s);
    QCOMPARE(line.mid(28), text);
    QCOMPARE(ReminderLine::reminderText(line), text);
}

void TestReminderLine::dueOnlyInItsSecond_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("due");

    const QString clock = u"Erinnerung um  07: 30 :00 / Kaffee"_s;
    const QString relative = u"Erinnerung um  10: 25: 37 / Kaffee"_s;
    // A line is due only in its exact second; one second either side does not count.
    QTest::newRow("clock time, its second") << clock << QTime(7, 30, 0) << true;
    QTest::newRow("clock time, one second later") << clock << QTime(7, 30, 1) << false;
    QTest::newRow("clock time, one second early") << clock << QTime(7, 29, 59) << false;
    // Hours are compared on the 24-hour clock, so 19:30 does not match a 07:30 line.
    QTest::newRow("clock time, in the evening") << clock << QTime(19, 30, 0) << false;
    QTest::newRow("relative, its second") << relative << QTime(10, 25, 37) << true;
    // For a relative line the stored second counts, so the start of the minute is not due.
    QTest::newRow("relative, the minute's start") << relative << QTime(10, 25, 0) << false;
    // An empty line, like the one an unused slot holds, is never due.
    QTest::newRow("empty slot") << QString() << QTime(0, 0, 0) << false;
}

void TestReminderLine::dueOnlyInItsSecond()
{
    QFETCH(QString, line);
    QFETCH(QTime, time);
    QFETCH(bool, due);

    QCOMPARE(ReminderLine::isDueAt(line, time), due);
}

void TestReminderLine::message()
{
    // The message carries the text and the due time in hh:mm:ss form, each preceded by two blanks.
    QCOMPARE(ReminderLine::message(u"Erinnerung um  07: 30 :00 / Kaffee"_s, QTime(7, 30, 0)),
             u"ERINNERUNG:  Kaffee  07:30:00"_s);
}

void TestReminderLine::pickerEntries()
{
    const QStringList hours = ReminderInput::hourEntries();
    QCOMPARE(hours.size(), 24);
    QCOMPARE(hours.first(), u" 00"_s);
    QCOMPARE(hours.at(9), u" 09"_s);
    QCOMPARE(hours.last(), u" 23"_s);

    const QStringList minutes = ReminderInput::minuteEntries();
    QCOMPARE(minutes.size(), 60);
    QCOMPARE(minutes.first(), u" 00"_s);
    QCOMPARE(minutes.last(), u" 59"_s);

    const QStringList fromNow = ReminderInput::minutesFromNowEntries();
    QCOMPARE(fromNow.size(), 60);
    // The minutes-ahead entries run from 1 to 60, and only the first takes the singular form.
    QCOMPARE(fromNow.at(0), u" 01 Minute"_s);
    QCOMPARE(fromNow.at(1), u" 02 Minuten"_s);
    QCOMPARE(fromNow.at(9), u" 10 Minuten"_s);
    QCOMPARE(fromNow.at(59), u" 60 Minuten"_s);
}

void TestReminderLine::refusals_data()
{
    QTest::addColumn<bool>("timeChosen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("messages");

    const QString time = u"Bitte wählen Sie eine Uhrzeit"_s;
    const QString text = u"Bitte geben Sie einen Erinnerungstext ein!"_s;
    const QString full = u"Es werden maximal 10 Erinnerungen unterstützt!"_s;
    QTest::newRow("all fine") << true << u"x"_s << 0 << QStringList();
    // A single blank counts as text, and nine reminders still leave room for one more.
    QTest::newRow("a blank is a text") << true << u" "_s << 9 << QStringList();
    QTest::newRow("no time") << false << u"x"_s << 0 << QStringList{time};
    QTest::newRow("no text") << true << QString() << 0 << QStringList{text};
    // When several checks fail, every message comes back, in the order time, text, limit.
    QTest::newRow("no time, no text") << false << QString() << 3 << QStringList{time, text};
    // Ten is the limit: with ten reminders present, adding another is refused.
    QTest::newRow("full") << true << u"x"_s << 10 << QStringList{full};
    QTest::newRow("everything wrong") << false << QString() << 10 << QStringList{time, text, full};
}

void TestReminderLine::refusals()
{
    QFETCH(bool, timeChosen);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QStringList, messages);

    QCOMPARE(ReminderInput::refusals(timeChosen, text, count), messages);
}

void TestReminderLine::countText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << 0 << u"Zur Zeit sind  0 Erinnerungen aktiv."_s;
    QTest::newRow("three") << 3 << u"Zur Zeit sind  3 Erinnerungen aktiv."_s;
    // One-digit and two-digit counts both follow two blanks, so the number is not padded to a
    // fixed width.
    QTest::newRow("ten") << 10 << u"Zur Zeit sind  10 Erinnerungen aktiv."_s;
}

void TestReminderLine::countText()
{
    QFETCH(int, count);
    QFETCH(QString, text);

    QCOMPARE(ReminderStatus::countText(count), text);
}

void TestReminderLine::progressGoesRound()
{
    QCOMPARE(ReminderStatus::nextProgressValue(0), 1);
    QCOMPARE(ReminderStatus::nextProgressValue(99), 100);
    // After 100 the value wraps to 1 and not 0, so it stays in the range 1 to 100.
    QCOMPARE(ReminderStatus::nextProgressValue(100), 1);
}

void TestReminderLine::slotsFollowTheList()
{
    ReminderSlots table;
    QStringList lines;
    // Ten lines, due at hours 0 to 9 and each with its own text, fill every slot.
    for (int n = 0; n < 10; ++n)
        lines.append(ReminderLine::atClockTime(ReminderLine::twoDigitField(n), u" 00"_s, QString::number(n)));
    table.rebuild(lines);
    // Slots are numbered from 1, so slot k holds line k-1 of the list.
    for (int k = 1; k <= 10; ++k)
        QCOMPARE(table.slot(k), lines.at(k - 1));

    // A shorter list empties the slots behind its last line.
    table.rebuild(lines.mid(0, 3));
    QCOMPARE(table.slot(3), lines.at(2));
    for (int k = 4; k <= 10; ++k)
        QVERIFY2(table.slot(k).isEmpty(), qPrintable(QString::number(k)));

    table.rebuild({});
    QVERIFY(table.dueAt(QTime(0, 0, 0)).isEmpty());
    // Numbers outside 1 to 10 read as empty instead of failing.
    QVERIFY(table.slot(0).isEmpty());
    QVERIFY(table.slot(11).isEmpty());
}

void TestReminderLine::slotsDueInOrder()
{
    const QString a = u"Erinnerung um  12: 00 :00 / a"_s;
    const QString b = u"Erinnerung um  13: 00 :00 / b"_s;
    const QString c = u"Erinnerung um  12: 00: 00 / c"_s;
    ReminderSlots table;
    // The same line may sit in two slots, and dueAt returns every due slot number in ascending
    // order.
    table.rebuild({a, b, c, a});
    // Both spellings, "12: 00 :00" and "12: 00: 00", fall due at 12:00:00, so slots 1, 3 and 4
    // match.
    QCOMPARE(table.dueAt(QTime(12, 0, 0)), (QList<int>{1, 3, 4}));
    QCOMPARE(table.dueAt(QTime(13, 0, 0)), (QList<int>{2}));
    QVERIFY(table.dueAt(QTime(12, 0, 1)).isEmpty());
}

QTEST_GUILESS_MAIN(TestReminderLine)
#include "tst_reminder_line.moc"
