// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// A TCP connection that only listens and hands over what it hears one text
// line at a time: how the program hears a network call source. A line longer
// than a source may send is dropped whole. Nothing waits on it; every answer
// comes as a signal.
class TextLineConnection : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts connecting, ending any earlier connection without a signal.
    // Answered by connected() or failed().
    virtual void open(const QString &host, quint16 port) = 0;
    // Ends the connection, or the attempt; no signal follows.
    virtual void close() = 0;

signals:
    void connected();
    // One line without its CR LF, in the order they came.
    void lineArrived(const QByteArray &line);
    // The attempt failed or the connection is gone; open() may be called again.
    void failed(const QString &why);
};
