/*
 * Stands in for a CAPI line: registration can be made to fail, putting and getting work only while
 * registered, every put message is kept in order even when refused, and getMessage hands out the
 * test's queued messages first in first out. The static helpers build incoming messages as byte
 * strings for that queue, with every multi-byte number written low byte first.
 */
#include "fake_capi.h"

namespace {

void appendU16(QByteArray &bytes, quint16 value)
{
    // Low byte first: 0x1234 is appended as 0x34, then 0x12.
    bytes.append(char(value & 0xFF)).append(char(value >> 8));
}

void appendU32(QByteArray &bytes, quint32 value)
{
    appendU16(bytes, quint16(value & 0xFFFF));
    appendU16(bytes, quint16(value >> 16));
}

QByteArray message(quint8 command, quint16 messageNumber, const QByteArray &parameters)
{
    QByteArray bytes;
    // The length counts the whole message: the header is 2 + 2 + 1 + 1 + 2 = 8 bytes, so four
    // bytes of parameters give a length of 12.
    appendU16(bytes, quint16(8 + parameters.size()));
    appendU16(bytes, 0);
    bytes.append(char(command)).append(char(0x82));
    appendU16(bytes, messageNumber);
    return bytes + parameters;
}

} // namespace

std::optional<quint16> FakeCapi::registerApplication(quint32, quint32, quint32)
{
    if (!registrationWorks)
        return std::nullopt;
    registered = true;
    return applId;
}

bool FakeCapi::putMessage(quint16, const QByteArray &message)
{
    put.append(message);
    // The message is recorded even when the call fails because nothing is registered.
    return registered;
}

std::optional<QByteArray> FakeCapi::getMessage(quint16)
{
    if (!registered || queue.isEmpty())
        return std::nullopt;
    return queue.dequeue();
}

bool FakeCapi::release(quint16)
{
    ++releases;
    // Every call is counted, but only the first release after a registration reports success.
    const bool was = registered;
    registered = false;
    return was;
}

QByteArray FakeCapi::connectInd(quint16 messageNumber, quint32 plci, const QByteArray &calledmsn,
                                const QByteArray &callerDigits, quint8 octet3, quint8 octet3a)
{
    QByteArray parameters;
    appendU32(parameters, plci);
    appendU16(parameters, 16);
    // Each number is preceded by a length byte that also counts the octets set before its digits:
    // one for the called MSN, two for the caller, so an MSN "123" gives length 4.
    parameters.append(char(calledmsn.size() + 1)).append(char(0x81)).append(calledmsn);
    parameters.append(char(callerDigits.size() + 2)).append(char(octet3)).append(char(octet3a)).append(callerDigits);
    // The parameters end with six zero bytes.
    parameters.append(QByteArray(6, '\0'));
    return message(0x02, messageNumber, parameters);
}

QByteArray FakeCapi::disconnectInd(quint16 messageNumber, quint32 plci, quint16 reason)
{
    QByteArray parameters;
    appendU32(parameters, plci);
    appendU16(parameters, reason);
    return message(0x04, messageNumber, parameters);
}
