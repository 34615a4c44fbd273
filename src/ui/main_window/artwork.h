// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn in code so that nothing but the executable
// and the data files needs to be shipped.
namespace Artwork {

QIcon programIcon();
// The four banner links of the main window, index 1 to 4.
QPixmap banner(int index);

enum class Connection { Http, Ftp, Telnet };
QIcon connectionIcon(Connection connection);

} // namespace Artwork
