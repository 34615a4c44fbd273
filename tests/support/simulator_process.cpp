// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulator_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

// Asks the simulator to end, and kills it when it has not finished within five seconds.
SimulatorProcess::~SimulatorProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool SimulatorProcess::start(const QString &script, const QString &kind, const QStringList &arguments)
{
    m_process.setProgram(QStringLiteral(PYTHON3_EXECUTABLE));
    // Control port 0 lets the simulator choose one; the ports it took are read back from its first
    // output line.
    m_process.setArguments(QStringList{QStringLiteral(FERNPULT_SOURCE_DIR "/tools/") + script,
                                       QStringLiteral("--control-port"), QStringLiteral("0"),
                                       QStringLiteral("--quiet")} +
                           arguments);
    // Standard error goes to the test's own, so only standard output is read for the announcement.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(20000))
        return false;
    QDeadlineTimer deadline(20000);
    // Waits for a whole first line, within twenty seconds overall however the bytes arrive.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    const QString announcement = QString::fromUtf8(m_process.readLine());
    const QRegularExpressionMatch found =
        QRegularExpression(kind + QStringLiteral(R"(=127\.0\.0\.1:(\d+) control=127\.0\.0\.1:(\d+))"))
            .match(announcement);
    if (!found.hasMatch()) {
        qWarning() << script << "said:" << announcement;
        return false;
    }
    m_servedPort = found.captured(1).toUShort();
    m_control.connectToHost(QHostAddress::LocalHost, found.captured(2).toUShort());
    return m_control.waitForConnected(20000);
}

QStringList SimulatorProcess::control(const QString &command, int timeoutMs)
{
    // Commands are newline-terminated UTF-8 lines; flush sends them before the wait for answers.
    m_control.write(command.toUtf8() + '\n');
    m_control.flush();
    QStringList lines;
    QDeadlineTimer deadline(timeoutMs);
    // Collects lines until one starts with "ok" or "error", the deadline passes or no whole line
    // comes; on a timeout the lines read so far are returned, possibly none. chopped(1) drops each
    // line's newline.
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

bool SimulatorProcess::controlOk(const QString &command)
{
    const QStringList answer = control(command);
    return !answer.isEmpty() && answer.last().startsWith(u"ok");
}
