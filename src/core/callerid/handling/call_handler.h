#pragma once

#include "core/callerid/capi/capi_messages.h"
#include "core/callerid/handling/caller_settings.h"
#include "core/callerid/naming/phone_book_index.h"
#include "core/callerid/sources/call_source_event.h"
#include "core/files/program_directory.h"

#include <QByteArray>
#include <QString>
#include <functional>

class Browser;
class CallListModel;
class Clock;

// What the caller display does with an incoming call and with the end of a
// call: decode, name, log, and report it in the window, the popup and on the
// boxes. The window supplies its settings as they stand at the moment of the
// call and the things a call shows up in.
class CallHandler final
{
public:
    struct Window
    {
        std::function<CallerSettings()> settings;
        std::function<int()> popupflag;
        std::function<void()> bringUp;                     // the caller display window, restored and focused
        std::function<void(const QString &)> setLastOnBox; // the text of the last reported call
        std::function<void(const QString &)> showPopup;    // the call popup on the PC
        // After every call end: whether its line got into the call log.
        std::function<void(bool written)> callLogged;
    };

    CallHandler(const ProgramDirectory &programDirectory, Clock &clock, CallListModel &calls, Browser &box1,
                Browser &box2, Window window);

    // A call that is not announced still gets its row and, at its end, its
    // log line; nothing shows it on the PC or the boxes.
    void incomingCall(const CapiHeader &header, const QByteArray &body, bool announce = true);
    // A call from a router's call monitor or a caller-id server: the same
    // handling, keyed by the source's call id where a CAPI call has its PLCI.
    void incomingCall(const CallSourceEvent &call, bool announce = true);
    void callEnd(quint32 plci, quint16 reason);

    // The most recent incoming call's line.
    const QString &callline() const { return m_callline; }

private:
    void report(quint32 callId, const QString &callernr, const QString &calledmsn, bool announce,
                const std::function<void(const QString &)> &diagnose);
    void notify(quint32 plci, const QString &callernr, const QString &calledmsn, const QString &msntext,
                const QString &callername, const QString &callerarea, const QString &callercountry,
                const CallerSettings &settings, const QString &dateText, const QString &timeText, bool announce);

    ProgramDirectory m_programDirectory;
    PhoneBookIndex m_phoneBook;
    Clock &m_clock;
    CallListModel &m_calls;
    Browser &m_box1;
    Browser &m_box2;
    Window m_window;
    QString m_callline;
};
