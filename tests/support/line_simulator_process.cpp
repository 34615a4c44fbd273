// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_simulator_process.h"

#include <QTest>

#include <algorithm>

bool LineSimulatorProcess::start(quint16 capiPort, const QStringList &extraArguments)
{
    return m_simulator.start(QStringLiteral("line_simulator.py"), QStringLiteral("capi"),
                             QStringList{QStringLiteral("--port"), QString::number(capiPort)} + extraArguments);
}

QByteArray LineSimulatorProcess::capi20rc() const
{
    return QByteArrayLiteral("REMOTE fritzbox 127.0.0.1 ") + QByteArray::number(capiPort()) +
           QByteArrayLiteral("\nTRACELEVEL 0\n");
}

QStringList LineSimulatorProcess::sent()
{
    QStringList lines = control(QStringLiteral("sent"));
    if (!lines.isEmpty())
        lines.removeLast();
    return lines;
}

bool LineSimulatorProcess::waitSent(int count, int timeoutSeconds)
{
    const QStringList answer =
        control(QStringLiteral("wait-sent %1 %2").arg(count).arg(timeoutSeconds), (timeoutSeconds + 10) * 1000);
    return !answer.isEmpty() && answer.last().startsWith(u"ok");
}

bool LineSimulatorProcess::waitListening(int timeoutMs)
{
    // Asked again and again rather than with the simulator's own wait, which
    // would block this thread's event loop, the one a program in this process
    // registers through.
    return QTest::qWaitFor(
        [this] {
            const QStringList clients = control(QStringLiteral("clients"));
            return std::any_of(clients.cbegin(), clients.cend(),
                               [](const QString &line) { return line.endsWith(u" listening"); });
        },
        timeoutMs);
}
