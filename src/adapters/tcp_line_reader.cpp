// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/tcp_line_reader.h"

#include "adapters/socket_error_text.h"
#include "adapters/thread_hand_over.h"

#include "core/callerid/sources/call_source_session.h"
#include "system/tcp_keep_alive.h"

#include <QTcpSocket>

#include <utility>

using namespace Qt::StringLiterals;

// Lines longer than CallSourceSession::MaxLineLength are the splitter's to limit.
TcpLineReader::TcpLineReader(QObject *parent) : QObject(parent), m_splitter(CallSourceSession::MaxLineLength)
{}

TcpLineReader::~TcpLineReader()
{
    ThreadHandOver::takeOver(this);
    close();
}

void TcpLineReader::open(quint64 attempt, const QString &host, quint16 port)
{
    // Only one socket at a time: a new open() first drops the old one, and the splitter reset
    // discards a partial line it left.
    close();
    m_attempt = attempt;
    m_splitter.reset();
    // Parented to the reader, so the socket lives on the reader's thread and goes with it.
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        TcpKeepAlive::enable(int(m_socket->socketDescriptor()));
        ThreadHandOver::handOver(this);
        emit connected(m_attempt);
        // Lines may have come with the connection itself.
        onReadyRead();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpLineReader::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { fail(socketErrorText(*m_socket)); });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { fail(u"Verbindung beendet"_s); });
    m_socket->connectToHost(host, port, QIODevice::ReadOnly);
}

void TcpLineReader::close()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    // Disconnecting first keeps the abort's own error or disconnected signal from reaching fail().
    socket->disconnect(this);
    socket->abort();
    // deleteLater, not delete, because close() can run from inside one of this socket's own
    // signals, through fail().
    socket->deleteLater();
}

void TcpLineReader::onReadyRead()
{
    if (!m_socket)
        return;
    // readAll() drains the socket; the splitter keeps an unfinished last piece until the next
    // feed.
    const QList<QByteArray> lines = m_splitter.feed(m_socket->readAll());
    if (!lines.isEmpty()) {
        ThreadHandOver::handOver(this);
        emit linesArrived(m_attempt, lines);
    }
}

void TcpLineReader::fail(const QString &why)
{
    // After close() m_socket is null, so only the first of an error and a disconnect is reported.
    if (!m_socket)
        return;
    // What came just before the end still counts.
    onReadyRead();
    close();
    ThreadHandOver::handOver(this);
    emit failed(m_attempt, why);
}
