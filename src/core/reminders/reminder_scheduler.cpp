// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reminders/reminder_scheduler.h"

#include "core/platform/clock.h"
#include "core/reminders/reminder_line.h"

namespace {

// The local wall-clock second, held without a time zone: stepping and
// comparing local times asks the zone (and its file) again at every step,
// and the scheduler steps through seconds once a second.
QDateTime wallSecond(const QDateTime &time)
{
    const QTime clock = time.time();
    return QDateTime(time.date(), QTime(clock.hour(), clock.minute(), clock.second()), Qt::UTC);
}

} // namespace

ReminderScheduler::ReminderScheduler(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReminderScheduler::checkNow);
}

bool ReminderScheduler::append(const QString &line)
{
    if (m_lines.size() >= MaxReminders)
        return false;
    const QDateTime reading = m_clock.now();
    const QDateTime now = wallSecond(reading);
    m_lines.append(line);
    m_added.append(now);
    m_reminderSlots.rebuild(m_lines);
    // The new line may be due in this very second, even if it was checked already.
    if (!m_lastChecked.isValid() || m_lastChecked >= now)
        m_lastChecked = now.addSecs(-1);
    scheduleWake(reading);
    Q_EMIT linesChanged();
    return true;
}

bool ReminderScheduler::removeAt(int index)
{
    if (index < 0 || index >= m_lines.size())
        return false;
    m_lines.removeAt(index);
    m_added.removeAt(index);
    m_reminderSlots.rebuild(m_lines);
    scheduleWake(m_clock.now());
    Q_EMIT linesChanged();
    return true;
}

void ReminderScheduler::checkNow()
{
    const QDateTime reading = m_clock.now();
    const QDateTime now = wallSecond(reading);
    QDateTime second = now;
    // A clock set back, or a second checked already, leaves only the current second.
    if (m_lastChecked.isValid() && m_lastChecked < now)
        second = std::max(m_lastChecked.addSecs(1), now.addSecs(1 - CatchUpSeconds));

    QStringList messages;
    for (; second <= now && !m_lines.isEmpty(); second = second.addSecs(1)) {
        QStringList dueLines;
        const QList<int> due = m_reminderSlots.dueAt(second.time());
        for (const int number : due) {
            if (second == now || (number <= m_added.size() && m_added.at(number - 1) <= second))
                dueLines.append(m_reminderSlots.slot(number));
        }
        if (dueLines.isEmpty())
            continue;
        for (const QString &line : dueLines) {
            messages.append(ReminderLine::message(line, second.time()));
            removeLastEqual(line);
        }
        m_reminderSlots.rebuild(m_lines);
    }
    m_lastChecked = now;
    scheduleWake(reading);
    if (messages.isEmpty())
        return;
    for (const QString &message : std::as_const(messages))
        Q_EMIT reminderDue(message);
    Q_EMIT linesChanged();
}

void ReminderScheduler::removeLastEqual(const QString &line)
{
    const qsizetype index = m_lines.lastIndexOf(line);
    if (index < 0)
        return;
    m_lines.removeAt(index);
    m_added.removeAt(index);
}

void ReminderScheduler::scheduleWake(const QDateTime &now)
{
    if (m_lines.isEmpty()) {
        m_timer.stop();
        m_lastChecked = QDateTime();
        return;
    }
    // Just past the next second boundary, so that the clock reads the new second.
    m_timer.start(1000 - now.time().msec() + 1);
}
