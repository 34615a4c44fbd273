// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

// The title bars the program's windows use.
namespace WindowFlags {

// A title bar with the close box only: no minimise or maximise button.
inline Qt::WindowFlags closeOnly(Qt::WindowType type)
{
    return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

// The same for a window of fixed size.
inline Qt::WindowFlags fixedCloseOnly(Qt::WindowType type)
{
    return closeOnly(type) | Qt::MSWindowsFixedSizeDialogHint;
}

// The main window: minimise and close, no maximise button.
inline Qt::WindowFlags mainWindow()
{
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
           Qt::WindowCloseButtonHint;
}

} // namespace WindowFlags
