// SPDX-License-Identifier: GPL-3.0-or-later
// The anchor of bench_line_latency: the least a program can do with a call.
// It reads the call from the same kind of line the program reads (CAPI
// through the real libcapi20, loaded and asked as the line helper does; or a
// call monitor or NCID line over TCP), puts the caller's number into the
// request the program sends for it, and sends that to the box: one thread,
// one poll, no windows, no files. Like the program it has at most four
// requests under way, the rest waiting in order (the oldest dropped beyond
// 64), keeps a connection where the box's answer allows it, and answers the
// line (ALERT_REQ and CONNECT_RESP) after the request has gone.
//
// Usage: line_anchor capi|fritzbox|ncid <line port> <box port> <request file>
// The request file holds the program's whole request with "{N}" where the
// caller's number goes. CAPI reads $HOME/.capi20rc (the line port is then
// not used). Prints "ready" once it listens.

#include "app/line_helper/capi_library.h"
#include "core/callerid/capi/capi_messages.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace CapiMessages;

namespace {

volatile std::sig_atomic_t ended = 0;

// Without SA_RESTART the poll returns, and the registration is released
// outside the library: a process killed inside it leaves its lock taken.
extern "C" void endAfterThisPoll(int)
{
    ended = 1;
}

constexpr std::size_t maxInFlight = 4;
constexpr std::size_t maxWaiting = 64;

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::perror("line_anchor: connect");
        std::exit(1);
    }
    return fd;
}

bool writeAll(int fd, const std::string &bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += std::size_t(n);
    }
    return true;
}

// The box's connections and the requests waiting for one.
class Box
{
public:
    Box(int port, std::string request) : m_port(port)
    {
        const std::size_t at = request.find("{N}");
        m_before = request.substr(0, at);
        m_after = at == std::string::npos ? std::string() : request.substr(at + 3);
    }

    void send(const std::string &caller)
    {
        if (m_waiting.size() >= maxWaiting)
            m_waiting.pop_front();
        m_waiting.push_back(m_before + caller + m_after);
    }

    void addPollFds(std::vector<pollfd> &fds) const
    {
        for (const Connection &connection : m_connections)
            fds.push_back({connection.fd, POLLIN, 0});
    }

    void readable(int fd)
    {
        for (std::size_t i = 0; i < m_connections.size(); ++i) {
            Connection &connection = m_connections[i];
            if (connection.fd != fd)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                connection.answer.append(buffer, std::size_t(n));
            // The bench's box answers without a body.
            const bool whole = connection.answer.find("\r\n\r\n") != std::string::npos;
            if (n <= 0 || (whole && connection.answer.find("Connection: close") != std::string::npos)) {
                ::close(fd);
                m_connections.erase(m_connections.begin() + std::ptrdiff_t(i));
            } else if (whole) {
                connection.busy = false;
                connection.answer.clear();
            }
            break;
        }
    }

    // After the answers of one poll have all been read: a descriptor closed
    // there must not be handed out again before.
    void startWaiting()
    {
        while (!m_waiting.empty()) {
            Connection *idle = nullptr;
            std::size_t busy = 0;
            for (Connection &connection : m_connections) {
                if (connection.busy)
                    ++busy;
                else if (!idle)
                    idle = &connection;
            }
            if (busy >= maxInFlight)
                return;
            if (!idle) {
                m_connections.push_back({connectTo(m_port), false, {}});
                idle = &m_connections.back();
            }
            idle->busy = true;
            if (!writeAll(idle->fd, m_waiting.front()))
                std::fprintf(stderr, "line_anchor: the box did not take a request\n");
            m_waiting.pop_front();
        }
    }

private:
    struct Connection
    {
        int fd;
        bool busy;
        std::string answer;
    };

    int m_port;
    std::string m_before;
    std::string m_after;
    std::deque<std::string> m_waiting;
    std::vector<Connection> m_connections;
};

