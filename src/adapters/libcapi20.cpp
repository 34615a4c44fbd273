/*
 * Wraps libcapi20's C functions behind the Capi interface. load() resolves all five entry points
 * on first use, or takes injected ones, and any call made without the full set fails. Outgoing
 * messages must match the little-endian length in their first two bytes and are padded to
 * SendBufferSize. Incoming ones are polled with a zero timeout first, then copied out at their
 * declared length.
 */
#include "adapters/libcapi20.h"

#include <sys/time.h>

namespace {

constexpr unsigned CapiNoError = 0;
constexpr qsizetype HeaderLength = 8;

// QLibrary::resolve gives null for a missing symbol, so one absent entry point leaves a null
// pointer that complete() rejects.
template <typename Function> Function resolve(QLibrary &library, const char *name)
{
    return reinterpret_cast<Function>(library.resolve(name));
}

bool complete(const LibCapi20::EntryPoints &functions)
{
    return functions.registerApplication && functions.release && functions.putMessage && functions.getMessage &&
           functions.waitForMessage;
}

} // namespace

LibCapi20::LibCapi20(const QString &libraryName, int libraryVersion)
{
    m_library.setFileNameAndVersion(libraryName, libraryVersion);
}

// m_loadTried is set so load() never touches m_library, and m_loaded says only whether all five
// functions were given.
LibCapi20::LibCapi20(const EntryPoints &entryPoints) : m_loadTried(true), m_functions(entryPoints)
{
    m_loaded = complete(m_functions);
}

bool LibCapi20::load()
{
    // The library is tried once: a failed load or a missing symbol stays failed for the object's
    // lifetime, with no retry.
    if (!m_loadTried) {
        m_loadTried = true;
        if (m_library.load()) {
            m_functions.registerApplication = resolve<RegisterFunction>(m_library, "capi20_register");
            m_functions.release = resolve<ReleaseFunction>(m_library, "capi20_release");
            m_functions.putMessage = resolve<PutMessageFunction>(m_library, "capi20_put_message");
            m_functions.getMessage = resolve<GetMessageFunction>(m_library, "capi20_get_message");
            m_functions.waitForMessage = resolve<WaitForMessageFunction>(m_library, "capi20_waitformessage");
            m_loaded = complete(m_functions);
        }
    }
    return m_loaded;
}

std::optional<quint16> LibCapi20::registerApplication(quint32 maxLogicalConnection, quint32 maxBDataBlocks,
                                                      quint32 maxBDataLen)
{
    if (!load())
        return std::nullopt;
    unsigned applId = 0;
    if (m_functions.registerApplication(maxLogicalConnection, maxBDataBlocks, maxBDataLen, &applId) != CapiNoError)
        return std::nullopt;
    // Zero and anything above 16 bits cannot be returned as a quint16 application id, so both
    // count as a failed registration.
    if (applId == 0 || applId > 0xFFFF)
        return std::nullopt;
    return static_cast<quint16>(applId);
}

bool LibCapi20::putMessage(quint16 applId, const QByteArray &message)
{
    if (message.size() < HeaderLength || message.size() > MaxMessageLength)
        return false;
    // Little-endian length word, e.g. bytes 0x1A 0x00 give 26, so the message must be exactly 26
    // bytes long.
    const auto declaredLength = static_cast<quint8>(message[0]) | static_cast<quint8>(message[1]) << 8;
    if (declaredLength != message.size() || !load())
        return false;
    QByteArray buffer = message;
    // For a 26-byte message this appends 2150 zero bytes, giving 2176, so the library never reads
    // past the buffer.
    buffer.append(SendBufferSize - message.size(), '\0');
    return m_functions.putMessage(applId, reinterpret_cast<unsigned char *>(buffer.data())) == CapiNoError;
}

std::optional<QByteArray> LibCapi20::getMessage(quint16 applId)
{
    if (!load())
        return std::nullopt;
    // capi20_get_message waits on the line when nothing is queued; asking first
    // with a zero timeout keeps the poll from ever blocking.
    timeval noWait{0, 0};
    if (m_functions.waitForMessage(applId, &noWait) != CapiNoError)
        return std::nullopt;
    unsigned char *message = nullptr;
    if (m_functions.getMessage(applId, &message) != CapiNoError || message == nullptr)
        return std::nullopt;
    // The length comes from the fetched message's own first two bytes; a value outside the
    // header-to-MaxMessageLength range is refused rather than copied.
    const qsizetype length = message[0] | message[1] << 8;
    if (length < HeaderLength || length > MaxMessageLength)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(message), length);
}

bool LibCapi20::release(quint16 applId)
{
    // Short-circuits, so capi20_release is never called through a null pointer.
    return load() && m_functions.release(applId) == CapiNoError;
}
