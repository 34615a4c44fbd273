// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/program/version.h"

#include <QString>

// Everything the program says about its maker and the web links it offers,
// in one place.
namespace MakerInfo {

inline QString webSite()
{
    return QStringLiteral("http://www.fernpult.de");
}
inline QString contactAddress()
{
    return QStringLiteral("kontakt@fernpult.de");
}
inline QString notice()
{
    return QStringLiteral("Fernpult von Fernpult-Team, www.fernpult.de");
}
inline QString updatePage()
{
    // The update page asks for four parts, the last always 0.
    return QStringLiteral("http://www.fernpult.de/update.php?version=") + Version::text() + QStringLiteral(".0");
}

inline QString fanSite()
{
    return QStringLiteral("http://www.i-have-a-dreambox.com");
}
inline QString makerBoardGerman()
{
    return QStringLiteral("http://www.dream-multimedia-tv.de/board/index.php");
}
inline QString makerBoardInternational()
{
    return QStringLiteral("http://www.dream-multimedia-tv.com/board/index.php");
}
inline QString satelliteSite()
{
    return QStringLiteral("http://www.satindex.de");
}

inline QString title()
{
    return QStringLiteral("Fernpult");
}

} // namespace MakerInfo
