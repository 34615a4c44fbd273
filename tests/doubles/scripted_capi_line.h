// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/capi_line.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// A line in memory. Every call is written to one log ("open 2 7 2048",
// "put <hex>", "release", "abandon"), so that a test sees the order of events;
// the test plays the line's side through deliver(), answerRegistration() and
// fail(). With registerOnOpen set, open() answers at once with that id.
class ScriptedCapiLine final : public CapiLine
{
    Q_OBJECT
public:
    using CapiLine::CapiLine;

    void open(quint16 maxLogicalConnection, quint16 maxBDataBlocks, quint16 maxBDataLen) override;
    void put(const QByteArray &message) override;
    bool release() override;
    void abandon() override;

    void answerRegistration(quint16 applId);
    void deliver(const QByteArray &message);
    void fail(Failure failure, quint16 info = 0, const QString &detail = {});

    // CONNECT_IND for a national caller with presentation allowed unless told otherwise.
    static QByteArray connectInd(quint16 messageNumber, quint32 plci, const QByteArray &calledmsn,
                                 const QByteArray &callerDigits, quint8 octet3 = 0x21, quint8 octet3a = 0x80);
    static QByteArray disconnectInd(quint16 messageNumber, quint32 plci, quint16 reason);
    static QString putEntry(const QByteArray &message);

    std::optional<quint16> registerOnOpen = 3;
    bool releaseResult = true;
    int opens = 0;
    int releases = 0;
    QStringList log;
    QList<QByteArray> puts;
};
