// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>
#include <QTime>
#include <array>

// The scheduler's copy of the reminder list: slot k holds line k, the slots
// behind the last line are empty.
class ReminderSlots final
{
public:
    static constexpr int Count = 10;

    void rebuild(const QStringList &lines);

    // Slot numbers run from 1 to Count.
    QString slot(int number) const;

    // The numbers of the slots due at that second, in slot order.
    QList<int> dueAt(const QTime &time) const;

private:
    std::array<QString, Count> m_slots;
};
