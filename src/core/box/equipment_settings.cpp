// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/equipment_settings.h"

using namespace Qt::StringLiterals;

// Capi needs no port, so it breaks out of the switch and gives 0.
quint16 EquipmentSettings::defaultPort(CallSource source)
{
    switch (source) {
    case CallSource::Fritzbox:
        return 1012;
    case CallSource::Ncid:
        return 3333;
    case CallSource::Capi:
        break;
    }
    return 0;
}

std::optional<SourceAddress> SourceAddress::parse(const QString &address, EquipmentSettings::CallSource source)
{
    const QString text = address.trimmed();
    // A blank or control character left after trimming rejects the address: "box 1" gives nothing.
    for (QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return std::nullopt;
    }
    QString host = text;
    QString port;
    if (text.startsWith(u'[')) {
        // [IPv6 address] or [IPv6 address]:port
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        // For "[::1]:4530", close is 4, host is "::1" and rest is ":4530".
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return std::nullopt;
            port = rest.mid(1);
        }
    } else if (text.count(u':') == 1) {
        const qsizetype colon = text.indexOf(u':');
        host = text.left(colon);
        port = text.mid(colon + 1);
    }
    if (host.isEmpty())
        return std::nullopt;
    // The kind's default port applies unless a port was written.
    SourceAddress result{.host = host, .port = EquipmentSettings::defaultPort(source)};
    if (!port.isNull()) {
        bool ok = false;
        const uint number = port.toUInt(&ok);
        // A port like "0", "70000" or "abc" rejects the whole address.
        if (!ok || number < 1 || number > 65535)
            return std::nullopt;
        result.port = quint16(number);
    }
    return result;
}
