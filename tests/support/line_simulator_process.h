// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulator_process.h"

#include <QStringList>

// tools/line_simulator.py in a process of its own, driven through its
// control port.
class LineSimulatorProcess final
{
public:
    // capiPort 0 takes any free port; extraArguments go to the simulator.
    [[nodiscard]] bool start(quint16 capiPort = 0, const QStringList &extraArguments = {});
    quint16 capiPort() const { return m_simulator.servedPort(); }
    // The contents of a .capi20rc that leads libcapi20 here.
    QByteArray capi20rc() const;

    // The answer lines of one command; the last one starts with "ok" or "error".
    QStringList control(const QString &command, int timeoutMs = 30000)
    {
        return m_simulator.control(command, timeoutMs);
    }
    // True when the simulator carried the command out; false too when it did not answer.
    [[nodiscard]] bool controlOk(const QString &command) { return m_simulator.controlOk(command); }
    // The messages the application sent, as hex lines, oldest first.
    QStringList sent();
    [[nodiscard]] bool waitSent(int count, int timeoutSeconds = 20);
    [[nodiscard]] bool waitListening(int timeoutMs = 30000);

private:
    SimulatorProcess m_simulator;
};
