#include "core/callerid/handling/call_handler.h"

#include "core/callerid/calllist/call_list_model.h"
#include "core/callerid/capi/call_decoder.h"
#include "core/callerid/capi/diagnostic_files.h"
#include "core/callerid/handling/call_text.h"
#include "core/callerid/link/line_number.h"
#include "core/callerid/naming/origin_lookup.h"
#include "core/files/file_names.h"
#include "core/platform/browser.h"
#include "core/platform/clock.h"
#include "core/program/locale_texts.h"

using namespace Qt::StringLiterals;

CallHandler::CallHandler(const ProgramDirectory &programDirectory, Clock &clock, CallListModel &calls, Browser &box1,
                         Browser &box2, const CallerSettings &settings, Listener &listener)
    : m_programDirectory(programDirectory), m_phoneBook(m_programDirectory.file(FileNames::PhoneBook)), m_clock(clock),
      m_calls(calls), m_box1(box1), m_box2(box2), m_settings(settings), m_listener(listener)
{}

void CallHandler::incomingCall(const CapiHeader &, const QByteArray &body, bool announce)
{
    const ConnectIndication call = decodeConnectInd(body);
    const QString debug2 = m_programDirectory.file(FileNames::Debug2);
    DiagnosticFiles::rewriteDebug(m_programDirectory.file(FileNames::Debug), call.numberArea);
    DiagnosticFiles::rewriteDebug2(debug2, call.callernr, call.calledmsn, call.L1, call.L2);
    report(call.plci, call.callernr, call.calledmsn, announce,
           [&debug2](const QString &line) { DiagnosticFiles::appendDebug2(debug2, line); });
}

void CallHandler::incomingCall(const CallSourceEvent &call, bool announce)
{
    // The diagnostic files show a CAPI message's number area; a call from
    // the network has none. Its caller is digits or a marker already; the
    // line it names comes as the source wrote it.
    report(call.callId, call.callernr, LineNumber::calledNumber(call.calledmsn), announce, [](const QString &) {});
}

void CallHandler::report(quint32 callId, const QString &callernr, const QString &calledmsn, bool announce,
                         const std::function<void(const QString &)> &diagnose)
{
    if (announce && m_settings.prgpop == 1)
        m_listener.bringUp();

    // A copy: bringing the window up may let an edit in meanwhile.
    const CallerSettings settings = m_settings;
    const QString msntext = msnText(calledmsn, settings);
    diagnose(u"1"_s);

    const QString callercountry = OriginLookup::country(m_programDirectory, callernr);
    diagnose(u"2"_s);
    const QString callername = m_phoneBook.lookupName(callernr);
    diagnose(DiagnosticFiles::checkLine(callernr));
    const QString callerarea = OriginLookup::area(m_programDirectory, callernr, settings.country);
    diagnose(u"4"_s);

    const QDateTime now = m_clock.now();
    const QString dateText = LocaleTexts::dateText(now.date());
    const QString timeText = LocaleTexts::timeText(now.time());
    const QString callline = composeCallLine(callernr, callername, msntext, dateText, timeText);
    diagnose(callline);

    notify(callId, callline, callernr, calledmsn, msntext, callername, callerarea, callercountry, settings, dateText,
           timeText, announce);
}

void CallHandler::notify(quint32 callId, const QString &callline, const QString &callernr, const QString &calledmsn,
                         const QString &msntext, const QString &callername, const QString &callerarea,
                         const QString &callercountry, const CallerSettings &settings, const QString &dateText,
                         const QString &timeText, bool announce)
{
    if (!passesCallerFilter(callernr, settings) || !passesMsnFilter(calledmsn, settings)) {
        // No row, but its end still belongs in the log under its own line.
        m_calls.rememberCall(callId, callline);
        return;
    }
    m_calls.addCallRow(callline, callId);
    if (!announce)
        return;

    const QString calltext =
        composeCallText(callernr, callername, callerarea, callercountry, msntext, settings, dateText, timeText);
    m_listener.showCall(calltext);
    if (CallerSettings::ticked(settings.showmsg2box))
        m_listener.showPopup(calltext);
    for (const BoxNotification &request : notificationRequests(calledmsn, calltext, settings))
        (request.box == 1 ? m_box1 : m_box2).navigate(request.address);
}

void CallHandler::callEnd(quint32 callId, quint16 reason)
{
    const bool written = m_calls.endCallRow(callId, reasonText(reason), m_programDirectory.file(FileNames::CallLog));
    m_listener.reportCallLogged(written);
}
