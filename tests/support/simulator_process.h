// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTcpSocket>

// One of the simulators in tools/ in a process of its own, driven through
// its control port: it announces "<kind>=127.0.0.1:<port> control=127.0.0.1:<port>".
class SimulatorProcess final
{
public:
    SimulatorProcess() = default;
    ~SimulatorProcess();

    // script: the file name in tools/; kind: the word before its served port.
    [[nodiscard]] bool start(const QString &script, const QString &kind, const QStringList &arguments);
    quint16 servedPort() const { return m_servedPort; }

    // The answer lines of one command; the last one starts with "ok" or "error".
    QStringList control(const QString &command, int timeoutMs = 30000);
    // True when the simulator carried the command out; false too when it did not answer.
    [[nodiscard]] bool controlOk(const QString &command);

private:
    QProcess m_process;
    QTcpSocket m_control;
    quint16 m_servedPort = 0;
};
