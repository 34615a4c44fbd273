// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// What a CAPI info value that refuses a registration or a message means, in
// German, with the value itself ("0x1009: CAPI nicht installiert"), so that
// a user can name it in a question to the router's maker.
namespace CapiInfo {

QString text(quint16 info);

} // namespace CapiInfo
