#pragma once

#include "core/box/equipment_settings_store.h"
#include "core/callerid/calllist/call_list_model.h"
#include "core/callerid/capi/capi_poll.h"
#include "core/callerid/handling/call_handler.h"
#include "core/callerid/handling/caller_settings.h"
#include "core/callerid/sources/call_source_link.h"
#include "core/files/program_directory.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class Browser;
class CapiLine;
class QLabel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableView;
class TextLineConnection;
class putname;
struct Platform;

// The caller display's window: the last reported call, the call list and
// every setting of the caller display. Its controls are the live store of the
// settings: a call reads them as they stand, saved or not. It owns the CAPI
// registration and the poll, or the connection to the network call source
// that stands in for the line. Closing it only hides it.
class Form1 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form1)

public:
    Form1(const ProgramDirectory &programDirectory, Platform &platform, CapiLine &line,
          TextLineConnection &sourceConnection, EquipmentSettingsStore &equipment, Browser &webBrowser1,
          Browser &webBrowser2, QWidget *parent = nullptr);
    ~Form1() override;

    // The load: call list, column widths, CAPI registration (or the network
    // call source), call log, settings file, and the two status requests to
    // the boxes.
    void Form_Load(const QString &boxip);

    CallerSettings settingsSnapshot() const;
    int popupflag() const { return m_popupflag; }

    // "EIN"/"AUS": while off, the line's messages wait in the program.
    void setPolling(bool on);
    bool isPolling() const;
    // Takes one waiting message and answers it; arrivals call it by themselves.
    void Get_Capi_Message();
    CapiPoll &poll() { return m_poll; }

    // Ends the CAPI registration and the connection to a network call source.
    bool releaseCallSource();
    bool SaveColumnWidths();
    // Release, then the column widths.
    void Form_Unload1();

    CallListModel &calls() { return m_calls; }
    QTableView *grid() const { return m_grid; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void applySettings(const CallerSettings &settings);
    void onSaveIni();
    void onCallLogged(bool written);
    void showPhoneBookEditor();
    void onGridDoubleClicked(const QModelIndex &index);
    void bringUp();
    void showLineState(const LineState &state);
    void startCallSource();
    void showSourceSettings();
    std::optional<EquipmentSettings> typedEquipment() const;
    bool saveEquipment();
    QWidget *buildSourceFrame(QWidget *parent);
    std::array<int, 5> columnWidths() const;
    void setColumnWidths(const std::array<int, 5> &twips);

    ProgramDirectory m_programDirectory;
    Platform &m_platform;
    Browser &m_webBrowser1;
    Browser &m_webBrowser2;
    CallListModel m_calls;
    CapiPoll m_poll;
    CallSourceLink m_source;
    EquipmentSettingsStore &m_equipment;
    // The source in use since the load; empty before it.
    std::optional<EquipmentSettings> m_started;
    CallHandler m_handler;
    int m_popupflag = 0;
    bool m_callLogFailing = false;
    QString m_msgstyle;

    QLineEdit *m_lastonbox = nullptr;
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
    QLineEdit *m_dboxip = nullptr;
    QLineEdit *m_dboxip2 = nullptr;
    QLabel *m_lineStateLabel = nullptr;
    QComboBox *m_sourceKind = nullptr;
    QLineEdit *m_sourceAddress = nullptr;
    QPointer<putname> m_putname;
};
