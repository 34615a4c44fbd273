// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/box/equipment_settings.h"

#include <QString>

// Every address the program sends to a box is built here, by plain joining of
// scheme, box address, fixed path and text. Nothing is escaped or checked:
// the browser component decides how to carry what it is given. The one
// exception is "#" in a message text: left alone it would start the
// address's fragment and cut the text there, so it goes out as "%23".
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

// The address on an Enigma1 box, whose web interface the program was made for.
QString address(Page page, const QString &boxAddress, const QString &text = {});

// The address on a box of the given type. An Enigma2 box speaks its own web
// interface: a message is /web/message with the text percent-encoded (UTF-8;
// an escape such as "%0A" that is already in it stays as it is), and pages
// have their Enigma2 counterparts. Empty where an Enigma2 box has none.
QString address(EquipmentSettings::BoxType type, Page page, const QString &boxAddress, const QString &text = {});
// False for a page the box type has no counterpart of.
bool offers(EquipmentSettings::BoxType type, Page page);

// An Enigma2 information message that closes itself after timeoutSeconds, or
// stays until the viewer closes it with timeoutSeconds -1.
QString enigma2Message(const QString &boxAddress, const QString &text, int timeoutSeconds);
constexpr int Enigma2PopupSeconds = 10;
constexpr int Enigma2Stays = -1;

// The kind of a call notification, from the message style (one character)
// and whether the caller display's option "Popup" is selected.
QString messageKind(const QString &msgstyle, bool popupSelected);

// http://A/cgi-bin/message?K?T
QString callWithKind(const QString &boxAddress, const QString &kind, const QString &text);

} // namespace BoxRequest
