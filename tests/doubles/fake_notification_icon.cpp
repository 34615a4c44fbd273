// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_notification_icon.h"

// Counts every call, refused ones too. The add fails while the icon is already in the tray or is
// unavailable.
bool FakeNotificationIcon::add()
{
    ++addCount;
    if (inTray || !available)
        return false;
    inTray = true;
    return true;
}

void FakeNotificationIcon::remove()
{
    ++removeCount;
    inTray = false;
}
