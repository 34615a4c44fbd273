// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "adapters/application_exit.h"
#include "adapters/dbus_desktop_notifications.h"
#include "adapters/helper_capi_line.h"
#include "adapters/local_server_instance.h"
#include "adapters/network_browser.h"
#include "adapters/process_starter.h"
#include "adapters/qt_message_boxes.h"
#include "adapters/system_clock.h"
#include "adapters/system_info_registry.h"
#include "adapters/system_tray_icon.h"
#include "adapters/tcp_line_connection.h"
#include "adapters/web_engine_pane.h"
#include "core/box/equipment_settings_store.h"
#include "core/callerid/handling/caller_display.h"
#include "core/files/program_directory.h"
#include "core/platform/platform.h"
#include "ui/callerid/caller_display_front.h"
#include "ui/main_window/main_window.h"
#include "ui/reminders/reminders_window.h"

// The running program: the real platform services and the windows that live
// for the whole run, wired together. Members are built in this order and
// torn down in the reverse one.
class ProgramParts final
{
    Q_DISABLE_COPY_MOVE(ProgramParts)

public:
    // The program of the copy that claimed (or looked at, or left alone) its
    // program directory through instance.
    ProgramParts(const ProgramDirectory &programDirectory, LocalServerInstance &instance);

    MainWindow &mainWindow() { return m_mainWindow; }
    RemindersWindow &reminders() { return m_reminders; }
    NotificationIcon &notificationIcon() { return m_notificationIcon; }
    const InstanceTest &instanceTest() const { return m_instance; }

private:
    LocalServerInstance &m_instance;
    QtMessageBoxes m_messageBoxes;
    ProcessStarter m_programStarter;
    SystemTrayIcon m_notificationIcon;
    SystemClock m_clock;
    SystemInfoRegistry m_registry;
    ApplicationExit m_programExit;
    DBusDesktopNotifications m_notifications;
    Platform m_platform;

    WebEnginePane m_pane;
    HelperCapiLine m_line;
    TcpLineConnection m_sourceConnection;
    EquipmentSettingsStore m_equipment;
    NetworkBrowser m_webBrowser1;
    NetworkBrowser m_webBrowser2;
    CallerDisplay m_callerDisplay;
    CallerDisplayFront m_callerDisplayFront;
    MainWindow m_mainWindow;
    RemindersWindow m_reminders;
};
