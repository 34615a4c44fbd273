// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted_text_line_connection.h"

void ScriptedTextLineConnection::open(const QString &host, quint16 port)
{
    log << QStringLiteral("open %1 %2").arg(host).arg(port);
    // Emitted from within open(), so directly connected slots run before open() returns.
    if (connectOnOpen)
        emit connected();
}

void ScriptedTextLineConnection::close()
{
    log << QStringLiteral("close");
}

void ScriptedTextLineConnection::drop()
{
    // Only failed is emitted; nothing is written to the log.
    emit failed(QStringLiteral("Verbindung beendet"));
}
