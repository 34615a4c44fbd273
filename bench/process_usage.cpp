// SPDX-License-Identifier: GPL-3.0-or-later
#include "process_usage.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Holds the two values taken from /proc/<pid>/stat: the parent's pid and the user plus system CPU
// time.
struct ProcStat
{
    long parent = 0;
    double cpuSeconds = 0;
};

// /proc/<pid>/stat: the name may hold blanks and brackets, so fields are
// counted from the last ')'.
bool readStat(long pid, ProcStat &out)
{
    // Opening fails when the process ended between the directory listing and this read; the caller
    // then skips it.
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readAll();
    // Skipping ") " puts the state field at index 0, so the parent pid (field 4 of the line) is
    // fields[1], and utime and stime (fields 14 and 15) are fields[11] and fields[12].
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return false;
    // Clock ticks per second, read once: at 100 ticks per second, 150 + 100 ticks make 2.5
    // seconds.
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    out.parent = fields[1].toLong();
    // Children's times (cutime, cstime) are left out, because each descendant is summed on its
    // own.
    out.cpuSeconds = double(fields[11].toLong() + fields[12].toLong()) / ticks;
    return true;
}

long switchesOfAllThreads(long pid)
{
    // MultilineOption lets ^ match at every line of a status file; capture 2 is the count, for
    // both the voluntary and the nonvoluntary line.
    static const QRegularExpression pattern(QStringLiteral("^(non)?voluntary_ctxt_switches:\\s*(\\d+)"),
                                            QRegularExpression::MultilineOption);
    long sum = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    // Each thread's status is read and its counts summed; a thread that ended since the listing
    // fails to open and is skipped.
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + u'/' + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        auto matches = pattern.globalMatch(QString::fromLatin1(status.readAll()));
        while (matches.hasNext())
            sum += matches.next().captured(2).toLong();
    }
    return sum;
}

} // namespace

ProcessUsage::ProcessUsage(QList<long> excluded) : m_excluded(std::move(excluded))
{}

ProcessUsage::Reading ProcessUsage::read() const
{
    Reading reading;
    rusage usage{};
    // RUSAGE_SELF covers all threads of this process but none of its children; those are counted
    // as helpers below.
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are added separately: 1 s 600000 µs of user time and 0 s 500000 µs
    // of system time give 1 + 1.1 = 2.1 s.
    reading.ownCpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // ru_nvcsw counts voluntary switches, ru_nivcsw involuntary ones.
    reading.ownSwitches = usage.ru_nvcsw + usage.ru_nivcsw;

    // The web engine's zygote starts the renderers, so helpers are found as
    // descendants, not only as children.
    QHash<long, ProcStat> all;
    // Only numeric entries are processes; names such as "self" fail toLong and are skipped.
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const long pid = name.toLong(&number);
        ProcStat stat;
        if (number && readStat(pid, stat))
            all.insert(pid, stat);
    }
    const long self = getpid();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        bool below = false;
        // Walks up through the parents until pid 1 or 0, this process, or an excluded pid. A
        // parent missing from the snapshot yields parent 0 from value(), which ends the walk; 64
        // hops bound it. A renderer under the zygote under this process is found in two hops.
        for (long up = it->parent, hops = 0; up > 1 && hops < 64; up = all.value(up).parent, ++hops) {
            // An excluded ancestor hides its whole subtree.
            if (m_excluded.contains(up))
                break;
            if (up == self) {
                // A direct child that is itself excluded is not counted either.
                below = !m_excluded.contains(it.key());
                break;
            }
        }
        if (!below)
            continue;
        // These are running totals; print() subtracts the earlier reading.
        reading.helperCpuSeconds += it->cpuSeconds;
        reading.helperSwitches += switchesOfAllThreads(it.key());
        ++reading.helperProcesses;
    }
    return reading;
}

void ProcessUsage::print(const Reading &before, const Reading &after, double wallSeconds)
{
    // Each difference is divided by wall time, giving a share of one core: 0.5 CPU seconds over 2
    // wall seconds prints 25.00 %.
    const double own = after.ownCpuSeconds - before.ownCpuSeconds;
    const double helpers = after.helperCpuSeconds - before.helperCpuSeconds;
    const double ownSwitches = double(after.ownSwitches - before.ownSwitches);
    const double helperSwitches = double(after.helperSwitches - before.helperSwitches);
    std::printf("  CPU, program process (all threads): %6.2f %% of a core\n", 100.0 * own / wallSeconds);
    // The helper count is taken from the later reading alone.
    std::printf("  CPU, %d web engine helpers:          %6.2f %% of a core\n", after.helperProcesses,
                100.0 * helpers / wallSeconds);
    std::printf("  CPU, together:                      %6.2f %% of a core\n", 100.0 * (own + helpers) / wallSeconds);
    std::printf("  context switches, program process:  %6.1f per second\n", ownSwitches / wallSeconds);
    std::printf("  context switches, helpers:          %6.1f per second\n", helperSwitches / wallSeconds);
    std::printf("  context switches, together:         %6.1f per second\n",
                (ownSwitches + helperSwitches) / wallSeconds);
}
