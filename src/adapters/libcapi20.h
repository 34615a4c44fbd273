#pragma once

#include "core/platform/capi.h"

#include <QLibrary>
#include <QString>

struct timeval;

// CAPI through Debian's libcapi20, loaded at the first call so that the program
// runs without it: a missing library or entry point makes every call fail.
//
// The library picks its transport from $HOME/.capi20rc or /etc/capi20.conf (for
// instance "REMOTE fritzbox <host> 5031" for CAPI over TCP) and keeps it for the
// rest of the process once it works. Unlike CAPI_REGISTER on Windows,
// capi20_register takes no message buffer size: the library sizes its buffers.
class LibCapi20 final : public Capi
{
public:
    using RegisterFunction = unsigned (*)(unsigned, unsigned, unsigned, unsigned *);
    using ReleaseFunction = unsigned (*)(unsigned);
    using PutMessageFunction = unsigned (*)(unsigned, unsigned char *);
    using GetMessageFunction = unsigned (*)(unsigned, unsigned char **);
    using WaitForMessageFunction = unsigned (*)(unsigned, struct timeval *);

    struct EntryPoints
    {
        RegisterFunction registerApplication = nullptr;
        ReleaseFunction release = nullptr;
        PutMessageFunction putMessage = nullptr;
        GetMessageFunction getMessage = nullptr;
        WaitForMessageFunction waitForMessage = nullptr;
    };

    explicit LibCapi20(const QString &libraryName = QStringLiteral("capi20"), int libraryVersion = 3);
    // Uses the given functions instead of loading a library.
    explicit LibCapi20(const EntryPoints &entryPoints);

    std::optional<quint16> registerApplication(quint32 maxLogicalConnection, quint32 maxBDataBlocks,
                                               quint32 maxBDataLen) override;
    bool putMessage(quint16 applId, const QByteArray &message) override;
    std::optional<QByteArray> getMessage(quint16 applId) override;
    bool release(quint16 applId) override;

    // The library reads nearly this many bytes (its SEND_BUFSIZ) from every
    // message it is given, whatever the message's own length, so each one is
    // handed over in a buffer this large.
    static constexpr qsizetype SendBufferSize = 128 + 2048;
    // The library's receive buffers are never smaller than this.
    static constexpr qsizetype MaxMessageLength = 2048;

private:
    bool load();

    QLibrary m_library;
    bool m_loadTried = false;
    bool m_loaded = false;
    EntryPoints m_functions;

    Q_DISABLE_COPY_MOVE(LibCapi20)
};
