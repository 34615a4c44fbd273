// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/box/config_file.h"
#include "core/box/equipment_settings_store.h"
#include "core/files/program_directory.h"
#include "core/platform/message_boxes.h"
#include "core/platform/platform.h"

#include <QWidget>
#include <functional>
#include <memory>

class AutostartEntry;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class AgreementDialog;

// The configuration dialog: the only writer of config.ini, and of the box
// types in fernpult.ini. It is loaded for each opening and deletes itself
// when it closes.
class ConfigDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfigDialog)

public:
    // The dialog's calls back to its owner; either one may be left empty, and the dialog checks
    // before calling.
    struct Hooks
    {
        // Runs after config.ini has been written and before the dialog closes; it may delete the
        // dialog.
        std::function<void()> saved;             // after a completed save, before the dialog goes
        std::function<void()> showCallerDisplay; // "Anruferanzeige konfigurieren"
    };

    ConfigDialog(const ProgramDirectory &programDirectory, Platform &platform, EquipmentSettingsStore &equipment,
                 Hooks hooks, QWidget *parent = nullptr);
    ~ConfigDialog() override;

    // True from load until a successful save, when load found no config.ini.
    bool firstRun() const { return m_firstRun; }
    // Null unless this is a first run; the dialog keeps ownership.
    AgreementDialog *agreementWindow() const { return m_agreement.get(); }
    // Keeps the dialog unseen while an agreement exists and is not yet accepted.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void load();
    void fillFields(const ConfigValues &values);
    ConfigValues fieldValues() const;
    QWidget *browseButton(const QString &name, QLineEdit *field, const FileOpenRequest &request);
    QComboBox *boxTypeChoice(const QString &name);
    EquipmentSettings typedEquipment() const;
    void save();
    AutostartEntry autostartEntry() const;
    void onAutostartClicked(bool checked);
    bool mayClose();

    // Held by value, as the platform is. The equipment store is a reference, so it must outlive
    // the dialog.
    ProgramDirectory m_programDirectory;
    Platform m_platform;
    EquipmentSettingsStore &m_equipment;
    Hooks m_hooks;
    bool m_firstRun = false;
    // Set by save and by an accepted close; mayClose then returns true without asking.
    bool m_closeApproved = false;
    // Exists only on a first run. The agreement is a top-level window with no parent, so this
    // pointer is what destroys it.
    std::unique_ptr<AgreementDialog> m_agreement;

    QLineEdit *m_boxAddress = nullptr;
    QComboBox *m_box1Type = nullptr;
    QComboBox *m_box2Type = nullptr;
    QLineEdit *m_dreamEditPath = nullptr;
    QLineEdit *m_dreamboxEditPath = nullptr;
    QLineEdit *m_dreamUpPath = nullptr;
    QLineEdit *m_dreamUpLanPath = nullptr;
    QLineEdit *m_ftpClientPath = nullptr;
    QLineEdit *m_telnetClientPath = nullptr;
    QRadioButton *m_callerDisplayAtStart = nullptr;
    QRadioButton *m_noCallerDisplayAtStart = nullptr;
    QCheckBox *m_autostart = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_callerDisplayButton = nullptr;
};
