#pragma once

#include "core/callerid/handling/caller_display_control.h"
#include "core/files/program_directory.h"

#include <memory>

class CallerDisplay;
class EquipmentSettingsStore;
class Form1;
struct Platform;

// The caller display as the main window sees it: the core's caller display,
// loaded once, and its window Form1, made at that load.
class CallerDisplayWindow final : public CallerDisplayControl
{
public:
    CallerDisplayWindow(const ProgramDirectory &programDirectory, Platform &platform, CallerDisplay &display,
                        EquipmentSettingsStore &equipment);
    ~CallerDisplayWindow() override;

    void load(const QString &boxip) override;
    bool isLoaded() const override { return m_form != nullptr; }
    void setPolling(bool on) override;
    void showWindow() override;
    bool release() override;
    void saveColumnWidths() override;

    Form1 *form() const { return m_form.get(); }

private:
    ProgramDirectory m_programDirectory;
    Platform &m_platform;
    CallerDisplay &m_display;
    EquipmentSettingsStore &m_equipment;
    std::unique_ptr<Form1> m_form;
};
