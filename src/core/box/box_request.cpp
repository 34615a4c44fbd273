#include "core/box/box_request.h"

using namespace Qt::StringLiterals;

namespace BoxRequest {

namespace {
const QString MessagePath = u"/cgi-bin/message?"_s;
}

QString address(Page page, const QString &boxAddress, const QString &text)
{
    const QString http = u"http://"_s + boxAddress;
    switch (page) {
    case Page::StartPage:
        return http;
    case Page::StartingAddress:
        return u"http:\\\\"_s + boxAddress;
    case Page::Message:
        return http + MessagePath + text;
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
        return http + MessagePath + u'?' + text;
    }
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
    return u"http://"_s + boxAddress + MessagePath + kind + u'?' + text;
}

} // namespace BoxRequest
