// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QUrl>

// How many bytes this process has received over TCP from the host and port of
// one address since start(), counted by the kernel for each connection.
//
// The web engine fetches pages in the program's own process (its network
// service runs in-process), so the connections it opens to a box are sockets
// of this process; Qt 6.4 offers no other way to learn how much of a page has
// arrived. Every connection to that host and port counts, also the ones the
// page opens for its pictures: the figure is what the box has sent the engine
// since start(), never less. A connection that has closed keeps its share.
// Where sockets cannot be read this way (not Linux) the figure stays 0.
class ReceivedBytesMeter final
{
public:
    // A host given by name is matched on its port alone.
    void start(const QUrl &url);
    void stop();

    // Looks at the sockets again and returns the bytes received since start().
    qint64 poll();

private:
    bool matches(const QHostAddress &peer, quint16 port) const;

    bool m_running = false;
    QHostAddress m_host; // null for a host name
    quint16 m_port = 0;
    // Per socket (by inode): what it had received at start(), and its share.
    struct Share
    {
        qint64 atStart = 0;
        qint64 counted = 0;
    };
    QHash<quint64, Share> m_sockets;
};
