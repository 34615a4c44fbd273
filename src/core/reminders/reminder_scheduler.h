// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reminders/reminder_slots.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <algorithm>

class Clock;

// Holds the active reminders and sends each one in its second.
//
// It does not poll: while reminders wait, a single-shot timer wakes it just
// after each second boundary, and every wake checks each second since the last
// check, so a late wake loses nothing. Seconds further back than CatchUpSeconds
// count as passed unseen (the computer slept); such a reminder waits for the
// next day. With no reminders the timer is off.
class ReminderScheduler final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReminderScheduler)

public:
    static constexpr int MaxReminders = ReminderSlots::Count;
    static constexpr int CatchUpSeconds = 60;

    explicit ReminderScheduler(const Clock &clock, QObject *parent = nullptr);

    const QStringList &lines() const { return m_lines; }
    int count() const { return static_cast<int>(m_lines.size()); }
    const ReminderSlots &reminderSlots() const { return m_reminderSlots; }

    // False when the list is full.
    bool append(const QString &line);
    // False when there is no such line.
    bool removeAt(int index);

    // What the timer runs: sends what fell due since the last check and sets
    // the next wake.
    void checkNow();

    bool isWaiting() const { return m_timer.isActive(); }
    int wakeInterval() const { return m_timer.interval(); }

Q_SIGNALS:
    // A due reminder's text for the box; its line has already left the list.
    void reminderDue(const QString &message);
    // After every change of the list, by the owner or by sending.
    void linesChanged();

private:
    void removeLastEqual(const QString &line);
    // now: the clock reading of the caller, one per wake.
    void scheduleWake(const QDateTime &now);

    const Clock &m_clock;
    QStringList m_lines;
    // The second each line was added in: catching up never sends a line for a
    // second before it existed. The current second always counts, as it did
    // for the old poll, also after the clock was set back. Seconds here are
    // local wall-clock seconds held as UTC, free of time zone look-ups.
    QList<QDateTime> m_added;
    ReminderSlots m_reminderSlots;
    QDateTime m_lastChecked;
    QTimer m_timer;
};
