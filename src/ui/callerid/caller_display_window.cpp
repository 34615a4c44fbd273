#include "ui/callerid/caller_display_window.h"

#include "core/callerid/handling/caller_display.h"
#include "ui/callerid/Form1.h"
#include "ui/common/bring_to_front.h"

CallerDisplayWindow::CallerDisplayWindow(const ProgramDirectory &programDirectory, Platform &platform,
                                         CallerDisplay &display, EquipmentSettingsStore &equipment)
    : m_programDirectory(programDirectory), m_platform(platform), m_display(display), m_equipment(equipment)
{}

CallerDisplayWindow::~CallerDisplayWindow() = default;

void CallerDisplayWindow::load(const QString &boxip)
{
    if (m_form)
        return;
    m_form = std::make_unique<Form1>(m_programDirectory, m_platform, m_display, m_equipment);
    m_display.load(boxip);
    m_form->showLoaded();
    m_form->setWindowState(m_form->windowState() & ~Qt::WindowMinimized);
}

void CallerDisplayWindow::setPolling(bool on)
{
    if (m_form)
        m_display.setPolling(on);
}

void CallerDisplayWindow::showWindow()
{
    if (!m_form)
        return;
    showInFront(m_form.get());
}

bool CallerDisplayWindow::release()
{
    return m_form && m_display.release();
}

void CallerDisplayWindow::saveColumnWidths()
{
    if (m_form)
        m_form->saveColumnWidths();
}
