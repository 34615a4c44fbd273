// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A loopback box that is slow with one page for exactly as long as the test
// wants: requests for the held target wait unanswered until release(), every
// other request is answered at once with a small page, and the connection is
// closed after each answer. With answering off it answers nothing, as a box
// that hangs. The request targets are recorded in the order they came.
class HeldPageHttpServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeldPageHttpServer)

public:
    explicit HeldPageHttpServer(QObject *parent = nullptr);
    ~HeldPageHttpServer() override;

    [[nodiscard]] bool listen(); // 127.0.0.1, a free port
    QString boxAddress() const;  // "127.0.0.1:<port>"

    void holdPage(const QByteArray &target) { m_heldTarget = target; }
    void setAnswering(bool answering) { m_answering = answering; }

    // Answers the held requests whose connections are still open; how many.
    int release();
    // Held requests not answered yet, their connections open or not.
    int heldRequests() const { return int(m_held.size()); }

    QList<QByteArray> targets() const { return m_targets; }
    // Spins the event loop until at least count requests have arrived.
    [[nodiscard]] bool waitForRequests(int count, int timeoutMs = 15000);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    static void answer(QTcpSocket *socket, const QByteArray &target);

    QTcpServer *m_server;
    QByteArray m_heldTarget;
    bool m_answering = true;
    QList<QByteArray> m_targets;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_held;
};
