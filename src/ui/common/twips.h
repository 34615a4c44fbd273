// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <climits>

// Window layouts are given in twips; at the usual 96 dots per inch a pixel is
// fifteen twips.
namespace Twips {
constexpr int toPixels(int twips)
{
    // Rounded to the nearest pixel; at the very top the rounding would overflow.
    return twips > INT_MAX - 7 ? INT_MAX / 15 : (twips + 7) / 15;
}
constexpr QRect rect(int x, int y, int width, int height)
{
    return QRect(toPixels(x), toPixels(y), toPixels(width), toPixels(height));
}
constexpr QSize size(int width, int height)
{
    return QSize(toPixels(width), toPixels(height));
}
} // namespace Twips