// The caller of a CONNECT_IND as a national or international number is dialled.
std::string callerOf(const QByteArray &message)
{
    qsizetype at = 8 + 4 + 2;
    if (at >= message.size())
        return {};
    at += 1 + quint8(message[at]);
    if (at >= message.size())
        return {};
    const int length = quint8(message[at]);
    if (length < 1 || at + length >= message.size())
        return {};
    const quint8 octet3 = quint8(message[at + 1]);
    const int skip = octet3 & 0x80 ? 1 : 2;
    std::string digits(message.constData() + at + 1 + skip, std::size_t(std::max(0, length - skip)));
    const int type = (octet3 >> 4) & 0x07;
    return (type == 2 ? "0" : type == 1 ? "00" : "") + digits;
}

int runCapi(Box &box)
{
    CapiLibrary library;
    quint16 applId = 0;
    if (!library.load() || library.registerApplication(2, 7, 2048, applId) != CapiLibrary::NoError) {
        std::fprintf(stderr, "line_anchor: no CAPI registration\n");
        return 1;
    }
    library.putMessage(applId, listenReq(applId));
    const int lineFd = library.fileNo(applId);
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign(1, {lineFd, POLLIN, 0});
        box.addPollFds(fds);
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return 1;
        if (ended) {
            library.release(applId);
            return 0;
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents != 0)
                box.readable(fds[i].fd);
        }
        box.startWaiting();
        if (fds[0].revents & (POLLHUP | POLLERR))
            return 0;
        if (fds[0].revents == 0)
            continue;
        QByteArray message;
        while (library.waitForMessage(applId, 0) == CapiLibrary::NoError &&
               library.getMessage(applId, message) == CapiLibrary::NoError) {
            const CapiHeader header = parseHeader(message);
            const quint32 address = indicationAddress(body(message));
            if (header.command == Connect && header.subcommand == Ind) {
                box.send(callerOf(message));
                box.startWaiting();
                library.putMessage(applId, alertReq(applId, address));
                library.putMessage(applId, connectResp(applId, header.messageNumber, address));
            } else if (header.command == Disconnect && header.subcommand == Ind) {
                library.putMessage(applId, disconnectResp(applId, header.messageNumber, address));
            }
        }
    }
}

// The caller of a call monitor RING or an NCID CID line; nothing for other lines.
bool callerOfLine(const std::string &source, const std::string &line, std::string &caller)
{
    if (source == "fritzbox") {
        const std::size_t ring = line.find(";RING;");
        if (ring == std::string::npos)
            return false;
        const std::size_t start = line.find(';', ring + 6) + 1;
        caller = line.substr(start, line.find(';', start) - start);
        return true;
    }
    if (line.rfind("CID: ", 0) != 0)
        return false;
    const std::size_t number = line.find("*NMBR*");
    if (number == std::string::npos)
        return false;
    caller = line.substr(number + 6, line.find('*', number + 6) - number - 6);
    return true;
}

int runNetwork(const std::string &source, int linePort, Box &box)
{
    const int lineFd = connectTo(linePort);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string buffer;
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign(1, {lineFd, POLLIN, 0});
        box.addPollFds(fds);
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return 1;
        if (ended)
            return 0;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents != 0)
                box.readable(fds[i].fd);
        }
        box.startWaiting();
        if (fds[0].revents == 0)
            continue;
        char bytes[65536];
        const ssize_t n = ::read(lineFd, bytes, sizeof bytes);
        if (n <= 0)
            return 0;
        buffer.append(bytes, std::size_t(n));
        std::size_t start = 0;
        for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string caller;
            if (callerOfLine(source, buffer.substr(start, end - start), caller)) {
                box.send(caller);
                box.startWaiting();
            }
        }
        buffer.erase(0, start);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: line_anchor capi|fritzbox|ncid <line port> <box port> <request file>\n");
        return 2;
    }
    struct sigaction ending = {};
    ending.sa_handler = endAfterThisPoll;
    ::sigemptyset(&ending.sa_mask);
    ::sigaction(SIGTERM, &ending, nullptr);
    const std::string source = argv[1];
    std::ifstream file(argv[4], std::ios::binary);
    Box box(std::atoi(argv[3]), std::string(std::istreambuf_iterator<char>(file), {}));
    return source == "capi" ? runCapi(box) : runNetwork(source, std::atoi(argv[2]), box);
}
