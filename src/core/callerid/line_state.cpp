/*
 * Turns a line state into the German status text that is shown for the line; a waiting line names
 * the seconds left until the next try.
 */
#include "core/callerid/line_state.h"

using namespace Qt::StringLiterals;

QString LineState::text() const
{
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
    }
    // A kind not listed above gets an empty text.
    return QString();
}
