// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/platform.h"
#include "fake_desktop_notifications.h"
#include "fake_instance_test.h"
#include "fake_notification_icon.h"
#include "fake_registry.h"
#include "recording_program_exit.h"
#include "recording_program_starter.h"
#include "scripted_message_boxes.h"
#include "settable_clock.h"

// All platform doubles together, with a Platform that refers to them.
struct TestPlatform
{
    // The Platform that platform() returns refers to these members, so it must not be used once
    // this TestPlatform is gone, copied or moved.
    ScriptedMessageBoxes messageBoxes;
    RecordingProgramStarter programStarter;
    FakeNotificationIcon notificationIcon;
    SettableClock clock;
    FakeInstanceTest instanceTest;
    FakeRegistry registry;
    RecordingProgramExit programExit;
    FakeDesktopNotifications notifications;

    Platform platform()
    {
        // The braces list the doubles in the order Platform takes them, so a new double has to be
        // added here at its matching place.
        return {messageBoxes, programStarter, notificationIcon, clock,
                instanceTest, registry,       programExit,      notifications};
    }
};
