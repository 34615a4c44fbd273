// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/link/line_backoff.h"
#include "core/callerid/link/line_state.h"

#include <QTest>

class TestLineBackoff : public QObject
{
    Q_OBJECT

private slots:
    // Each call doubles the last delay, starting at 1; the seventh would be 64, so the cap of 60
    // takes over there and every later call repeats it.
    void delaysDoubleUpToAMinute()
    {
        LineBackoff backoff;
        QList<int> delays;
        for (int i = 0; i < 9; ++i)
            delays << backoff.nextDelay();
        QCOMPARE(delays, (QList<int>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
    }

    // reset() puts the sequence back to its start: after 1 and 2 the next call gives 1 again, not
    // 4, and doubling goes on from there.
    void aWorkingRegistrationStartsAfresh()
    {
        LineBackoff backoff;
        backoff.nextDelay();
        backoff.nextDelay();
        backoff.reset();
        QCOMPARE(backoff.nextDelay(), 1);
        QCOMPARE(backoff.nextDelay(), 2);
    }

    // A hundred thousand calls keep every delay within MaxDelay and still end at exactly 60, so
    // the cap holds however long the failures go on.
    void aLineDownForDaysStaysAtTheCap()
    {
        LineBackoff backoff;
        for (int i = 0; i < 100000; ++i)
            QVERIFY(backoff.nextDelay() <= LineBackoff::MaxDelay);
        QCOMPARE(backoff.nextDelay(), 60);
    }

    void stateTexts_data()
    {
        QTest::addColumn<LineState>("state");
        QTest::addColumn<QString>("text");
        using Kind = LineState::Kind;
        QTest::newRow("ready") << LineState{Kind::Ready} << QStringLiteral("Leitung bereit");
        QTest::newRow("connecting") << LineState{Kind::Connecting}
                                    << QStringLiteral("Verbindung zur Leitung wird aufgebaut …");
        // A Waiting state carries the seconds left, and its text puts that number before "s".
        QTest::newRow("waiting") << LineState{Kind::Waiting, 30}
                                 << QStringLiteral("Keine Verbindung zur Leitung – neuer Versuch in 30 s");
        QTest::newRow("not installed") << LineState{Kind::NotInstalled}
                                       << QStringLiteral("CAPI-Bibliothek nicht installiert (Paket libcapi20-3)");
        QTest::newRow("no line set up") << LineState{Kind::NoLine}
                                        << QStringLiteral("Keine ISDN-Leitung eingerichtet: als Anrufquelle "
                                                          "„Router-Anrufmonitor“ oder „Caller-ID-Server“ wählen");
    }
    void stateTexts()
    {
        QFETCH(LineState, state);
        QFETCH(QString, text);
        QCOMPARE(state.text(), text);
    }
};

QTEST_GUILESS_MAIN(TestLineBackoff)
#include "tst_line_backoff.moc"
