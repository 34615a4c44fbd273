// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/web_engine_pane.h"
#include "core/reminders/reminder_scheduler.h"
#include "recording_http_server.h"
#include "test_platform.h"
#include "ui/reminders/reminders_window.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

// A reminder through the real browser pane to a loopback box: the message
// when it is due, then the box's start page again.
class TestReminderToBox : public QObject
{
    Q_OBJECT

private slots:
    void dueReminderReachesTheBoxAndThePaneReturns()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        RecordingHttpServer box;
        QVERIFY(box.listen());
        TestPlatform doubles;
        Platform platform = doubles.platform();
        doubles.clock.setTime(QDateTime(QDate::currentDate(), QTime(14, 3, 58)));
        WebEnginePane pane;
        int changes = 0;
        RemindersWindow reminders(
            platform, pane, [&] { return box.boxAddress(); }, [&] { ++changes; });

        reminders.findChild<QRadioButton *>("Option1")->click();
        reminders.findChild<QComboBox *>("Combo2")->setCurrentText(" 14");
        reminders.findChild<QComboBox *>("Combo3")->setCurrentText(" 04");
        reminders.findChild<QPlainTextEdit *>("Text1")->setPlainText("Tee ist fertig");
        reminders.findChild<QPushButton *>("Command4")->click();
        QVERIFY(doubles.messageBoxes.shown.isEmpty());
        QCOMPARE(reminders.count(), 1);
        QCOMPARE(changes, 1);

        // Not due yet: a wake of the scheduler sends nothing.
        auto *scheduler = reminders.findChild<ReminderScheduler *>();
        QVERIFY(scheduler);
        QVERIFY(scheduler->isWaiting());
        scheduler->checkNow();
        QCOMPARE(reminders.count(), 1);
        QCOMPARE(changes, 1);
        QVERIFY(box.targets().isEmpty());
        doubles.clock.setTime(QDateTime(QDate::currentDate(), QTime(14, 4, 0, 300)));
        QVERIFY(box.waitForRequests(2, 20000));
        QCOMPARE(box.targets().at(0), "/cgi-bin/message?ERINNERUNG:%20%20Tee%20ist%20fertig%20%2014:04:00");
        QCOMPARE(box.targets().at(1), "/");
        QCOMPARE(reminders.count(), 0);
        QCOMPARE(changes, 2);
        // No second send: nothing is left to wake for or to return to, a
        // wake in the same second finds nothing, and a page given to the
        // pane now is the next request the box gets.
        QVERIFY(!scheduler->isWaiting());
        QVERIFY(!reminders.findChild<QTimer *>("Timer6")->isActive());
        scheduler->checkNow();
        QCOMPARE(changes, 2);
        pane.navigate("http://" + box.boxAddress() + "/cgi-bin/streaminfo");
        QVERIFY(box.waitForRequests(3, 20000));
        QCOMPARE(box.targets().mid(2), QList<QByteArray>{"/cgi-bin/streaminfo"});
    }
};

QTEST_MAIN(TestReminderToBox)
#include "tst_reminder_to_box.moc"
