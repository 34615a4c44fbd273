// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/capi/capi_info.h"

using namespace Qt::StringLiterals;

namespace {

// Unknown values give an empty string, which text() uses to show the value alone. Several values
// in the 0x10xx and 0x11xx ranges share a text.
QString meaning(quint16 info)
{
    switch (info) {
    case 0x1001:
        return u"zu viele Anwendungen"_s;
    case 0x1002:
        return u"logische Blockgröße zu klein"_s;
    case 0x1003:
        return u"Puffer größer als 64 KB"_s;
    case 0x1004:
        return u"Nachrichtenpuffer zu klein"_s;
    case 0x1005:
        return u"so viele logische Verbindungen werden nicht unterstützt"_s;
    case 0x1007:
        return u"CAPI ist beschäftigt"_s;
    case 0x1008:
    case 0x1108:
        return u"Betriebssystem-Fehler (Verbindung oder Speicher)"_s;
    case 0x1009:
    case 0x1109:
        return u"CAPI nicht installiert"_s;
    case 0x100A:
    case 0x110A:
        return u"der Controller unterstützt keine externen Geräte"_s;
    case 0x100B:
    case 0x110B:
        return u"der Controller unterstützt nur externe Geräte"_s;
    case 0x1101:
        return u"ungültige Anwendungsnummer"_s;
    case 0x1102:
        return u"ungültige Nachricht"_s;
    case 0x1103:
        return u"Warteschlange voll"_s;
    case 0x1105:
        return u"Warteschlange übergelaufen"_s;
    case 0x1107:
        return u"CAPI ist beschäftigt"_s;
    default:
        return {};
    }
}

} // namespace

QString CapiInfo::text(quint16 info)
{
    // Upper-case hex padded to four digits: 0xA gives "0x000A".
    const QString value = u"0x"_s + QString::number(info, 16).toUpper().rightJustified(4, u'0');
    const QString known = meaning(info);
    // For example, 0x1009 gives "0x1009: CAPI nicht installiert", and an unknown 0x2001 gives
    // "0x2001" alone.
    return known.isEmpty() ? value : value + u": "_s + known;
}
