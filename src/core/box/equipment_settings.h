// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// Which equipment the program talks to: where calls come from, and which web
// interface each box speaks. Kept in fernpult.ini beside the older files,
// whose formats stay as they are; without that file, or without a key, the
// program behaves as it always has (CAPI line, Enigma1 boxes).
struct EquipmentSettings
{
    enum class CallSource { Capi, Fritzbox, Ncid };
    enum class BoxType { Enigma1, Enigma2 };
    // How the PC shows a call when its popup is on: the program's own popup
    // window, the desktop's notification, or both.
    enum class PcNotice { Window, Notification, Both };

    CallSource callSource = CallSource::Capi;
    QString address; // "host" or "host:port" as the user wrote it; empty when none
    BoxType box1 = BoxType::Enigma1;
    BoxType box2 = BoxType::Enigma1;
    PcNotice pcNotice = PcNotice::Window;

    static quint16 defaultPort(CallSource source);

    friend bool operator==(const EquipmentSettings &, const EquipmentSettings &) = default;
};

// Where a network call source is: the host and the port, the kind's default
// port when the address names none. Nothing for an address that names no
// host, a port outside 1 to 65535, or blanks and control characters.
struct SourceAddress
{
    QString host;
    quint16 port = 0;

    static std::optional<SourceAddress> parse(const QString &address, EquipmentSettings::CallSource source);
};
