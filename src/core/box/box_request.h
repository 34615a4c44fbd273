#pragma once

#include <QString>

// Every address the program sends to a box is built here, by plain joining of
// scheme, box address, fixed path and text. Nothing is escaped or checked:
// the browser component decides how to carry what it is given.
namespace BoxRequest {

// Which page of the box, or which of its commands, an address asks for.
enum class Page {
    StartPage,           // http://A
    StartingAddress,     // http:\\A, the pane's address at start-up
    Message,             // http://A/cgi-bin/message?T
    Screenshot,          // http://A/cgi-bin/screenshot
    CurrentEpg,          // http://A/cgi-bin/getcurrentepg
    StreamInfo,          // http://A/cgi-bin/streaminfo
    Pmt,                 // http://A/cgi-bin/getPMT?
    ReloadSettings,      // http://A/cgi-bin/reloadSettings
    Ftp,                 // ftp://A
    Telnet,              // telnet://A
    Box1Logo,            // http://A/logo.gif
    Box2Version,         // http://A/cgi-bin/info?version
    CallDoubledQuestion, // http://A/cgi-bin/message??T
};

QString address(Page page, const QString &boxAddress, const QString &text = {});

// The kind of a call notification, from the message style (one character)
// and whether the caller display's option "Popup" is selected.
QString messageKind(const QString &msgstyle, bool popupSelected);

// http://A/cgi-bin/message?K?T
QString callWithKind(const QString &boxAddress, const QString &kind, const QString &text);

} // namespace BoxRequest
