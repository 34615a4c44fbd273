// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/sources/text_line_splitter.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpSocket;

// The socket side of a TCP line connection; lives on the connection's own
// thread. Every signal carries the number of the open() it belongs to, so
// that the owner can tell a late answer to an earlier connection.
class TcpLineReader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TcpLineReader)

public:
    explicit TcpLineReader(QObject *parent = nullptr);
    ~TcpLineReader() override;

    void open(quint64 attempt, const QString &host, quint16 port);
    void close();

signals:
    void connected(quint64 attempt);
    void linesArrived(quint64 attempt, const QList<QByteArray> &lines);
    void failed(quint64 attempt, const QString &why);

private:
    void onReadyRead();
    void fail(const QString &why);

    QTcpSocket *m_socket = nullptr;
    quint64 m_attempt = 0;
    TextLineSplitter m_splitter;
};
