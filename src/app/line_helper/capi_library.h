// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QString>

struct timeval;

// CAPI through Debian's libcapi20, loaded at run time so that the line helper
// runs without it: a missing library or entry point is an ordinary failure.
// Only the line helper uses it: the library crashes on oversized frames and
// blocks on lines that do not answer, which must never reach the program.
//
// The library picks its transport from $HOME/.capi20rc or /etc/capi20.conf (for
// instance "REMOTE fritzbox <host> 5031" for CAPI over TCP) and keeps it for the
// rest of the process once it works. Unlike CAPI_REGISTER on Windows,
// capi20_register takes no message buffer size: the library sizes its buffers.
//
// Every call returns the library's CAPI info code (0 for success).
class CapiLibrary final
{
public:
    using RegisterFunction = unsigned (*)(unsigned, unsigned, unsigned, unsigned *);
    using ReleaseFunction = unsigned (*)(unsigned);
    using PutMessageFunction = unsigned (*)(unsigned, unsigned char *);
    using GetMessageFunction = unsigned (*)(unsigned, unsigned char **);
    using WaitForMessageFunction = unsigned (*)(unsigned, struct timeval *);
    using FileNoFunction = int (*)(unsigned);

    struct EntryPoints
    {
        RegisterFunction registerApplication = nullptr;
        ReleaseFunction release = nullptr;
        PutMessageFunction putMessage = nullptr;
        GetMessageFunction getMessage = nullptr;
        WaitForMessageFunction waitForMessage = nullptr;
        FileNoFunction fileNo = nullptr;
    };

    static constexpr unsigned NoError = 0;
    static constexpr unsigned RegisterNotInstalled = 0x1009;
    static constexpr unsigned IllegalApplication = 0x1101;
    static constexpr unsigned IllegalMessage = 0x1102;
    static constexpr unsigned QueueEmpty = 0x1104;
    static constexpr unsigned ResourceError = 0x1108;
    static constexpr unsigned NotInstalled = 0x1109;

    explicit CapiLibrary(const QString &libraryName = QStringLiteral("capi20"), int libraryVersion = 3);
    // Uses the given functions instead of loading a library.
    explicit CapiLibrary(const EntryPoints &entryPoints);

    // False when the library or one of its entry points is missing.
    bool load();

    unsigned registerApplication(quint16 maxLogicalConnection, quint16 maxBDataBlocks, quint16 maxBDataLen,
                                 quint16 &applId);
    // message is one complete CAPI message; its length field must match its size.
    unsigned putMessage(quint16 applId, const QByteArray &message);
    // QueueEmpty when nothing waits within timeoutMs (0: answer at once).
    unsigned waitForMessage(quint16 applId, int timeoutMs);
    // A copy of the next message of the application's queue.
    unsigned getMessage(quint16 applId, QByteArray &message);
    unsigned release(quint16 applId);
    // The descriptor the library reads the application's messages from, or -1.
    int fileNo(quint16 applId);

    // The library reads nearly this many bytes (its SEND_BUFSIZ) from every
    // message it is given, whatever the message's own length, so each one is
    // handed over in a buffer this large.
    static constexpr qsizetype SendBufferSize = 128 + 2048;
    // The library's receive buffers are never smaller than this.
    static constexpr qsizetype MaxMessageLength = 2048;

private:
    QLibrary m_library;
    bool m_loadTried = false;
    bool m_loaded = false;
    EntryPoints m_functions;

    Q_DISABLE_COPY_MOVE(CapiLibrary)
};
