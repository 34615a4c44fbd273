#pragma once

#include <QProcess>
#include <QStringList>
#include <QTcpSocket>

// tools/line_simulator.py in a process of its own, driven through its
// control port.
class LineSimulatorProcess final
{
public:
    LineSimulatorProcess() = default;
    ~LineSimulatorProcess();

    // capiPort 0 takes any free port; extraArguments go to the simulator.
    bool start(quint16 capiPort = 0, const QStringList &extraArguments = {});
    quint16 capiPort() const { return m_capiPort; }
    // The contents of a .capi20rc that leads libcapi20 here.
    QByteArray capi20rc() const;

    // The answer lines of one command; the last one starts with "ok" or "error".
    QStringList control(const QString &command, int timeoutMs = 30000);
    // The messages the application sent, as hex lines, oldest first.
    QStringList sent();
    bool waitSent(int count, int timeoutSeconds = 20);
    bool waitListening(int timeoutMs = 30000);

private:
    QProcess m_process;
    QTcpSocket m_control;
    quint16 m_capiPort = 0;
};
