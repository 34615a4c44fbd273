// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/link/line_upkeep.h"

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
    QList<LineState> m_states;
    std::function<void(int)> m_whileHandling;

    LineUpkeep<int> *make(qsizetype capacity)
    {
        return new LineUpkeep<int>(
            capacity, 1, "items",
            [this](int item, bool announce) {
                m_handled << Handled{item, announce};
                if (m_whileHandling)
                    m_whileHandling(item);
            },
            [this](const LineState &state) { m_states << state; }, [] {});
    }

private slots:
    void init()
    {
        m_handled.clear();
        m_states.clear();
        m_whileHandling = nullptr;
    }

    void itemsWaitWhileOffAndGoInOrderWhenOn()
    {
        std::unique_ptr<LineUpkeep<int>> upkeep(make(10));
        upkeep->add(1);
        upkeep->add(2);
        upkeep->workOff();
        QVERIFY(m_handled.isEmpty());
        QCOMPARE(upkeep->waiting(), 2);
        upkeep->setPolling(true);
        QCOMPARE(m_handled, (QList<Handled>{{1, true}, {2, true}}));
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
        for (int item = 1; item <= 4; ++item)
            upkeep->add(item);
        QCOMPARE(m_handled, (QList<Handled>{{1, false}, {2, false}}));
        QCOMPARE(upkeep->dropped(), 2);
        upkeep->drainUnannounced();
        QCOMPARE(m_handled.mid(2), (QList<Handled>{{3, false}, {4, false}}));
    }

    void theWaitAfterAFailureCountsDownInItsState()
    {
        std::unique_ptr<LineUpkeep<int>> upkeep(make(1));
        upkeep->waitAfterFailure({LineState::Kind::Waiting, 0, u"Quelle"_s, u"abgelehnt"_s});
        upkeep->succeeded();
        const int delay = upkeep->waitAfterFailure({LineState::Kind::Waiting, 0, u"Quelle"_s, u"abgelehnt"_s});
        QCOMPARE(delay, 1);
        upkeep->waitAfterFailure({LineState::Kind::Waiting, 0, u"Quelle"_s, u"abgelehnt"_s});
        QTRY_COMPARE(upkeep->state().secondsLeft, 1);
        const LineState expected{LineState::Kind::Waiting, 2, u"Quelle"_s, u"abgelehnt"_s};
        QVERIFY(m_states.contains(expected));
        QCOMPARE(upkeep->state().source, u"Quelle"_s);
        QCOMPARE(upkeep->state().reason, u"abgelehnt"_s);
    }
};

QTEST_GUILESS_MAIN(TestLineUpkeep)
#include "tst_line_upkeep.moc"
