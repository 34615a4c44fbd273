// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/handling/call_handler.h"

#include "core/callerid/calllist/call_list_model.h"
#include "core/callerid/capi/call_decoder.h"
#include "core/callerid/capi/diagnostic_files.h"
#include "core/callerid/handling/call_text.h"
#include "core/callerid/link/line_number.h"
#include "core/files/file_names.h"
#include "core/platform/browser.h"
#include "core/platform/clock.h"
#include "core/program/locale_texts.h"

using namespace Qt::StringLiterals;

CallHandler::CallHandler(const ProgramDirectory &programDirectory, Clock &clock, CallListModel &calls, Browser &box1,
                         Browser &box2, const CallerSettings &settings, Listener &listener)
    : m_programDirectory(programDirectory), m_phoneBook(m_programDirectory.file(FileNames::PhoneBook)),
      m_origins(m_programDirectory), m_clock(clock), m_calls(calls), m_box1(box1), m_box2(box2), m_settings(settings),
      m_listener(listener)
{
    // A burst of calls writes the files once, for its last call: each call
    // replaces what the one before it wrote anyway.
    m_diagnosticsTimer.setSingleShot(true);
    m_diagnosticsTimer.setInterval(0);
    QObject::connect(&m_diagnosticsTimer, &QTimer::timeout, &m_diagnosticsTimer, [this] { writeDiagnostics(); });
}

CallHandler::~CallHandler()
{
    writeDiagnostics();
}

void CallHandler::incomingCall(const CapiHeader &, const QByteArray &body, bool announce, qint64 waitedMs)
{
    const ConnectIndication call = decodeConnectInd(body);
    QStringList steps;
    report(call.plci, call.callernr, call.calledmsn, announce, waitedMs, &steps);
    m_diagnostics = Diagnostics{call.numberArea, call.callernr, call.calledmsn, call.L1, call.L2, std::move(steps)};
    m_diagnosticsTimer.start();
}

void CallHandler::incomingCall(const CallSourceEvent &call, bool announce, qint64 waitedMs)
{
    // The diagnostic files show a CAPI message's number area; a call from
    // the network has none. Its caller is digits or a marker already; the
    // line it names comes as the source wrote it.
    report(call.callId, call.callernr, LineNumber::calledNumber(call.calledmsn), announce, waitedMs, nullptr);
}

void CallHandler::report(quint32 callId, const QString &callernr, const QString &calledmsn, bool announce,
                         qint64 waitedMs, QStringList *steps)
{
    const auto note = [steps](const QString &line) {
        if (steps)
            steps->append(line);
    };
    const CallerSettings settings = m_settings;
    const QString msntext = msnText(calledmsn, settings);
    note(u"1"_s);

    const QString callercountry = m_origins.country(callernr);
    note(u"2"_s);
    const QString callername = m_phoneBook.lookupName(callernr);
    note(DiagnosticFiles::checkLine(callernr));
    const QString callerarea = m_origins.area(callernr, settings.country);
    note(u"4"_s);

    // The box's text holds the date and the time only where the settings
    // say so; formatting them waits until after its request otherwise.
    const QDateTime now = m_clock.now().addMSecs(-waitedMs);
    const bool shown = passesCallerFilter(callernr, settings) && passesMsnFilter(calledmsn, settings);
    QString calltext;
    if (announce && shown) {
        const bool stamped = CallerSettings::ticked(settings.showdate) || CallerSettings::ticked(settings.showtime);
        const Stamp stamp = stamped ? stampOf(now) : Stamp();
        calltext = composeCallText(callernr, callername, callerarea, callercountry, msntext, settings, stamp.dateText,
                                   stamp.timeText);
        for (const BoxNotification &request : notificationRequests(calledmsn, calltext, settings))
            (request.box == 1 ? m_box1 : m_box2).navigate(request.address);
    }
    const Stamp &stamp = stampOf(now);
    const QString callline = composeCallLine(callernr, callername, msntext, stamp.dateText, stamp.timeText);
    note(callline);

    // "Bring the window up" is for every call, whatever the filters say.
    if (announce && settings.prgpop == 1)
        m_listener.bringUp();
    if (!shown) {
        // No row, but its end still belongs in the log under its own line.
        m_calls.rememberCall(callId, callline);
        return;
    }
    m_calls.addCallRow(callline, callId);
    if (!announce)
        return;
    m_listener.showCall(calltext);
    if (CallerSettings::ticked(settings.showmsg2box))
        m_listener.showPopup(calltext, {.callernr = callernr,
                                        .callername = callername,
                                        .origin = callerarea.isEmpty() ? callercountry : callerarea,
                                        .msntext = msntext,
                                        .timeText = stamp.timeText});
}

const CallHandler::Stamp &CallHandler::stampOf(const QDateTime &now)
{
    // Formatting by the locale costs more than the rest of naming a call;
    // the calls of one second share the texts.
    const QLocale locale;
    const QTime time = now.time();
    const QTime second(time.hour(), time.minute(), time.second());
    if (m_stamp.date != now.date() || m_stamp.second != second || m_stamp.locale != locale)
        m_stamp = {now.date(), second, locale, LocaleTexts::dateText(now.date()), LocaleTexts::timeText(time)};
    return m_stamp;
}

void CallHandler::writeDiagnostics()
{
    m_diagnosticsTimer.stop();
    const std::optional<Diagnostics> call = std::exchange(m_diagnostics, std::nullopt);
    if (!call)
        return;
    DiagnosticFiles::rewriteDebug(m_programDirectory.file(FileNames::Debug), call->numberArea);
    DiagnosticFiles::rewriteDebug2(m_programDirectory.file(FileNames::Debug2), call->callernr, call->calledmsn,
                                   call->L1, call->L2, call->steps);
}

void CallHandler::callEnd(quint32 callId, quint16 reason)
{
    const bool written = m_calls.endCallRow(callId, reasonText(reason), m_programDirectory.file(FileNames::CallLog));
    m_listener.reportCallLogged(written);
}
