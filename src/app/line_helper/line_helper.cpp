// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/line_helper/line_helper.h"

#include "app/line_helper/capi_library.h"
#include "system/tcp_keep_alive.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

using Type = LineFrame::Type;

namespace {

// Without the library's descriptor the helper asks in turns this long.
constexpr int FallbackTurnMs = 100;
// poll() calling the descriptor readable this often without a single whole
// message means the library no longer reads it: the registration is dead.
constexpr int IdleWakeUpLimit = 50;

} // namespace

LineHelper::LineHelper(int input, int output, CapiLibrary &library)
    : m_input(input), m_output(output), m_library(library)
{}

bool LineHelper::send(const QByteArray &frame)
{
    qsizetype written = 0;
    while (written < frame.size()) {
        const ssize_t n = ::write(m_output, frame.constData() + written, size_t(frame.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_outputGone = true;
            return false;
        }
        written += n;
    }
    return true;
}

bool LineHelper::readRegister(quint16 &maxLogicalConnection, quint16 &maxBDataBlocks, quint16 &maxBDataLen)
{
    char buffer[64];
    for (;;) {
        if (const std::optional<LineFrame> frame = m_decoder.next()) {
            if (frame->type != Type::Register)
                return false;
            const auto u16 = [&](int at) {
                return quint16(quint8(frame->payload[at]) | quint8(frame->payload[at + 1]) << 8);
            };
            maxLogicalConnection = u16(0);
            maxBDataBlocks = u16(2);
            maxBDataLen = u16(4);
            return true;
        }
        if (m_decoder.isCorrupt())
            return false;
        const ssize_t n = ::read(m_input, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        m_decoder.feed(QByteArray(buffer, n));
    }
}

int LineHelper::run()
{
    quint16 maxLogicalConnection = 0;
    quint16 maxBDataBlocks = 0;
    quint16 maxBDataLen = 0;
    if (!readRegister(maxLogicalConnection, maxBDataBlocks, maxBDataLen))
        return m_decoder.isCorrupt() ? 2 : 0;
    if (!m_library.load()) {
        send(LineFrame::encode(Type::NotInstalled));
        return 0;
    }
    // May never come back on a line that accepts and stays silent; the
    // program ends the helper then.
    const unsigned info = m_library.registerApplication(maxLogicalConnection, maxBDataBlocks, maxBDataLen, m_applId);
    if (info != CapiLibrary::NoError) {
        send(LineFrame::encodeValue(Type::Refused, quint16(info)));
        return 0;
    }
    if (!send(LineFrame::encodeValue(Type::Registered, m_applId))) {
        m_library.release(m_applId);
        return 0;
    }

    const int capiFd = m_library.fileNo(m_applId);
    if (capiFd >= 0)
        TcpKeepAlive::enable(capiFd);
    int idleWakeUps = 0;
    for (;;) {
        pollfd fds[2] = {{m_input, POLLIN, 0}, {capiFd, POLLIN | POLLRDHUP, 0}};
        const int ready = ::poll(fds, capiFd >= 0 ? 2 : 1, capiFd >= 0 ? -1 : FallbackTurnMs);
        if (ready < 0 && errno != EINTR) {
            lost(CapiLibrary::ResourceError, "poll failed");
            return 0;
        }
        if (ready > 0 && fds[0].revents != 0) {
            const Step step = readInput();
            if (step != Step::Go)
                return step == Step::Broken ? 2 : 0;
        }
        if (capiFd >= 0 && fds[1].revents == 0)
            continue;
        int taken = 0;
        if (takeMessages(taken) == Step::Done)
            return 0;
        if (capiFd < 0)
            continue;
        // What came before a close has been taken; after it nothing comes.
        if ((fds[1].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) {
            lost(CapiLibrary::ResourceError, "connection closed");
            return 0;
        }
        // Data that never makes a whole message is waited out by the
        // library's own blocking read; a descriptor that keeps waking the
        // helper with nothing to take is one the library has given up.
        idleWakeUps = taken > 0 ? 0 : idleWakeUps + 1;
        if (idleWakeUps > IdleWakeUpLimit) {
            lost(CapiLibrary::ResourceError, "nothing to take");
            return 0;
        }
    }
}

LineHelper::Step LineHelper::readInput()
{
    char buffer[4096];
    ssize_t n;
    do {
        n = ::read(m_input, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // The program is gone: nobody is left to hear about calls.
        m_library.release(m_applId);
        return Step::Done;
    }
    m_decoder.feed(QByteArray(buffer, n));
    while (const std::optional<LineFrame> frame = m_decoder.next()) {
        switch (frame->type) {
        case Type::Put: {
            const unsigned info = m_library.putMessage(m_applId, frame->payload);
            // A full queue loses one message; a registration the library no
            // longer knows, or a broken connection, loses all later ones.
            if (info == CapiLibrary::IllegalApplication || info == CapiLibrary::ResourceError) {
                lost(info, "put");
                return Step::Done;
            }
            break;
        }
        case Type::Release:
            send(LineFrame::encodeValue(Type::Released, quint16(m_library.release(m_applId))));
            return Step::Done;
        default:
            break;
        }
    }
    if (m_decoder.isCorrupt()) {
        m_library.release(m_applId);
        return Step::Broken;
    }
    return Step::Go;
}

LineHelper::Step LineHelper::takeMessages(int &taken)
{
    for (;;) {
        // capi20_waitformessage calls a message waiting as soon as its first
        // byte is in; capi20_get_message then blocks for the rest, which
        // only this helper feels.
        unsigned info = m_library.waitForMessage(m_applId, 0);
        if (info == CapiLibrary::QueueEmpty)
            return Step::Go;
        QByteArray message;
        if (info == CapiLibrary::NoError)
            info = m_library.getMessage(m_applId, message);
        if (info == CapiLibrary::QueueEmpty)
            return Step::Go;
        if (info != CapiLibrary::NoError) {
            lost(info, "fetch");
            return Step::Done;
        }
        ++taken;
        if (!send(LineFrame::encode(Type::Message, message))) {
            m_library.release(m_applId);
            return Step::Done;
        }
    }
}

void LineHelper::lost(unsigned info, const char *where)
{
    std::fprintf(stderr, "fernpult-line: the registration is lost (%s, CAPI info 0x%04x)\n", where, info);
    send(LineFrame::encodeValue(Type::Lost, quint16(info)));
    // Frees the library's entry for the id; the connection is gone anyway.
    m_library.release(m_applId);
}
