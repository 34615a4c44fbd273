// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/received_bytes_meter.h"

#if defined(Q_OS_LINUX)
#include <cstddef>
#include <dirent.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#endif

namespace {

// Calls seen(inode, peer, peerPort, bytesReceived) for each TCP connection of
// this process.
template <typename Seen> void forEachConnection(Seen &&seen)
{
#if defined(Q_OS_LINUX)
    // /proc/self/fd holds one entry per open descriptor of this process, named by its number.
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    // The directory being read has a descriptor of its own, which is skipped below.
    const int own = dirfd(dir);
    while (const dirent *entry = readdir(dir)) {
        bool isNumber = false;
        // Entries "." and ".." are not numbers and are skipped.
        const int fd = QByteArray(entry->d_name).toInt(&isNumber);
        if (!isNumber || fd == own)
            continue;
        // The inode is kept so that the check after TCP_INFO can tell whether the number still
        // names the same socket.
        struct stat before = {};
        if (fstat(fd, &before) != 0 || !S_ISSOCK(before.st_mode))
            continue;
        sockaddr_storage peer = {};
        socklen_t peerLength = sizeof peer;
        // A socket with no peer, such as a listening or unconnected one, is skipped.
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
            continue;
        quint16 peerPort = 0;
        // Only IPv4 and IPv6 peers can match; any other family is skipped.
        if (peer.ss_family == AF_INET)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in *>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in6 *>(&peer)->sin6_port);
        else
            continue;
        tcp_info info = {};
        socklen_t infoLength = sizeof info;
        // A socket for which the kernel gives no TCP_INFO is skipped.
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoLength) != 0)
            continue;
        // Kernels before 4.1 do not count the bytes.
        if (infoLength < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
            continue;
        // The engine closes and opens connections on its own threads: the
        // number may name another socket by now.
        struct stat after = {};
        if (fstat(fd, &after) != 0 || after.st_ino != before.st_ino)
            continue;
        seen(quint64(before.st_ino), QHostAddress(reinterpret_cast<const sockaddr *>(&peer)), peerPort,
             qint64(info.tcpi_bytes_received));
    }
    closedir(dir);
#else
    Q_UNUSED(seen);
#endif
}

} // namespace

void ReceivedBytesMeter::start(const QUrl &url)
{
    m_host = QHostAddress(url.host());
    m_port = quint16(url.port(url.scheme() == u"https" ? 443 : 80));
    // Forgets the sockets of an earlier start(), so counting begins afresh for this address.
    m_sockets.clear();
    forEachConnection([this](quint64 inode, const QHostAddress &peer, quint16 port, qint64 received) {
        // Each matching socket's count at this moment becomes its baseline, with a share of 0.
        if (matches(peer, port))
            m_sockets.insert(inode, {received, 0});
    });
    m_running = true;
}

void ReceivedBytesMeter::stop()
{
    // Clearing the baselines makes poll() return 0 until the next start().
    m_running = false;
    m_sockets.clear();
}

qint64 ReceivedBytesMeter::poll()
{
    if (!m_running)
        return 0;
    forEachConnection([this](quint64 inode, const QHostAddress &peer, quint16 port, qint64 received) {
        if (!matches(peer, port))
            return;
        // A connection opened since start() counts whole.
        Share &share = m_sockets[inode];
        // For example, a baseline of 5000 and a count of 7000 give a share of 2000; qMax keeps a
        // share from going below 0 if the count is below the baseline.
        share.counted = qMax<qint64>(0, received - share.atStart);
    });
    qint64 total = 0;
    // Entries are removed only by start() or stop(), so a socket that has closed still adds its
    // last share.
    for (const Share &share : std::as_const(m_sockets))
        total += share.counted;
    return total;
}

bool ReceivedBytesMeter::matches(const QHostAddress &peer, quint16 port) const
{
    return port == m_port && (m_host.isNull() || m_host.isEqual(peer, QHostAddress::TolerantConversion));
}
