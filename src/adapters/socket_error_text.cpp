// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/socket_error_text.h"

#include <QAbstractSocket>

using namespace Qt::StringLiterals;

QString socketErrorText(const QAbstractSocket &socket)
{
    // Only five errors get their own text; every other error returns the system's errorString()
    // unchanged.
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return u"Verbindung abgelehnt"_s;
    case QAbstractSocket::RemoteHostClosedError:
        return u"Gegenstelle hat die Verbindung geschlossen"_s;
    case QAbstractSocket::HostNotFoundError:
        return u"Adresse nicht gefunden"_s;
    case QAbstractSocket::SocketTimeoutError:
        return u"Zeitüberschreitung"_s;
    case QAbstractSocket::NetworkError:
        // NetworkError keeps the system's words in parentheses, because it covers many different
        // causes.
        return u"Netzwerkfehler ("_s + socket.errorString() + u')';
    default:
        return socket.errorString();
    }
}
