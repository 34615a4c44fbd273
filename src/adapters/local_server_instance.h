// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/single_instance.h"

#include <QLocalServer>
#include <QLockFile>

class QLocalSocket;

// One running copy per program directory and user: the copy holds a lock
// file and listens on a local socket, both in the user's runtime folder; a
// later start that finds the lock taken says "show" on the socket.
class LocalServerInstance final : public SingleInstance
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalServerInstance)

public:
    // patienceMs: how long a later start waits for the running copy (which
    // may still be starting) to answer.
    explicit LocalServerInstance(const QString &programDirectory, int patienceMs = 10000);

    Claim claim() override;
    void lookOnly() override;
    bool anotherInstanceRunning() const override { return m_another; }

    QString socketPath() const { return m_socketPath; }
    QString lockPath() const { return m_lock.fileName(); }

private:
    bool askToShow(int waitMs) const;
    void listen();
    void onNewConnection();
    void answer(QLocalSocket *socket);

    QLockFile m_lock;
    QString m_socketPath;
    QLocalServer m_server;
    int m_patienceMs;
    bool m_another = false;
};
