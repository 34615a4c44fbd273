// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/tcp_line_connection.h"

#include "adapters/tcp_line_reader.h"
#include "adapters/thread_hand_over.h"

using namespace Qt::StringLiterals;

// The reader is made without a parent because only a parentless object can be moved to another
// thread.
TcpLineConnection::TcpLineConnection(QObject *parent) : TextLineConnection(parent), m_reader(new TcpLineReader)
{
    m_thread.setObjectName(u"Anrufquelle"_s);
    m_reader->moveToThread(&m_thread);
    // Deleting on finished lets the reader go on its own thread as that thread stops, not on the
    // owner's.
    connect(&m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    // The reader announces each of its signals (see ThreadHandOver).
    connect(m_reader, &TcpLineReader::connected, this, [this](quint64 attempt) {
        // Pairs with the reader's handOver() before it emits, so the sanitizer sees its work as
        // ordered before this.
        ThreadHandOver::takeOver(m_reader);
        if (attempt == m_attempt)
            emit connected();
    });
    connect(m_reader, &TcpLineReader::linesArrived, this, [this](quint64 attempt, const QList<QByteArray> &lines) {
        ThreadHandOver::takeOver(m_reader);
        // Each line is checked on its own, since emitting one line can run a handler that calls
        // close() or open().
        for (const QByteArray &line : lines) {
            // A handler may have closed or reopened the connection meanwhile.
            if (attempt != m_attempt)
                return;
            emit lineArrived(line);
        }
    });
    connect(m_reader, &TcpLineReader::failed, this, [this](quint64 attempt, const QString &why) {
        ThreadHandOver::takeOver(m_reader);
        if (attempt == m_attempt)
            emit failed(why);
    });
    m_thread.start();
}

TcpLineConnection::~TcpLineConnection()
{
    // close() bumps the attempt count, so a signal the reader still has queued is dropped when it
    // arrives.
    close();
    // The reader ends on its own thread, after everything done with it here.
    ThreadHandOver::handOver(m_reader);
    m_thread.quit();
    // Blocks until the thread has ended, so the reader is gone before m_thread is destroyed.
    m_thread.wait();
}

void TcpLineConnection::open(const QString &host, quint16 port)
{
    // Both open() and close() bump the count, so any answer tagged with an earlier number is
    // ignored.
    const quint64 attempt = ++m_attempt;
    // Queued so that the reader's open() runs on the reader's thread, never on the caller's.
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader, attempt, host, port] { reader->open(attempt, host, port); },
        Qt::QueuedConnection);
}

void TcpLineConnection::close()
{
    ++m_attempt;
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader] { reader->close(); }, Qt::QueuedConnection);
}
