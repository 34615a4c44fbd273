// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The box address as the configuration dialog takes it and config.ini keeps
// it: a host name, an IPv4 address or an IPv6 address in brackets, an
// optional ":port", and in front of it all the optional "user:password@" that
// old settings files carry. Every request to the box is joined from it, so
// nothing else may come with it: a path, a scheme or a blank would end up in
// every address the program builds.
struct BoxAddress
{
    // Empty when none was given; without the "@".
    QString userInfo;
    // IPv6 without its brackets.
    QString host;
    std::optional<quint16> port;

    // What the check found: the address, or in German what is wrong with it,
    // for the user to read.
    struct Checked;
    static Checked check(const QString &text);

    bool isIpv6() const { return host.contains(u':'); }
    // The host as an address writes it: IPv6 in brackets.
    QString hostInAddress() const;

    bool operator==(const BoxAddress &) const = default;
};

struct BoxAddress::Checked
{
    std::optional<BoxAddress> address;
    QString problem;
};
