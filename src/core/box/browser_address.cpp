// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/browser_address.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace BrowserAddress {

QUrl toUrl(const QString &address)
{
    static const QRegularExpression backslashedHttp(u"^(https?):[/\\\\]{2}"_s,
                                                    QRegularExpression::CaseInsensitiveOption);
    QString text = address;
    const QRegularExpressionMatch match = backslashedHttp.match(text);
    if (match.hasMatch())
        text.replace(0, match.capturedLength(), match.captured(1) + u"://"_s);
    // The tolerant parser percent-encodes blanks, control characters and
    // non-ASCII (as UTF-8). Given a single "%" that starts no escape it
    // encodes every "%", the escapes too, so such a "%" is encoded first.
    static const QRegularExpression loneEscape(u"%(?![0-9A-Fa-f]{2})"_s);
    text.replace(loneEscape, u"%25"_s);
    return QUrl(text, QUrl::TolerantMode);
}

Handling handlingOf(const QUrl &url)
{
    if (!url.isValid())
        return Handling::Ignore;
    const QString scheme = url.scheme();
    if (scheme == u"http"_s || scheme == u"https"_s)
        return url.host().isEmpty() ? Handling::Ignore : Handling::Fetch;
    if (scheme == u"ftp"_s || scheme == u"telnet"_s || scheme == u"mailto"_s)
        return Handling::External;
    return Handling::Ignore;
}

} // namespace BrowserAddress
