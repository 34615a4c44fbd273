#pragma once

#include "core/platform/capi.h"

#include <QByteArray>
#include <QList>
#include <QQueue>

// A CAPI line in memory: messages queued by the test, every message the
// program puts recorded.
class FakeCapi final : public Capi
{
public:
    std::optional<quint16> registerApplication(quint32, quint32, quint32) override;
    bool putMessage(quint16 applId, const QByteArray &message) override;
    std::optional<QByteArray> getMessage(quint16 applId) override;
    bool release(quint16 applId) override;

    // CONNECT_IND for a national caller with presentation allowed unless told otherwise.
    static QByteArray connectInd(quint16 messageNumber, quint32 plci, const QByteArray &calledmsn,
                                 const QByteArray &callerDigits, quint8 octet3 = 0x21, quint8 octet3a = 0x80);
    static QByteArray disconnectInd(quint16 messageNumber, quint32 plci, quint16 reason);

    quint16 applId = 3;
    bool registrationWorks = true;
    bool registered = false;
    int releases = 0;
    QQueue<QByteArray> queue;
    QList<QByteArray> put;
};
