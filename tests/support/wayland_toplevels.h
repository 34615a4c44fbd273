// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A top-level window as the compositor's protocol log tells it: the title its
// program gave it, whether a buffer was ever put on it (it was on the screen)
// and whether the program asked to minimise it.
struct WaylandToplevel
{
    QString title;
    bool shown = false;
    bool minimised = false;
};

// Every top-level window of every client, in the order they were made, read
// from weston's "proto" log.
QList<WaylandToplevel> waylandToplevels(const QByteArray &log);

// The titles of the windows that were on the screen, each once.
QStringList shownWaylandTitles(const QByteArray &log);
