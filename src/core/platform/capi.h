#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The CAPI 2.0 interface to the ISDN line: one registered application, whole
// messages in and out. Every call returns at once.
class Capi
{
public:
    virtual ~Capi() = default;

    // The application id, or nothing when the registration failed.
    virtual std::optional<quint16> registerApplication(quint32 maxLogicalConnection, quint32 maxBDataBlocks,
                                                       quint32 maxBDataLen) = 0;
    // message is one complete CAPI message; its length field must match its size.
    virtual bool putMessage(quint16 applId, const QByteArray &message) = 0;
    // A copy of the next message of the application's queue, or nothing when none
    // is waiting or on any error.
    virtual std::optional<QByteArray> getMessage(quint16 applId) = 0;
    virtual bool release(quint16 applId) = 0;
};
