#include "scripted_text_line_connection.h"

void ScriptedTextLineConnection::open(const QString &host, quint16 port)
{
    log << QStringLiteral("open %1 %2").arg(host).arg(port);
    m_open = true;
    if (connectOnOpen)
        emit connected();
}

void ScriptedTextLineConnection::close()
{
    log << QStringLiteral("close");
    m_open = false;
}

void ScriptedTextLineConnection::drop()
{
    m_open = false;
    emit failed(QStringLiteral("Verbindung beendet"));
}
