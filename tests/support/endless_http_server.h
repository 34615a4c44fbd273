// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QTcpServer;
class QTcpSocket;

// A loopback box that never finishes its answer: once a request has arrived
// it either trickles the status line one byte at a time, never reaching its
// end, or sends a whole status line followed by a chunked body without end.
class EndlessHttpServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EndlessHttpServer)

public:
    enum class Answer { Trickle, EndlessBody };

    explicit EndlessHttpServer(Answer answer, QObject *parent = nullptr);
    ~EndlessHttpServer() override;

    bool listen(); // 127.0.0.1, a free port
    QString boxAddress() const;

    int connectionsSeen() const { return m_connectionsSeen; }
    int connectionsOpen() const { return m_connectionsOpen; }
    qint64 bytesSent() const { return m_bytesSent; }

private:
    void onNewConnection();
    void startAnswer(QTcpSocket *socket);

    Answer m_answer;
    QTcpServer *m_server;
    int m_connectionsSeen = 0;
    int m_connectionsOpen = 0;
    qint64 m_bytesSent = 0;
};
