// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/handling/caller_display_control.h"
#include "core/files/program_directory.h"

#include <memory>

class CallerDisplay;
class EquipmentSettingsStore;
class CallerDisplayWindow;
struct Platform;

// The caller display as the main window sees it: the core's caller display,
// loaded once, and its window, made at that load.
class CallerDisplayFront final : public CallerDisplayControl
{
public:
    CallerDisplayFront(const ProgramDirectory &programDirectory, Platform &platform, CallerDisplay &display,
                       EquipmentSettingsStore &equipment);
    ~CallerDisplayFront() override;

    void load(const QString &boxip) override;
    bool isLoaded() const override { return m_window != nullptr; }
    void setPolling(bool on) override;
    void showWindow() override;
    bool release() override;
    void saveColumnWidths() override;

    CallerDisplayWindow *window() const { return m_window.get(); }

private:
    ProgramDirectory m_programDirectory;
    Platform &m_platform;
    CallerDisplay &m_display;
    EquipmentSettingsStore &m_equipment;
    std::unique_ptr<CallerDisplayWindow> m_window;
};
