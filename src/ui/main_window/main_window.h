// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/box/box_request.h"
#include "core/box/box_tool.h"
#include "core/box/config_file.h"
#include "core/box/equipment_settings_store.h"
#include "core/files/program_directory.h"

#include <QMainWindow>
#include <QPointer>

class BrowserPane;
class CallerDisplayControl;
class QDateTime;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;
class Reminders;
class ConfigDialog;
class SendMessageDialog;
class AboutDialog;
struct Platform;

// The main window: the remote window on the box, the owner of the program
// settings, of the tray icon and of the start-up and shutdown sequences.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    MainWindow(const ProgramDirectory &programDirectory, Platform &platform, BrowserPane &pane,
               EquipmentSettingsStore &equipment, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Neither is there before the caller display and the reminders are built
    // into the program; until then their steps are skipped.
    void setCallerDisplay(CallerDisplayControl *callerDisplay) { m_callerDisplay = callerDisplay; }
    void setReminders(Reminders *reminders) { m_reminders = reminders; }

    // The window's load: the start-up sequence after the required-files check.
    void startUp(const QString &commandLineText);

    void applySettings();
    void hideToTray();
    void releaseAndSave();

    const QString &boxip() const { return m_settings.boxip; }
    const ConfigValues &settings() const { return m_settings; }
    QString startingAddress() const;
    bool configFirst() const { return m_configFirst; }
    bool configSelect() const { return m_configSelect; }
    QMenu *toolsMenu() const { return m_toolsMenu; }
    QMenu *trayMenu() const { return m_trayMenu; }
    // The window restored in front, from the tray menu or for a later start of the program.
    void bringToFront();
    void refreshStatusBar();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The clicks on the tray icon the window answers.
    enum class TrayClick { LeftButtonUp, RightButtonUp };

    void buildWindow();
    void buildMenus();
    void setWindowSize();
    void navigate(const QString &address);
    // A page of box 1 in the words of its web interface.
    QString boxAddress(BoxRequest::Page page, const QString &text = {}) const;
    void loadEquipment();
    void applyBoxType();
    void sendSndmsg(const QString &text);
    void openConfiguration();
    void onConfigSaved();
    void rereadAfterSave();
    void onExitTick();
    void onCallerDisplayOptionToggled();
    void onTrayClick(TrayClick click, const QPoint &position);
    // Without a notification area: a lasting note in the status bar, once.
    void showNoTrayNote();
    void onFtp();
    void onTelnet();
    void onBoxTool(BoxTool::Tool tool);
    void runToolAction(const BoxToolAction &action);
    void showToolFailure(const QString &text);
    void showCallerDisplay();
    void showReminders();
    void openSendMessage();
    void openAbout();
    void showFromAboutBox();
    void onEnde();
    bool confirmEndWithReminders();
    void endProgram();
    int reminderCount() const;
    void showStatus(const QDateTime &now);
    void scheduleStatusTick(const QDateTime &now);

    ProgramDirectory m_programDirectory;
    Platform &m_platform;
    BrowserPane &m_pane;
    EquipmentSettingsStore &m_equipment;
    CallerDisplayControl *m_callerDisplay = nullptr;
    Reminders *m_reminders = nullptr;

    ConfigValues m_settings;
    bool m_configFirst = false;
    bool m_configSelect = false;
    bool m_rereadPending = false;
    int m_exitTicks = 1;
    bool m_trayBusy = false;

    QRadioButton *m_callerDisplayOn = nullptr;
    QRadioButton *m_callerDisplayOff = nullptr;
    QMenu *m_toolsMenu = nullptr;
    QMenu *m_trayMenu = nullptr;
    QPushButton *m_pmtButton = nullptr;
    QLabel *m_noTrayNote = nullptr;
    QTimer *m_statusTimer = nullptr;
    QTimer *m_exitTimer = nullptr;
    QPointer<ConfigDialog> m_config;
    QPointer<SendMessageDialog> m_sendMessage;
    QPointer<AboutDialog> m_about;
};
