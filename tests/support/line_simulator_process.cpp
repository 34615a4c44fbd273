#include "line_simulator_process.h"

#include <QDeadlineTimer>
#include <QTest>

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
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (const QString &line : control(QStringLiteral("clients"))) {
            if (line.endsWith(u" listening"))
                return true;
        }
        QTest::qWait(100);
    }
    return false;
}
