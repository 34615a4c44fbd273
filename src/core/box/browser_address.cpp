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
    // A lone "%" is encoded here: the tolerant parser would encode every "%"
    // of the address once it meets one, and "%0A" would arrive as text.
    static const QRegularExpression lonePercent(u"%(?![0-9A-Fa-f]{2})"_s);
    text.replace(lonePercent, u"%25"_s);
    // The tolerant parser percent-encodes blanks, control characters and
    // non-ASCII (as UTF-8).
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
