// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/line_helper/capi_library.h"

#include <sys/time.h>

namespace {

// The shortest message accepted in either direction. The first two bytes of every message hold its
// total length, low byte first.
constexpr qsizetype HeaderLength = 8;

template <typename Function> Function resolve(QLibrary &library, const char *name)
{
    // QLibrary::resolve gives a null pointer for a missing symbol, so a missing entry point shows
    // up as a null member of EntryPoints.
    return reinterpret_cast<Function>(library.resolve(name));
}

// fileNo is optional: without it the helper asks the library in short turns.
bool complete(const CapiLibrary::EntryPoints &functions)
{
    // Both constructors and load() use this to set m_loaded. If any one of these five is null,
    // every call answers as if the library were absent.
    return functions.registerApplication && functions.release && functions.putMessage && functions.getMessage &&
           functions.waitForMessage;
}

} // namespace

CapiLibrary::CapiLibrary(const QString &libraryName, int libraryVersion)
{
    // This only records the name. QLibrary then looks for libcapi20.so.3, and nothing is loaded
    // until the first call goes through load().
    m_library.setFileNameAndVersion(libraryName, libraryVersion);
}

// m_loadTried starts true, so load() never touches m_library and only reports what complete()
// decided here.
CapiLibrary::CapiLibrary(const EntryPoints &entryPoints) : m_loadTried(true), m_functions(entryPoints)
{
    m_loaded = complete(m_functions);
}

bool CapiLibrary::load()
{
    // Loading is tried once. After a failure every later call returns the cached false without
    // trying again.
    if (!m_loadTried) {
        m_loadTried = true;
        if (m_library.load()) {
            m_functions.registerApplication = resolve<RegisterFunction>(m_library, "capi20_register");
            m_functions.release = resolve<ReleaseFunction>(m_library, "capi20_release");
            m_functions.putMessage = resolve<PutMessageFunction>(m_library, "capi20_put_message");
            m_functions.getMessage = resolve<GetMessageFunction>(m_library, "capi20_get_message");
            m_functions.waitForMessage = resolve<WaitForMessageFunction>(m_library, "capi20_waitformessage");
            m_functions.fileNo = resolve<FileNoFunction>(m_library, "capi20_fileno");
            m_loaded = complete(m_functions);
        }
    }
    return m_loaded;
}

unsigned CapiLibrary::registerApplication(quint16 maxLogicalConnection, quint16 maxBDataBlocks, quint16 maxBDataLen,
                                          quint16 &applId)
{
    if (!load())
        return RegisterNotInstalled;
    unsigned id = 0;
    const unsigned info = m_functions.registerApplication(maxLogicalConnection, maxBDataBlocks, maxBDataLen, &id);
    if (info != NoError)
        return info;
    // The library hands back an unsigned id, but the id must fit a quint16 and be nonzero.
    // Otherwise the call fails with ResourceError and applId is left unchanged.
    if (id == 0 || id > 0xFFFF)
        return ResourceError;
    applId = quint16(id);
    return NoError;
}

unsigned CapiLibrary::putMessage(quint16 applId, const QByteArray &message)
{
    // These checks run before load(), so a malformed message is refused even when the library is
    // absent.
    if (message.size() < HeaderLength || message.size() > MaxMessageLength)
        return IllegalMessage;
    // For example, a 10-byte message must start with the bytes 0x0A 0x00.
    const auto declaredLength = static_cast<quint8>(message[0]) | static_cast<quint8>(message[1]) << 8;
    if (declaredLength != message.size())
        return IllegalMessage;
    if (!load())
        return NotInstalled;
    QByteArray buffer = message;
    // A 10-byte message gets 2166 zero bytes appended, filling the 2176-byte buffer.
    buffer.append(SendBufferSize - message.size(), '\0');
    return m_functions.putMessage(applId, reinterpret_cast<unsigned char *>(buffer.data()));
}

unsigned CapiLibrary::waitForMessage(quint16 applId, int timeoutMs)
{
    if (!load())
        return NotInstalled;
    // 1500 ms becomes {1 s, 500000 µs}. A timeout of 0 gives a zero timeval, so the library
    // answers at once.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return m_functions.waitForMessage(applId, &timeout);
}

unsigned CapiLibrary::getMessage(quint16 applId, QByteArray &message)
{
    if (!load())
        return NotInstalled;
    unsigned char *bytes = nullptr;
    const unsigned info = m_functions.getMessage(applId, &bytes);
    if (info != NoError)
        return info;
    // The library owns the buffer. Its bytes are copied below, so the returned message does not
    // depend on that buffer after this call.
    if (bytes == nullptr)
        return ResourceError;
    const qsizetype length = bytes[0] | bytes[1] << 8;
    // The length comes from the message's own header. The range check keeps the copy within the
    // library's receive buffer.
    if (length < HeaderLength || length > MaxMessageLength)
        return IllegalMessage;
    message = QByteArray(reinterpret_cast<const char *>(bytes), length);
    return NoError;
}

unsigned CapiLibrary::release(quint16 applId)
{
    if (!load())
        return NotInstalled;
    return m_functions.release(applId);
}

int CapiLibrary::fileNo(quint16 applId)
{
    // The library may lack capi20_fileno. In that case this returns -1, the same as a failed load.
    if (!load() || !m_functions.fileNo)
        return -1;
    return m_functions.fileNo(applId);
}
