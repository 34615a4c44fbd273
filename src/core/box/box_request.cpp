// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/box_request.h"

using namespace Qt::StringLiterals;

namespace BoxRequest {

namespace {
// Shared by the Enigma1 message pages and callWithKind; its trailing "?" starts the query, so
// everything joined after it becomes the whole query.
const QString MessagePath = u"/cgi-bin/message?"_s;

QString wholeText(const QString &text)
{
    // Only "#" changes; "&", "+", blanks and line breaks stay as they are, for
    // BrowserAddress::toUrl and QUrl to carry. It works on a copy, so the caller's text is
    // untouched.
    return QString(text).replace(u'#', u"%23"_s);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Everything but letters, digits and "-._~" percent-encoded as UTF-8, so that
// blanks, "#", "&", "+" and "?" reach the box as text; a "%" that starts an
// escape already stays, so "%0A" still breaks the line.
QString queryValue(const QString &text)
{
    // Works on the UTF-8 bytes, so "ä" becomes "%C3%A4" and "a b#c" becomes "a%20b%23c".
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        // A "%" is kept only when two hex digits follow it; a lone "%" or "%G1" gives "%25".
        const bool escape = c == '%' && i + 2 < bytes.size() && isHexDigit(bytes[i + 1]) && isHexDigit(bytes[i + 2]);
        if (unreserved || escape)
            out.append(c);
        else
            out.append('%').append(QByteArray(1, c).toHex().toUpper());
    }
    // Every byte appended is ASCII, so Latin-1 decoding gives back the same characters.
    return QString::fromLatin1(out);
}
} // namespace

QString address(Page page, const QString &boxAddress, const QString &text)
{
    QString http = u"http://"_s + boxAddress;
    switch (page) {
    case Page::StartPage:
        return http;
    case Page::StartingAddress:
        return u"http:\\\\"_s + boxAddress;
    case Page::Message:
        return http + MessagePath + wholeText(text);
    case Page::Screenshot:
        return http + u"/cgi-bin/screenshot"_s;
    case Page::CurrentEpg:
        return http + u"/cgi-bin/getcurrentepg"_s;
    case Page::StreamInfo:
        return http + u"/cgi-bin/streaminfo"_s;
    case Page::Pmt:
        return http + u"/cgi-bin/getPMT?"_s;
    case Page::ReloadSettings:
        return http + u"/cgi-bin/reloadSettings"_s;
    case Page::Ftp:
        return u"ftp://"_s + boxAddress;
    case Page::Telnet:
        return u"telnet://"_s + boxAddress;
    case Page::Box1Logo:
        return http + u"/logo.gif"_s;
    case Page::Box2Version:
        return http + u"/cgi-bin/info?version"_s;
    case Page::CallDoubledQuestion:
        return http + MessagePath + u'?' + wholeText(text);
    }
    // Reached only for a value outside the enum.
    return http;
}

QString messageKind(const QString &msgstyle, bool popupSelected)
{
    if (msgstyle == u"0"_s)
        return popupSelected ? u"message?popup="_s : u"nmsg?"_s;
    if (msgstyle == u"1"_s)
        return popupSelected ? u"popup?"_s : u"message?nmsg="_s;
    return u"popup?"_s;
}

QString callWithKind(const QString &boxAddress, const QString &kind, const QString &text)
{
    return u"http://"_s + boxAddress + MessagePath + kind + u'?' + wholeText(text);
}

QString enigma2Message(const QString &boxAddress, const QString &text, int timeoutSeconds)
{
    // Type 1 and the timeout come after the text; Enigma2Stays gives "timeout=-1".
    return u"http://"_s + boxAddress + u"/web/message?text="_s + queryValue(text) + u"&type=1&timeout="_s +
           QString::number(timeoutSeconds);
}

bool offers(EquipmentSettings::BoxType type, Page page)
{
    // Agrees with the typed address overload: Pmt is the only page that yields an empty address
    // for a box that is not Enigma1.
    return type == EquipmentSettings::BoxType::Enigma1 || page != Page::Pmt;
}

QString address(EquipmentSettings::BoxType type, Page page, const QString &boxAddress, const QString &text)
{
    // Enigma1 addresses are exactly those of the one-type overload.
    if (type == EquipmentSettings::BoxType::Enigma1)
        return address(page, boxAddress, text);
    QString http = u"http://"_s + boxAddress;
    switch (page) {
    case Page::StartPage:
    case Page::StartingAddress:
        return http + u'/';
    case Page::Message:
    case Page::CallDoubledQuestion:
        // Both message pages keep the message on screen until it is closed; the doubled "?" has no
        // Enigma2 form.
        return enigma2Message(boxAddress, text, Enigma2Stays);
    case Page::Screenshot:
        return http + u"/grab?format=jpg"_s;
    case Page::CurrentEpg:
        return http + u"/web/getcurrent"_s;
    case Page::StreamInfo:
        return http + u"/web/signal"_s;
    case Page::Pmt:
        return QString();
    case Page::ReloadSettings:
        return http + u"/web/servicelistreload?mode=0"_s;
    case Page::Box1Logo:
        return http + u"/web/about"_s;
    case Page::Box2Version:
        return http + u"/web/deviceinfo"_s;
    case Page::Ftp:
    case Page::Telnet:
        // Ftp and Telnet do not go through the web interface, so they stay as for Enigma1.
        return address(page, boxAddress, text);
    }
    // Reached only for a value outside the enum.
    return http + u'/';
}

} // namespace BoxRequest
