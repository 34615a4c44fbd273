#pragma once

#include "core/callerid/handling/caller_display.h"
#include "core/files/program_directory.h"

#include <memory>

class Browser;
class CapiLine;
class EquipmentSettingsStore;
class TextLineConnection;
class Form1;
struct Platform;

// The caller display as the main window sees it: Form1, made at its load.
class CallerDisplayWindow final : public CallerDisplay
{
public:
    CallerDisplayWindow(const ProgramDirectory &programDirectory, Platform &platform, CapiLine &line,
                        TextLineConnection &sourceConnection, EquipmentSettingsStore &equipment, Browser &box1,
                        Browser &box2);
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
    CapiLine &m_line;
    TextLineConnection &m_sourceConnection;
    EquipmentSettingsStore &m_equipment;
    Browser &m_box1;
    Browser &m_box2;
    std::unique_ptr<Form1> m_form;
};
