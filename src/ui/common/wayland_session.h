// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGuiApplication>

// Under Wayland the compositor alone places windows and brings minimised ones
// back: a program can neither learn where its window is nor move it, and may
// ask the compositor to minimise a window but never to restore it (only the
// desktop's own task bar or overview can).
inline bool isWaylandSession()
{
    return QGuiApplication::platformName().startsWith(u"wayland");
}
