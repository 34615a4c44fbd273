// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/box/equipment_settings.h"
#include "core/callerid/calllist/call_list_model.h"
#include "core/callerid/capi/capi_poll.h"
#include "core/callerid/handling/call_handler.h"
#include "core/callerid/handling/caller_settings.h"
#include "core/callerid/link/line_state.h"
#include "core/callerid/sources/call_source_link.h"
#include "core/files/program_directory.h"

#include <QObject>
#include <QString>
#include <array>
#include <optional>

class Browser;
class CapiLine;
class Clock;
class EquipmentSettingsStore;
class TextLineConnection;
class TimerSource;

// The caller display: the whole road of a call from the CAPI line or the
// network call source to the boxes, the call list and the call log, with the
// settings in force. It needs no window: a window shows what its signals say
// and hands edited settings back.
class CallerDisplay final : public QObject, private CallHandler::Listener
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallerDisplay)

public:
    // The waits of the line and the source run on the system's timers.
    CallerDisplay(const ProgramDirectory &programDirectory, Clock &clock, CapiLine &line,
                  TextLineConnection &sourceConnection, EquipmentSettingsStore &equipment, Browser &box1, Browser &box2,
                  QObject *parent = nullptr);
    CallerDisplay(const ProgramDirectory &programDirectory, Clock &clock, TimerSource &timers, CapiLine &line,
                  TextLineConnection &sourceConnection, EquipmentSettingsStore &equipment, Browser &box1, Browser &box2,
                  QObject *parent = nullptr);
    ~CallerDisplay() override;

    // Once: the call source of fernpult.ini (the CAPI registration or the
    // network connection), the call log, rufmon.ini with box 1's address
    // boxip, and the two status requests to the boxes.
    void load(const QString &boxip);
    bool isLoaded() const { return m_started.has_value(); }

    // The settings in force; an edit counts from the next call on, saved or not.
    const CallerSettings &settings() const { return m_settings; }
    // The box types always come from fernpult.ini.
    void setSettings(const CallerSettings &settings);
    // Writes the settings in force to rufmon.ini.
    bool saveSettings() const;

    // "EIN"/"AUS": while off, calls wait in the program.
    void setPolling(bool on);
    bool isPolling() const { return m_poll.isPolling(); }
    // Takes one waiting CAPI message and answers it; arrivals call it by themselves.
    void takeWaitingMessage() { m_poll.takeWaitingMessage(); }
    // Ends the CAPI registration and the connection to a network call
    // source; every open call gets its end. False when the registration
    // could not be released.
    bool release();

    LineState state() const;
    // Why the last request to box 1 or 2 failed ("Box 1 nicht erreichbar: …");
    // empty once a request to it succeeded again.
    QString boxNote(int box) const { return m_boxNotes[box == 2 ? 1 : 0]; }
    CallListModel &calls() { return m_calls; }
    CapiPoll &poll() { return m_poll; }

signals:
    void stateChanged(const LineState &state);
    // "Bring the window up on a call" is on, and a call came.
    void bringUpWanted();
    // A reported call's text, as the boxes got it ("Letzte Anzeige").
    void callShown(const QString &calltext);
    void popupWanted(const QString &calltext, const CallNotice &notice);
    // After each call end: whether its line got into the call log.
    void callLogged(bool written);
    void boxNoteChanged(int box, const QString &note);

private:
    void startCallSource();
    void boxAnswered(int box, const QString &address, const QString &failure);

    void bringUp() override { emit bringUpWanted(); }
    void showCall(const QString &calltext) override { emit callShown(calltext); }
    void showPopup(const QString &calltext, const CallNotice &notice) override { emit popupWanted(calltext, notice); }
    void reportCallLogged(bool written) override { emit callLogged(written); }

    ProgramDirectory m_programDirectory;
    EquipmentSettingsStore &m_equipment;
    Browser &m_box1;
    Browser &m_box2;
    CallerSettings m_settings;
    CallListModel m_calls;
    CapiPoll m_poll;
    CallSourceLink m_source;
    CallHandler m_handler;
    std::array<QString, 2> m_boxNotes;
    // The source in use since the load; empty before it.
    std::optional<EquipmentSettings> m_started;
};
