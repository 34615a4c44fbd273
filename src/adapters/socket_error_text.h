// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QAbstractSocket;

// Why a connection failed, in German for the errors a user meets with a box
// or a router (refused, not found, closed, timed out), else the system's own
// words.
QString socketErrorText(const QAbstractSocket &socket);
