// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/box/equipment_settings_store.h"
#include "core/callerid/handling/call_notice.h"
#include "core/callerid/handling/caller_settings.h"
#include "core/callerid/link/line_state.h"
#include "core/files/program_directory.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class CallerDisplay;
class QLabel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableView;
class PhoneBookEditor;
struct Platform;

// The caller display's window: the last reported call, the call list, the
// line's state and every setting of the caller display. Each edit goes to the
// caller display at once, saved or not; the calls themselves are the caller
// display's. Closing the window only hides it.
class CallerDisplayWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallerDisplayWindow)

public:
    CallerDisplayWindow(const ProgramDirectory &programDirectory, Platform &platform, CallerDisplay &display,
                        EquipmentSettingsStore &equipment, QWidget *parent = nullptr);
    ~CallerDisplayWindow() override;

    // Shows the loaded caller display: column widths, settings, call source.
    void showLoaded();

    bool saveColumnWidths();
    QTableView *grid() const { return m_grid; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void applySettings(const CallerSettings &settings);
    // The settings as the controls show them, handed to the caller display.
    void settingsEdited();
    CallerSettings settingsFromControls() const;
    void onSaveIni();
    void onCallLogged(bool written);
    void showPhoneBookEditor();
    void onGridDoubleClicked(const QModelIndex &index);
    void bringUp();
    void showLineState(const LineState &state);
    // Why the last request to a box failed, until one succeeds again.
    void showBoxNotes();
    void showLastCall(const QString &calltext);
    void showPopup(const QString &calltext, const CallNotice &notice);
    void onNoticeAction(const QString &callernr, const QString &actionKey);
    void onNoticeFailed(const QString &callernr);
    void showSourceSettings();
    std::optional<EquipmentSettings> typedEquipment() const;
    QWidget *buildSourceFrame(QWidget *parent);
    std::array<int, 5> columnWidths() const;
    void setColumnWidths(const std::array<int, 5> &twips);

    ProgramDirectory m_programDirectory;
    Platform &m_platform;
    CallerDisplay &m_display;
    EquipmentSettingsStore &m_equipment;
    bool m_callLogFailing = false;
    // While the controls are filled from the settings, they edit nothing.
    bool m_applying = false;

    QLineEdit *m_lastonbox = nullptr;
    // Laying a line edit's text out costs more than the rest of a call: in a
    // burst of calls only the last one is put in, once per turn of the loop.
    QString m_lastCallText;
    bool m_lastCallPending = false;
    QTableView *m_grid = nullptr;
    QRadioButton *m_popup = nullptr;
    QRadioButton *m_message = nullptr;
    QCheckBox *m_showdate = nullptr;
    QCheckBox *m_showtime = nullptr;
    QCheckBox *m_showunknown = nullptr;
    QCheckBox *m_prgpop = nullptr;
    QCheckBox *m_showmsg2box = nullptr;
    QRadioButton *m_deutschland = nullptr;
    QRadioButton *m_oesterreich = nullptr;
    QRadioButton *m_andere = nullptr;
    // The controls of one MSN row (m1, n1, tobox1(0), tobox1(1) ...).
    struct MsnRowControls
    {
        QLineEdit *msn = nullptr;
        QLineEdit *label = nullptr;
        QCheckBox *toBox1 = nullptr;
        QCheckBox *toBox2 = nullptr;
    };
    std::array<MsnRowControls, 10> m_msnRows{};
    QLabel *m_lineStateLabel = nullptr;
    QLabel *m_boxNoteLabel = nullptr;
    QComboBox *m_sourceKind = nullptr;
    QLineEdit *m_sourceAddress = nullptr;
    QComboBox *m_pcNotice = nullptr;
    // The last call put up as a notification only: shown in the popup
    // window after all when the desktop cannot show it.
    QString m_noticeOnlyText;
    QString m_noticeOnlyCaller;
    QPointer<PhoneBookEditor> m_putname;
};
