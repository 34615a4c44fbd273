// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/capi/capi_messages.h"
#include "core/callerid/handling/call_notice.h"
#include "core/callerid/handling/caller_settings.h"
#include "core/callerid/naming/origin_lookup.h"
#include "core/callerid/naming/phone_book_index.h"
#include "core/callerid/sources/call_source_event.h"
#include "core/files/program_directory.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class Browser;
class CallListModel;
class Clock;

// What the caller display does with an incoming call and with the end of a
// call: decode, name, log, and report it to the boxes and to whoever shows
// calls on the PC. The settings are read as they stand at the moment of the
// call. The box requests go out first, as soon as the call is named: what
// the PC shows and the diagnostic files come after them, and the diagnostic
// files only once the calls that came in together have all been handled.
class CallHandler final
{
public:
    // What a call shows up in besides the boxes, the list and the log.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // "Bring the window up on a call" is on: for every call, before any filter.
        virtual void bringUp() = 0;
        // The text of a reported call, as the boxes get it.
        virtual void showCall(const QString &calltext) = 0;
        // The call popup on the PC is on: the text as the boxes get it, and
        // the call's parts for a desktop notification.
        virtual void showPopup(const QString &calltext, const CallNotice &notice) = 0;
        // After every call end: whether its line got into the call log.
        virtual void reportCallLogged(bool written) = 0;
    };

    CallHandler(const ProgramDirectory &programDirectory, Clock &clock, CallListModel &calls, Browser &box1,
                Browser &box2, const CallerSettings &settings, Listener &listener);
    // Writes the diagnostic files of a call that is still waiting for them.
    ~CallHandler();

    // A call that is not announced still gets its row and, at its end, its
    // log line; nothing shows it on the PC or the boxes.
    // waitedMs: how long the call waited to be handled (while the display
    // was off); its text, row and log line carry the time it came.
    void incomingCall(const CapiHeader &header, const QByteArray &body, bool announce = true, qint64 waitedMs = 0);
    // A call from a router's call monitor or a caller-id server: the same
    // handling, keyed by the source's call id where a CAPI call has its PLCI.
    void incomingCall(const CallSourceEvent &call, bool announce = true, qint64 waitedMs = 0);
    void callEnd(quint32 callId, quint16 reason);

private:
    // What debug.txt and debug2.txt are to show of the last CAPI call.
    struct Diagnostics
    {
        QByteArray numberArea;
        QString callernr;
        QString calledmsn;
        int L1 = 0;
        int L2 = 0;
        QStringList steps;
    };

    // A call's date and time as the PC and the boxes show them.
    struct Stamp
    {
        QDate date;
        QTime second;
        QLocale locale;
        QString dateText;
        QString timeText;
    };

    void report(quint32 callId, const QString &callernr, const QString &calledmsn, bool announce, qint64 waitedMs,
                QStringList *steps);
    const Stamp &stampOf(const QDateTime &now);
    void writeDiagnostics();

    ProgramDirectory m_programDirectory;
    PhoneBookIndex m_phoneBook;
    OriginLookup m_origins;
    Clock &m_clock;
    CallListModel &m_calls;
    Browser &m_box1;
    Browser &m_box2;
    const CallerSettings &m_settings;
    Listener &m_listener;
    Stamp m_stamp;
    std::optional<Diagnostics> m_diagnostics;
    QTimer m_diagnosticsTimer;
};
