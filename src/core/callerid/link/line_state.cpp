// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/link/line_state.h"

using namespace Qt::StringLiterals;

QString LineState::text() const
{
    // A named network source gets texts that name it, and Off, NotInstalled and NoLine all read
    // there as not connected.
    if (!source.isEmpty()) {
        switch (kind) {
        case Kind::Off:
        case Kind::NotInstalled:
        case Kind::NoLine:
            return source + u" nicht verbunden"_s;
        case Kind::Connecting:
            return u"Verbindung zu "_s + source + u" wird aufgebaut …"_s;
        case Kind::Ready:
            return u"Verbunden mit "_s + source;
        case Kind::Waiting:
            // secondsLeft fills %1, so with 12 the text ends "in 12 s".
            return u"Keine Verbindung zu "_s + source + u" – neuer Versuch in %1 s"_s.arg(secondsLeft);
        // NoAddress breaks out to the general text below, which asks the user for an address
        // whatever the source is called.
        case Kind::NoAddress:
            break;
        }
    }
    switch (kind) {
    case Kind::Off:
        return u"Leitung nicht angemeldet"_s;
    case Kind::Connecting:
        return u"Verbindung zur Leitung wird aufgebaut …"_s;
    case Kind::Ready:
        return u"Leitung bereit"_s;
    case Kind::Waiting:
        return u"Keine Verbindung zur Leitung – neuer Versuch in %1 s"_s.arg(secondsLeft);
    case Kind::NotInstalled:
        return u"CAPI-Bibliothek nicht installiert (Paket libcapi20-3)"_s;
    case Kind::NoAddress:
        return u"Anrufquelle ohne gültige Adresse: bitte im Fenster der Anruferanzeige eintragen"_s;
    case Kind::NoLine:
        return u"Keine ISDN-Leitung eingerichtet: als Anrufquelle „Router-Anrufmonitor“ oder „Caller-ID-Server“ "
               u"wählen"_s;
    }
    // Reached only for a Kind value outside the enumerators handled above.
    return QString();
}
