// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted_capi_line.h"

namespace {

// Low byte first: 0x1234 becomes the bytes 34 12.
void appendU16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF)).append(char(value >> 8));
}

void appendU32(QByteArray &bytes, quint32 value)
{
    // The low half goes first, so a 32-bit value is four bytes, least significant first.
    appendU16(bytes, quint16(value & 0xFFFF));
    appendU16(bytes, quint16(value >> 16));
}

// An 8-byte header comes before the parameters: the total length, a zero application id, the
// command, the byte 0x82 and the message number. A disconnectInd with 6 parameter bytes therefore
// has length 14.
QByteArray indication(quint8 command, quint16 messageNumber, const QByteArray &parameters)
{
    QByteArray bytes;
    appendU16(bytes, quint16(8 + parameters.size()));
    appendU16(bytes, 0);
    bytes.append(char(command)).append(char(0x82));
    appendU16(bytes, messageNumber);
    return bytes + parameters;
}

} // namespace

// Logs the arguments in their order. With registerOnOpen set, registered is emitted within open()
// itself, before it returns.
void ScriptedCapiLine::open(quint16 maxLogicalConnection, quint16 maxBDataBlocks, quint16 maxBDataLen)
{
    ++opens;
    log << QStringLiteral("open %1 %2 %3").arg(maxLogicalConnection).arg(maxBDataBlocks).arg(maxBDataLen);
    if (registerOnOpen)
        emit registered(*registerOnOpen);
}

// The log keeps the hex form for order checks, and puts keeps the raw bytes.
void ScriptedCapiLine::put(const QByteArray &message)
{
    log << putEntry(message);
    puts << message;
}

// Every call is counted and logged; releaseResult is the answer.
bool ScriptedCapiLine::release()
{
    ++releases;
    log << QStringLiteral("release");
    return releaseResult;
}

void ScriptedCapiLine::abandon()
{
    log << QStringLiteral("abandon");
}

void ScriptedCapiLine::answerRegistration(quint16 applId)
{
    emit registered(applId);
}

void ScriptedCapiLine::deliver(const QByteArray &message)
{
    emit messageArrived(message);
}

void ScriptedCapiLine::fail(Failure failure, quint16 info, const QString &detail)
{
    emit failed(failure, info, detail);
}

QString ScriptedCapiLine::putEntry(const QByteArray &message)
{
    return QStringLiteral("put ") + QString::fromLatin1(message.toHex(' '));
}

// The parameters are the 4-byte PLCI, a 2-byte 16, then the called number with a length byte of
// its size plus one and a 0x81 byte. For "4711" that gives 05 81 followed by the four digits.
QByteArray ScriptedCapiLine::connectInd(quint16 messageNumber, quint32 plci, const QByteArray &calledmsn,
                                        const QByteArray &callerDigits, quint8 octet3, quint8 octet3a)
{
    QByteArray parameters;
    appendU32(parameters, plci);
    appendU16(parameters, 16);
    parameters.append(char(calledmsn.size() + 1)).append(char(0x81)).append(calledmsn);
    // The caller number's length byte counts octet3 and octet3a as well, so 10 digits give a
    // length of 12.
    parameters.append(char(callerDigits.size() + 2)).append(char(octet3)).append(char(octet3a)).append(callerDigits);
    // Six zero bytes close the parameters.
    parameters.append(QByteArray(6, '\0'));
    return indication(0x02, messageNumber, parameters);
}

// The parameters are the PLCI in 4 bytes and the reason in 2, both low byte first, under command
// 0x04.
QByteArray ScriptedCapiLine::disconnectInd(quint16 messageNumber, quint32 plci, quint16 reason)
{
    QByteArray parameters;
    appendU32(parameters, plci);
    appendU16(parameters, reason);
    return indication(0x04, messageNumber, parameters);
}
