// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/link/line_upkeep.h"
#include "manual_timer_source.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// The waiting work both kinds of line share; the lines' own tests show it
// through the line, these the cases a handler that reenters brings.
class TestLineUpkeep : public QObject
{
    Q_OBJECT

    struct Handled
    {
        int item;
        bool announce;
        friend bool operator==(const Handled &, const Handled &) = default;
    };

    QList<Handled> m_handled;
    QList<qint64> m_waits;
    QList<LineState> m_states;
    std::function<void(int)> m_whileHandling;
    std::unique_ptr<ManualTimerSource> m_timers;
    int m_attempts = 0;

    // One step of the wait is a second, as in the program.
    LineUpkeep<int> *make(qsizetype capacity)
    {
        return new LineUpkeep<int>(
            capacity, *m_timers, 1000, "items",
            [this](int item, bool announce, qint64 waitedMs) {
                m_handled << Handled{item, announce};
                m_waits << waitedMs;
                if (m_whileHandling)
                    m_whileHandling(item);
            },
            [this](const LineState &state) { m_states << state; }, [this] { ++m_attempts; });
    }

    static LineState waiting(int secondsLeft = 0)
    {
        return {LineState::Kind::Waiting, secondsLeft, u"Quelle"_s, u"abgelehnt"_s};
    }

private slots:
    void init()
    {
        m_handled.clear();
        m_waits.clear();
        m_states.clear();
        m_whileHandling = nullptr;
        m_timers = std::make_unique<ManualTimerSource>();
        m_attempts = 0;
    }

    void itemsWaitWhileOffAndGoInOrderWhenOn()
    {
        std::unique_ptr<LineUpkeep<int>> upkeep(make(10));
        upkeep->add(1);
        m_timers->advance(14000);
        upkeep->add(2);
        upkeep->workOff();
        QVERIFY(m_handled.isEmpty());
        QCOMPARE(upkeep->waiting(), 2);
        m_timers->advance(31000);
        upkeep->setPolling(true);
        QCOMPARE(m_handled, (QList<Handled>{{1, true}, {2, true}}));
        // Each knows how long it waited, so that its call keeps the time it came.
        QCOMPARE(m_waits, (QList<qint64>{45000, 31000}));
    }

    // A handler that lets the event loop run may bring the next items
    // before the batch it belongs to is queued: they go after it.
    void itemsBroughtWhileHandlingKeepTheirPlace()
    {
        std::unique_ptr<LineUpkeep<int>> upkeep(make(10));
        upkeep->setPolling(true);
        m_whileHandling = [&](int item) {
            if (item != 1)
                return;
            upkeep->add(3);
            upkeep->workOff();
            upkeep->takeOne();
        };
        upkeep->add(1);
        upkeep->add(2);
        upkeep->workOff();
        QCOMPARE(m_handled, (QList<Handled>{{1, true}, {2, true}, {3, true}}));
        QCOMPARE(upkeep->waiting(), 0);
    }

    void aFullQueueHandsItsOldestOverUnannounced()
    {
        std::unique_ptr<LineUpkeep<int>> upkeep(make(2));
        for (int item = 1; item <= 4; ++item) {
            upkeep->add(item);
            m_timers->advance(1000);
        }
        QCOMPARE(m_handled, (QList<Handled>{{1, false}, {2, false}}));
        QCOMPARE(upkeep->dropped(), 2);
        upkeep->drainUnannounced();
        QCOMPARE(m_handled.mid(2), (QList<Handled>{{3, false}, {4, false}}));
        QCOMPARE(m_waits, (QList<qint64>{2000, 2000, 2000, 1000}));
    }

    // The next attempt is due when the wait is over, not a moment before;
    // meanwhile the state counts the seconds down, to 1.
    void theWaitAfterAFailureCountsDownInItsState()
    {
        std::unique_ptr<LineUpkeep<int>> upkeep(make(1));
        upkeep->waitAfterFailure(waiting());
        upkeep->succeeded();
        QCOMPARE(upkeep->waitAfterFailure(waiting()), 1);
        QCOMPARE(upkeep->waitAfterFailure(waiting()), 2);
        QCOMPARE(upkeep->state(), waiting(2));
        m_states.clear();

        m_timers->advance(999);
        QVERIFY(m_states.isEmpty());
        m_timers->advance(1);
        QCOMPARE(m_states, QList<LineState>{waiting(1)});
        m_timers->advance(999);
        QCOMPARE(m_attempts, 0);
        m_timers->advance(1);
        QCOMPARE(m_attempts, 1);
        QCOMPARE(m_states, QList<LineState>{waiting(1)});
        QCOMPARE(m_timers->activeTimers(), 0);
    }

    // A line that stays away is tried after 1, 2, 4 … s, then every minute.
    void theWaitsGrowToAMinute()
    {
        std::unique_ptr<LineUpkeep<int>> upkeep(make(1));
        for (const int delay : {1, 2, 4, 8, 16, 32, 60, 60}) {
            QCOMPARE(upkeep->waitAfterFailure(waiting()), delay);
            const int attempts = m_attempts;
            m_timers->advance(delay * 1000 - 1);
            QCOMPARE(m_attempts, attempts);
            QCOMPARE(upkeep->state(), waiting(1));
            m_timers->advance(1);
            QCOMPARE(m_attempts, attempts + 1);
        }
    }

    // A state that is not a wait (no CAPI library) is left as it is; the
    // next attempt follows all the same.
    void onlyAWaitingStateCountsDown()
    {
        std::unique_ptr<LineUpkeep<int>> upkeep(make(1));
        upkeep->waitAfterFailure(waiting());
        m_timers->advance(1000);
        m_states.clear();
        QCOMPARE(upkeep->waitAfterFailure({LineState::Kind::NotInstalled}), 2);
        m_timers->advance(2000);
        QCOMPARE(m_states, QList<LineState>{{LineState::Kind::NotInstalled}});
        QCOMPARE(m_attempts, 2);
    }

    void aWaitStoppedNeitherCountsNorCalls()
    {
        std::unique_ptr<LineUpkeep<int>> upkeep(make(1));
        upkeep->waitAfterFailure(waiting());
        upkeep->waitAfterFailure(waiting());
        m_states.clear();
        upkeep->stopWaiting();
        QCOMPARE(m_timers->activeTimers(), 0);
        m_timers->advance(LineBackoff::MaxDelay * 1000);
        QVERIFY(m_states.isEmpty());
        QCOMPARE(m_attempts, 0);
    }
};

QTEST_GUILESS_MAIN(TestLineUpkeep)
#include "tst_line_upkeep.moc"
