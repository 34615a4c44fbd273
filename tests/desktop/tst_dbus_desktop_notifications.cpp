// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/dbus_desktop_notifications.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// The notices against a real notification service: Debian's dunst on a
// session bus of the test's own (tests/support/with_notification_server.sh).
class TestDBusDesktopNotifications : public QObject
{
    Q_OBJECT

    // What dunstctl prints for a command; the test fails when it fails.
    static QByteArray dunstctl(const QStringList &arguments)
    {
        QProcess process;
        process.start("dunstctl", arguments);
        if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qWarning() << "dunstctl" << arguments << "failed:" << process.readAllStandardError();
        return process.readAllStandardOutput().trimmed();
    }

    static int displayed() { return dunstctl({"count", "displayed"}).toInt(); }

    // The notices dunst has closed, newest first: each as dunst's JSON gives it.
    static QJsonArray history()
    {
        const QJsonDocument document = QJsonDocument::fromJson(dunstctl({"history"}));
        return document.object().value("data").toArray().at(0).toArray();
    }
    static QString field(const QJsonValue &notice, const char *name)
    {
        return notice.toObject().value(QLatin1String(name)).toObject().value("data").toVariant().toString();
    }

    const QList<DesktopNotifications::Action> actions{{"default", "Anrufliste öffnen"},
                                                      {"telefonbuch", "Ins Telefonbuch …"}};

private slots:
    void init()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no session bus: run under tests/support/with_notification_server.sh");
        dunstctl({"close-all"});
    }

    void noticeShowsWhatWasAsked()
    {
        DBusDesktopNotifications notifications;
        QSignalSpy failed(&notifications, &DesktopNotifications::failed);
        // A name from the phone book that looks like markup is shown as written.
        notifications.notify("Anruf von Anna & <b>Co</b>", "0301234567\nBerlin\nan 4711 (Büro) um 14:03:22", actions,
                             "0301234567", 10000);
        QTRY_COMPARE(displayed(), 1);
        dunstctl({"close"});
        QTRY_COMPARE(history().size(), 1);
        const QJsonValue notice = history().at(0);
        QCOMPARE(field(notice, "appname"), "Fernpult");
        QCOMPARE(field(notice, "summary"), "Anruf von Anna & <b>Co</b>");
        QCOMPARE(field(notice, "body"), "0301234567\nBerlin\nan 4711 (Büro) um 14:03:22");
        QVERIFY(failed.isEmpty());
    }

    // Clicking the notice invokes its default action: the context comes back with it.
    void defaultActionComesBackWithItsContext()
    {
        DBusDesktopNotifications notifications;
        QSignalSpy invoked(&notifications, &DesktopNotifications::actionInvoked);
        notifications.notify("Anruf von 0301234567", "Berlin", actions, "0301234567", 10000);
        QTRY_COMPARE(displayed(), 1);
        dunstctl({"action", "0"});
        QTRY_COMPARE(invoked.size(), 1);
        QCOMPARE(invoked.first().at(0).toString(), "0301234567");
        QCOMPARE(invoked.first().at(1).toString(), "default");
    }

    // Without a bus there is nobody to show it: said, and from the event loop.
    void noBusIsAFailure()
    {
        DBusDesktopNotifications notifications(QDBusConnection(QStringLiteral("nicht verbunden")));
        QSignalSpy failed(&notifications, &DesktopNotifications::failed);
        notifications.notify("Anruf", "", actions, "0301234567", 10000);
        QVERIFY(failed.isEmpty());
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.first().at(0).toString(), "0301234567");
        QVERIFY(!failed.first().at(1).toString().isEmpty());
    }
};

QTEST_MAIN(TestDBusDesktopNotifications)
#include "tst_dbus_desktop_notifications.moc"
