// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_parts.h"

#include "core/files/file_names.h"
#include "ui/main_window/artwork.h"

using namespace Qt::StringLiterals;

// The members are built in their declaration order, not the order of this list. Each reference
// handed on here, such as m_platform getting the message boxes or the caller display getting the
// line and browsers, points to a member declared earlier and so already built. The reminder
// lambdas capture this and reach m_mainWindow and m_equipment only when they are called later.
ProgramParts::ProgramParts(const ProgramDirectory &programDirectory, LocalServerInstance &instance)
    : m_instance(instance),
      m_notificationIcon(Artwork::programIcon(), u"Fernpult"_s), m_platform{m_messageBoxes,     m_programStarter,
                                                                            m_notificationIcon, m_clock,
                                                                            m_instance,         m_registry,
                                                                            m_programExit,      m_notifications},
      m_equipment(programDirectory.file(FileNames::Equipment)),
      m_callerDisplay(programDirectory, m_clock, m_line, m_sourceConnection, m_equipment, m_webBrowser1, m_webBrowser2),
      m_callerDisplayFront(programDirectory, m_platform, m_callerDisplay, m_equipment),
      m_mainWindow(programDirectory, m_platform, m_pane, m_equipment),
      m_reminders(
          m_platform, m_pane, [this] { return m_mainWindow.boxip(); }, [this] { m_mainWindow.refreshStatusBar(); },
          [this] { return m_equipment.boxType(1); })
{
    // The main window gets these pointers only after every member exists. m_callerDisplayFront is
    // declared before m_mainWindow, so it is destroyed after the window.
    m_mainWindow.setCallerDisplay(&m_callerDisplayFront);
    m_mainWindow.setReminders(&m_reminders);
    // When another start asks for the program, the running window is brought to the front.
    QObject::connect(&m_instance, &SingleInstance::showWanted, &m_mainWindow, &MainWindow::bringToFront);
}
