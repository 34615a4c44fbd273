// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// The places of the windows were measured for a narrow dialog font. With
// the fonts of another desktop a caption may need more room than its place
// gives: the control then grows to fit its caption, the controls to its right
// move along, and the frame or window around them grows with them. Where the
// caption fits, the place stays as designed.
namespace TextRoom {

// For a window whose controls have fixed places (not for layouts, which size
// themselves); called once the window is built.
void makeRoom(QWidget *window);

} // namespace TextRoom
