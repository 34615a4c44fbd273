// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/callerid/caller_display_front.h"

#include "core/callerid/handling/caller_display.h"
#include "ui/callerid/caller_display_window.h"
#include "ui/common/bring_to_front.h"

CallerDisplayFront::CallerDisplayFront(const ProgramDirectory &programDirectory, Platform &platform,
                                       CallerDisplay &display, EquipmentSettingsStore &equipment)
    : m_programDirectory(programDirectory), m_platform(platform), m_display(display), m_equipment(equipment)
{}

CallerDisplayFront::~CallerDisplayFront() = default;

void CallerDisplayFront::load(const QString &boxip)
{
    // Loads only once: a second call returns here, so the display is never loaded twice.
    if (m_window)
        return;
    // The window is made before the display loads, so its connections to the display's signals
    // already catch what the load reports. showLoaded then reads what the load has read.
    m_window = std::make_unique<CallerDisplayWindow>(m_programDirectory, m_platform, m_display, m_equipment);
    m_display.load(boxip);
    m_window->showLoaded();
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
}

void CallerDisplayFront::setPolling(bool on)
{
    // Before the load, a polling request is dropped.
    if (m_window)
        m_display.setPolling(on);
}

void CallerDisplayFront::showWindow()
{
    if (!m_window)
        return;
    showInFront(m_window.get());
}

bool CallerDisplayFront::release()
{
    // False before the load, without asking the display.
    return m_window && m_display.release();
}

void CallerDisplayFront::saveColumnWidths()
{
    if (m_window)
        m_window->saveColumnWidths();
}
