// SPDX-License-Identifier: GPL-3.0-or-later
#include "loopback_box.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <chrono>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Returns nanoseconds since the monotonic clock's unspecified start, so only the difference
// between two readings means anything; for example, 2 s and 500 ns come out as 2000000500.
qint64 monotonicNs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened to qint64 before the multiplication, so the product is computed in
    // 64 bits.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

LoopbackBox::LoopbackBox(bool keeps) : m_keeps(keeps)
{
    // Close-on-exec keeps the listener from being inherited by any program this process starts.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at zero so bind picks a free loopback port; getsockname then writes the
    // chosen port back into address, which is why length is passed by pointer.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("the box cannot listen");
    m_port = ntohs(address.sin_port);
    // The pipe only wakes the serving thread: the destructor writes one byte to m_wake[1], and
    // poll in serve() sees m_wake[0] readable.
    if (::pipe(m_wake) != 0)
        qFatal("no pipe");
    // The thread starts last because serve() polls the listener and the pipe at once.
    m_thread = std::thread([this] { serve(); });
}

LoopbackBox::~LoopbackBox()
{
    const char stop = 'x';
    // The byte must be written before join: poll waits with no timeout, so without it join would
    // block for ever.
    if (::write(m_wake[1], &stop, 1) != 1)
        qWarning("the box did not hear the stop");
    // serve() closes the listener and the client sockets on its way out, so only the pipe ends are
    // closed here, once the thread no longer polls them.
    m_thread.join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

std::optional<LoopbackBox::Arrival> LoopbackBox::waitFor(const QByteArray &text, int timeoutMs, qsizetype skip)
{
    std::unique_lock lock(m_mutex);
    std::optional<Arrival> found;
    // The predicate runs under the lock, once before any wait and again after each notify, so
    // arrivals recorded earlier count too. It returns the (skip+1)-th matching head: with skip 1,
    // the second match. On timeout, found stays empty.
    m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        qsizetype seen = 0;
        for (const Arrival &arrival : m_arrivals) {
            // Because && short-circuits, seen counts only the heads that contain text.
            if (arrival.head.contains(text) && seen++ == skip) {
                found = arrival;
                return true;
            }
        }
        return false;
    });
    return found;
}

QByteArrayList LoopbackBox::heads(const QByteArray &text)
{
    std::lock_guard lock(m_mutex);
    QByteArrayList found;
    for (const Arrival &arrival : m_arrivals) {
        if (arrival.head.contains(text))
            found.append(arrival.head);
    }
    return found;
}

qsizetype LoopbackBox::arrivals()
{
    std::lock_guard lock(m_mutex);
    return qsizetype(m_arrivals.size());
}

void LoopbackBox::serve()
{
    struct Client
    {
        int fd;
        QByteArray buffer;
    };
    std::vector<Client> clients;
    std::vector<pollfd> fds;
    for (;;) {
        // The list is rebuilt on every pass: index 0 is the wake pipe, 1 is the listener, and from
        // 2 on come the clients in order, so fds[i] belongs to clients[i - 2].
        fds.assign({{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}});
        for (const Client &client : clients)
            fds.push_back({client.fd, POLLIN, 0});
        // With timeout -1 the call waits indefinitely; an error, such as a signal interrupting it,
        // only leads to another pass.
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        // Any event on the pipe ends the loop, even when sockets are also ready.
        if (fds[0].revents != 0)
            break;
        // Ended connections are erased only after the loop, since erasing inside it would break
        // the i - 2 mapping.
        std::vector<int> gone;
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            Client &client = clients[i - 2];
            char bytes[65536];
            const ssize_t n = ::read(client.fd, bytes, sizeof bytes);
            // One timestamp per read, so every head found in the same read gets the same ns.
            const qint64 now = monotonicNs();
            if (n <= 0) {
                gone.push_back(client.fd);
                continue;
            }
            client.buffer.append(bytes, n);
            qsizetype end;
            // One read may hold several heads or only part of one; whatever follows the last blank
            // line stays in buffer for the next read.
            while ((end = client.buffer.indexOf("\r\n\r\n")) >= 0) {
                const QByteArray head = client.buffer.left(end);
                // The removed part is the head plus the four bytes of the blank line.
                client.buffer.remove(0, end + 4);
                {
                    // The lock is released before notify_all, so woken waiters can take the mutex
                    // at once.
                    std::lock_guard lock(m_mutex);
                    m_arrivals.push_back({now, head});
                }
                m_arrived.notify_all();
                // The lowercase copy makes the match ignore case, and the leading CRLF keeps it to
                // header lines: "GET / HTTP/1.1\r\nConnection: Close" matches.
                const bool close = !m_keeps || head.toLower().contains("\r\nconnection: close");
                const QByteArray answer = close ? "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                                                : "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
                // A short write or a closing answer drops the connection; break leaves any further
                // heads in the buffer unanswered.
                if (::write(client.fd, answer.constData(), size_t(answer.size())) != answer.size() || close) {
                    gone.push_back(client.fd);
                    break;
                }
            }
        }
        for (int fd : gone) {
            ::close(fd);
            std::erase_if(clients, [fd](const Client &client) { return client.fd == fd; });
        }
        // Accepting after the reads means a new client is polled only from the next pass, which
        // keeps this pass's fds-to-clients mapping intact.
        if (fds[1].revents != 0) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                clients.push_back({fd, {}});
        }
    }
    for (const Client &client : clients)
        ::close(client.fd);
    ::close(m_listener);
}
