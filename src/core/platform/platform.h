// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class BrowserPane;
class Clock;
class DesktopNotifications;
class InstanceTest;
class MessageBoxes;
class NotificationIcon;
class ProgramExit;
class ProgramStarter;
class Registry;

// The platform services a window may use, wired in main() or by a test.
struct Platform
{
    MessageBoxes &messageBoxes;
    ProgramStarter &programStarter;
    NotificationIcon &notificationIcon;
    Clock &clock;
    InstanceTest &instanceTest;
    Registry &registry;
    ProgramExit &programExit;
    DesktopNotifications &notifications;
};
