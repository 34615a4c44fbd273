#include "ui/callerid/caller_display_window.h"

#include "ui/callerid/Form1.h"
#include "ui/common/bring_to_front.h"

CallerDisplayWindow::CallerDisplayWindow(const ProgramDirectory &programDirectory, Platform &platform, CapiLine &line,
                                         TextLineConnection &sourceConnection, EquipmentSettingsStore &equipment,
                                         Browser &box1, Browser &box2)
    : m_programDirectory(programDirectory), m_platform(platform), m_line(line), m_sourceConnection(sourceConnection),
      m_equipment(equipment), m_box1(box1), m_box2(box2)
{}

CallerDisplayWindow::~CallerDisplayWindow() = default;

void CallerDisplayWindow::load(const QString &boxip)
{
    if (m_form)
        return;
    m_form = std::make_unique<Form1>(m_programDirectory, m_platform, m_line, m_sourceConnection, m_equipment, m_box1,
                                     m_box2);
    m_form->Form_Load(boxip);
    m_form->setWindowState(m_form->windowState() & ~Qt::WindowMinimized);
}

void CallerDisplayWindow::setPolling(bool on)
{
    if (m_form)
        m_form->setPolling(on);
}

void CallerDisplayWindow::showWindow()
{
    if (!m_form)
        return;
    showInFront(m_form.get());
}

bool CallerDisplayWindow::release()
{
    return m_form && m_form->releaseCallSource();
}

void CallerDisplayWindow::saveColumnWidths()
{
    if (m_form)
        m_form->SaveColumnWidths();
}
