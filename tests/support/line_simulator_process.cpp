#include "line_simulator_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

LineSimulatorProcess::~LineSimulatorProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool LineSimulatorProcess::start(quint16 capiPort, const QStringList &extraArguments)
{
    m_process.setProgram(QStringLiteral(PYTHON3_EXECUTABLE));
    m_process.setArguments(QStringList{QStringLiteral(FERNPULT_SOURCE_DIR "/tools/line_simulator.py"),
                                       QStringLiteral("--port"), QString::number(capiPort),
                                       QStringLiteral("--control-port"), QStringLiteral("0"),
                                       QStringLiteral("--quiet")} +
                           extraArguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(20000))
        return false;
    QDeadlineTimer deadline(20000);
    while (!m_process.canReadLine() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    const QString announcement = QString::fromUtf8(m_process.readLine());
    const QRegularExpressionMatch found =
        QRegularExpression(QStringLiteral(R"(capi=127\.0\.0\.1:(\d+) control=127\.0\.0\.1:(\d+))")).match(announcement);
    if (!found.hasMatch()) {
        qWarning() << "line simulator said:" << announcement;
        return false;
    }
    m_capiPort = found.captured(1).toUShort();
    m_control.connectToHost(QHostAddress::LocalHost, found.captured(2).toUShort());
    return m_control.waitForConnected(20000);
}

QByteArray LineSimulatorProcess::capi20rc() const
{
    return QByteArrayLiteral("REMOTE fritzbox 127.0.0.1 ") + QByteArray::number(m_capiPort) +
           QByteArrayLiteral("\nTRACELEVEL 0\n");
}

QStringList LineSimulatorProcess::control(const QString &command, int timeoutMs)
{
    m_control.write(command.toUtf8() + '\n');
    m_control.flush();
    QStringList lines;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (!m_control.canReadLine() && m_control.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        if (!m_control.canReadLine())
            break;
        lines << QString::fromUtf8(m_control.readLine()).chopped(1);
        if (lines.last().startsWith(u"ok") || lines.last().startsWith(u"error"))
            break;
    }
    return lines;
}

bool LineSimulatorProcess::controlOk(const QString &command)
{
    const QStringList answer = control(command);
    return !answer.isEmpty() && answer.last().startsWith(u"ok");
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
