// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>

// The ISDN line through CAPI 2.0, asynchronous: one registration at a time,
// whole messages in and out. No call waits on the line except release(),
// which waits a bounded time, for the program's end.
class CapiLine : public QObject
{
    Q_OBJECT
public:
    enum class Failure {
        NotInstalled, // no CAPI library on this machine
        Refused,      // the registration was answered with an error
        Lost,         // the registration or the way to it broke; it is gone
        NoLine,       // the library finds no CAPI device and no line over the network
    };
    Q_ENUM(Failure)

    using QObject::QObject;

    // Starts one registration. Answered later by registered() or failed().
    virtual void open(quint16 maxLogicalConnection, quint16 maxBDataBlocks, quint16 maxBDataLen) = 0;
    // Hands one complete CAPI message to the line; dropped when there is no registration.
    virtual void put(const QByteArray &message) = 0;
    // Ends the registration and waits at most ReleaseWaitMs for the line to
    // confirm; false when it did not, or when there was nothing to end.
    virtual bool release() = 0;
    // Gives up a registration at once without waiting for anything (one that
    // does not answer, say). No signal follows.
    virtual void abandon() = 0;

    static constexpr int ReleaseWaitMs = 2000;

signals:
    void registered(quint16 applId);
    // One whole CAPI message from the line, in the order they came.
    void messageArrived(const QByteArray &message);
    // The registration failed or is gone; open() may be called again. info
    // is the line's CAPI info code (0 when it gave none); detail says in
    // German what happened to the way to the line, when the line itself
    // could not say it (the helper that carries it ended, say).
    void failed(CapiLine::Failure failure, quint16 info, const QString &detail);
};
