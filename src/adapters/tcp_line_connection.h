// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/text_line_connection.h"

#include <QThread>

class TcpLineReader;

// A network call source's connection, read on a thread of its own so that a
// slow name lookup, a busy source or a flood of lines never holds up the
// windows. Lines cross to the owner's thread as whole lines.
class TcpLineConnection final : public TextLineConnection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TcpLineConnection)

public:
    explicit TcpLineConnection(QObject *parent = nullptr);
    ~TcpLineConnection() override;

    void open(const QString &host, quint16 port) override;
    void close() override;

private:
    QThread m_thread;
    TcpLineReader *m_reader = nullptr;
    // Counts open() and close(): an answer for an earlier count is late and dropped.
    quint64 m_attempt = 0;
};
