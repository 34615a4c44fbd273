// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/handling/caller_display.h"

#include "core/box/box_request.h"
#include "core/box/equipment_settings_store.h"
#include "core/callerid/handling/caller_settings_file.h"
#include "core/files/file_names.h"
#include "core/platform/browser.h"
#include "core/platform/system_timer_source.h"

#include <QUrl>

using namespace Qt::StringLiterals;
using CallSource = EquipmentSettings::CallSource;

// Hands over to the full constructor with the timer source that SystemTimerSource::shared()
// returns.
CallerDisplay::CallerDisplay(const ProgramDirectory &programDirectory, Clock &clock, CapiLine &line,
                             TextLineConnection &sourceConnection, EquipmentSettingsStore &equipment, Browser &box1,
                             Browser &box2, QObject *parent)
    : CallerDisplay(programDirectory, clock, SystemTimerSource::shared(), line, sourceConnection, equipment, box1, box2,
                    parent)
{}

// m_handler keeps references to m_calls and m_settings, declared before it and so built first; a
// later setSettings thus reaches the handler's next call without telling it.
CallerDisplay::CallerDisplay(const ProgramDirectory &programDirectory, Clock &clock, TimerSource &timers,
                             CapiLine &line, TextLineConnection &sourceConnection, EquipmentSettingsStore &equipment,
                             Browser &box1, Browser &box2, QObject *parent)
    : QObject(parent), m_programDirectory(programDirectory), m_equipment(equipment), m_box1(box1), m_box2(box2),
      m_poll(line, CapiPoll::Timing(), timers), m_source(sourceConnection, CallSourceLink::Timing(), timers),
      m_handler(programDirectory, clock, m_calls, box1, box2, m_settings, *this)
{
    // Only the line or source in use speaks.
    connect(&m_poll, &CapiPoll::stateChanged, this, [this](const LineState &state) {
        // Before the load nothing is started and the CAPI poll speaks for the display, as state()
        // does.
        if (!m_started || m_started->callSource == CallSource::Capi)
            emit stateChanged(state);
    });
    connect(&m_source, &CallSourceLink::stateChanged, this, [this](const LineState &state) {
        // The network source speaks only after the load, and only when CAPI is not the source in
        // use.
        if (m_started && m_started->callSource != CallSource::Capi)
            emit stateChanged(state);
    });
    // Both the CAPI poll and the network source feed the same handler, so a PLCI and a source's
    // call id both end up in callEnd.
    m_poll.setIncomingCallHandler(
        [this](const CapiHeader &header, const QByteArray &body, bool announce, qint64 waitedMs) {
            m_handler.incomingCall(header, body, announce, waitedMs);
        });
    m_poll.setCallEndHandler([this](quint32 plci, quint16 reason) { m_handler.callEnd(plci, reason); });
    m_source.setIncomingCallHandler([this](const CallSourceEvent &call, bool announce, qint64 waitedMs) {
        m_handler.incomingCall(call, announce, waitedMs);
    });
    m_source.setCallEndHandler([this](quint32 callId, quint16 reason) { m_handler.callEnd(callId, reason); });
    // These handlers capture this; the destructor clears them again.
    box1.setOutcomeHandler(
        [this](const QString &address, const QString &failure) { boxAnswered(1, address, failure); });
    box2.setOutcomeHandler(
        [this](const QString &address, const QString &failure) { boxAnswered(2, address, failure); });
    // A source chosen anew takes over at once; before the load nothing listens yet.
    connect(&m_equipment, &EquipmentSettingsStore::changed, this, [this] {
        // Re-applying the current settings refreshes only the box types from the equipment store.
        setSettings(m_settings);
        // startCallSource returns early when neither the kind of source nor its address changed.
        if (m_started)
            startCallSource();
    });
}

CallerDisplay::~CallerDisplay()
{
    // Cleared so that the Browsers hold no handler capturing this once the display is gone.
    m_box1.setOutcomeHandler({});
    m_box2.setOutcomeHandler({});
}

void CallerDisplay::boxAnswered(int box, const QString &address, const QString &failure)
{
    // The address without its text and without a login: enough to see
    // which box and which page.
    const QString where =
        QUrl(address).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
    // An empty failure gives an empty note, which clears a note shown before.
    const QString note =
        failure.isEmpty() ? QString() : u"Box %1 nicht erreichbar: %2 (%3)"_s.arg(box).arg(failure, where);
    // Box 2 uses the second slot; any other number uses the first.
    QString &shown = m_boxNotes[box == 2 ? 1 : 0];
    // Only a change is signalled: the same failure twice, or success after success, emits nothing.
    if (note == shown)
        return;
    shown = note;
    emit boxNoteChanged(box, note);
}

void CallerDisplay::load(const QString &boxip)
{
    // m_started is set by startCallSource, so a second load does nothing.
    if (m_started)
        return;
    startCallSource();
    m_calls.loadCallLog(m_programDirectory.file(FileNames::CallLog));

    CallerSettings settings;
    // An unreadable file leaves the defaults; dboxip is set to boxip in either case.
    if (const auto read =
            CallerSettingsFile::ReadCallerSettings(m_programDirectory.file(FileNames::CallerSettings), boxip))
        settings = *read;
    settings.dboxip = boxip;
    setSettings(settings);

    // Each box gets its status request in the address form of its own type; box 2's address comes
    // from rufmon.ini.
    m_box1.navigate(BoxRequest::address(m_equipment.boxType(1), BoxRequest::Page::Box1Logo, m_settings.dboxip));
    m_box2.navigate(BoxRequest::address(m_equipment.boxType(2), BoxRequest::Page::Box2Version, m_settings.dboxip2));
}

void CallerDisplay::setSettings(const CallerSettings &settings)
{
    m_settings = settings;
    m_settings.box1Type = m_equipment.boxType(1);
    m_settings.box2Type = m_equipment.boxType(2);
}

bool CallerDisplay::saveSettings() const
{
    return CallerSettingsFile::WriteCallerSettings(m_programDirectory.file(FileNames::CallerSettings), m_settings);
}

void CallerDisplay::startCallSource()
{
    const EquipmentSettings &wanted = m_equipment.settings();
    // Only a change of the kind of source or of its address restarts; a change to other equipment
    // fields leaves the running source alone.
    if (m_started && m_started->callSource == wanted.callSource && m_started->address == wanted.address)
        return;
    m_started = wanted;
    // The side not in use is shut down before the chosen one starts.
    if (wanted.callSource == CallSource::Capi) {
        m_source.stop();
        m_poll.registerAndListen();
    } else {
        m_poll.release();
        m_source.start(wanted.callSource, wanted.address);
    }
    // state() now reads from the newly chosen side, so the signal reports it.
    emit stateChanged(state());
}

LineState CallerDisplay::state() const
{
    // Picks the same side as the two stateChanged filters in the constructor.
    return !m_started || m_started->callSource == CallSource::Capi ? m_poll.state() : m_source.state();
}

void CallerDisplay::setPolling(bool on)
{
    // Both sides get the switch, whichever of them is in use.
    m_poll.setPolling(on);
    m_source.setPolling(on);
}

bool CallerDisplay::release()
{
    // The source is stopped in any case; the result reports only the CAPI release, and m_started
    // stays set, so isLoaded remains true.
    m_source.stop();
    return m_poll.release();
}
