// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// CLOCK_MONOTONIC in nanoseconds: the clock the simulators report their writes in.
qint64 monotonicNs();

// A box on its own thread: notes when each request arrives and answers it
// at once, without a body, keeping the connection unless the request or the
// box's mode says otherwise.
class LoopbackBox final
{
public:
    struct Arrival
    {
        qint64 ns;
        QByteArray head;
    };

    explicit LoopbackBox(bool keeps);
    ~LoopbackBox();

    quint16 port() const { return m_port; }

    // The first request whose head contains text after the first skip of
    // them, waited for up to timeoutMs.
    std::optional<Arrival> waitFor(const QByteArray &text, int timeoutMs, qsizetype skip = 0);
    QByteArrayList heads(const QByteArray &text);
    qsizetype count(const QByteArray &text) { return heads(text).size(); }
    qsizetype arrivals();

private:
    void serve();

    bool m_keeps;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Arrival> m_arrivals;
};
