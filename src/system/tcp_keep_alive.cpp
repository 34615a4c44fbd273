// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/tcp_keep_alive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace TcpKeepAlive {

void enable(int fd)
{
    const int on = 1;
    const int idleSeconds = 60;
    const int intervalSeconds = 10;
    const int probes = 3;
    // When keep-alive itself cannot be switched on, no timings are set; failures of the timings
    // are ignored. An idle connection is probed after 60 s, then every 10 s, and dropped after 3
    // unanswered probes.
    if (::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0)
        return;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

} // namespace TcpKeepAlive
