// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

// What a process and everything it started cost so far: CPU time and context
// switches over all their threads. Two readings taken a while apart give the
// cost of that while.
class ProcessUsage
{
public:
    struct Reading
    {
        double ownCpuSeconds = 0;
        long ownSwitches = 0; // voluntary and involuntary, all threads
        double helperCpuSeconds = 0;
        long helperSwitches = 0;
        int helperProcesses = 0;
    };

    // Processes below this one that are not part of what is measured (a
    // simulator the bench started itself, say), with their own children.
    explicit ProcessUsage(QList<long> excluded = {});

    Reading read() const;

    // Prints what happened between two readings taken wallSeconds apart.
    static void print(const Reading &before, const Reading &after, double wallSeconds);

private:
    QList<long> m_excluded;
};
