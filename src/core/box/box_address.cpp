// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/box_address.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Wraps text in German quotation marks „…“ for the user-facing messages.
QString quoted(QStringView text)
{
    return u"„"_s + text.toString() + u"“"_s;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Empty text counts as no number. A bare ":" port and empty labels are therefore never taken as
// digits.
bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), isAsciiDigit);
}

// The format the dialog always asked for; only a user who types a dotted
// number gets to read it.
const QString Ipv4Format = u"Eine IP-Adresse hat das Format xxx.xxx.xxx.xxx: vier Zahlen von 0 bis 255, durch Punkte "
                           u"getrennt (z.B. 192.168.0.1)."_s;
// refused() appends this to every refusal.
const QString Forms = u"Erlaubt sind der Name der Box (z.B. dm7025.fritz.box), ihre IPv4-Adresse (z.B. 192.168.0.1) "
                      u"oder ihre IPv6-Adresse in eckigen Klammern (z.B. [fd00::1]), wahlweise mit :Port dahinter "
                      u"und Benutzer:Passwort@ davor."_s;

// A number with a leading zero is read as octal by the web engine, as
// browsers do: "192.168.000.010" would reach 192.168.0.8.
QString ipv4Problem(const QString &host)
{
    // split keeps empty parts. "192.168..1" gives four parts with one empty, so it reports a
    // missing number rather than a wrong count.
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4)
        return u"Die IP-Adresse "_s + quoted(host) + u" hat nicht vier Zahlen. "_s + Ipv4Format;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return u"In der IP-Adresse "_s + quoted(host) + u" fehlt eine Zahl. "_s + Ipv4Format;
        // "0" alone passes, but "010" is refused.
        if (part.size() > 1 && part.startsWith(u'0'))
            return u"In der IP-Adresse "_s + quoted(host) + u" beginnt die Zahl "_s + quoted(part) +
                   u" mit einer Null; bitte ohne führende Nullen eingeben. "_s + Ipv4Format;
        // The length test catches long digit runs before toInt could overflow. "256" has three
        // digits but fails on its value.
        if (part.size() > 3 || part.toInt() > 255)
            return u"In der IP-Adresse "_s + quoted(host) + u" ist die Zahl "_s + quoted(part) +
                   u" größer als 255. "_s + Ipv4Format;
    }
    return {};
}

bool isHostNameCharacter(QChar c)
{
    // ASCII allows only letters, digits, '-' and '_'. Beyond ASCII, any letter or digit is
    // accepted, so names with umlauts pass.
    return (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'-' || c == u'_')) ||
           (c.unicode() >= 0x80 && c.isLetterOrNumber());
}

QString hostNameProblem(const QString &host)
{
    if (host.size() > 253)
        return u"Der Name der Box ist länger als 253 Zeichen."_s;
    for (const QString &label : host.split(u'.')) {
        if (label.isEmpty())
            return u"Im Namen "_s + quoted(host) +
                   u" stehen zwei Punkte hintereinander oder ein Punkt am Anfang "
                   u"oder Ende."_s;
        if (label.size() > 63)
            return u"Im Namen "_s + quoted(host) + u" ist ein Teil zwischen zwei Punkten länger als 63 Zeichen."_s;
        // Reports the first character in the label that is not allowed.
        if (const auto bad = std::find_if_not(label.cbegin(), label.cend(), isHostNameCharacter); bad != label.cend())
            return u"Der Name "_s + quoted(host) + u" enthält das Zeichen "_s + quoted(QString(*bad)) +
                   u"; ein Name besteht nur aus Buchstaben, Ziffern, Bindestrichen und Punkten."_s;
        if (label.startsWith(u'-') || label.endsWith(u'-'))
            return u"Im Namen "_s + quoted(host) + u" beginnt oder endet ein Teil mit einem Bindestrich."_s;
    }
    return {};
}

// QUrl's strict host parsing does the validation. The colon test rejects hosts that parse as
// names, such as "fritz.box", which QUrl accepts without a colon.
bool isValidIpv6(const QString &host)
{
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(host, QUrl::StrictMode);
    return url.isValid() && url.host().contains(u':');
}

bool looksLikeIpv6(QStringView text)
{
    // "fd00::1" qualifies, but "box:80" does not because of 'o' and 'x'.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return isAsciiDigit(c) || (c.toLower() >= u'a' && c.toLower() <= u'f') || c == u':' || c == u'.';
    });
}

BoxAddress::Checked refused(const QString &problem)
{
    // Every refusal carries no address, plus the problem, a blank line and the list of allowed
    // forms.
    return {std::nullopt, problem + u"\n\n"_s + Forms};
}

// What comes after the host: nothing, or ":port".
QString portProblem(QStringView rest, std::optional<quint16> &port)
{
    // With nothing after the host, port stays empty.
    if (rest.isEmpty())
        return {};
    if (rest.front() != u':')
        return u"Nach der Adresse der Box steht noch "_s + quoted(rest) +
               u". Pfade, Leerzeichen und weitere Angaben gehören nicht in die Box-Adresse."_s;
    const QStringView digits = rest.mid(1);
    if (digits.isEmpty())
        return u"Nach dem Doppelpunkt fehlt die Portnummer."_s;
    if (!allDigits(digits)) {
        // ":80/path" names the port "80" and the leftover "/path". ":x80" has no leading digits,
        // so it is called not a number.
        const qsizetype end = std::find_if_not(digits.cbegin(), digits.cend(), isAsciiDigit) - digits.cbegin();
        if (end > 0)
            return u"Nach der Portnummer "_s + quoted(digits.left(end)) + u" steht noch "_s + quoted(digits.mid(end)) +
                   u". Pfade, Leerzeichen und weitere Angaben gehören nicht in die Box-Adresse."_s;
        return u"Die Portnummer "_s + quoted(digits) + u" ist keine Zahl."_s;
    }
    // More than five digits is refused outright, even "000080", so toInt cannot overflow. "00080"
    // reads as 80 and passes.
    const int value = digits.size() > 5 ? 0 : digits.toInt();
    if (value < 1 || value > 65535)
        return u"Die Portnummer "_s + quoted(digits) + u" liegt nicht zwischen 1 und 65535."_s;
    port = quint16(value);
    return {};
}

} // namespace

BoxAddress::Checked BoxAddress::check(const QString &text)
{
    if (text.isEmpty())
        return refused(u"Es ist keine Box-Adresse eingetragen."_s);
    // Any whitespace or unprintable character ends the check. Only a plain space gets its own
    // wording.
    if (const auto bad = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace() || !c.isPrint(); });
        bad != text.cend())
        return refused(u"Die Box-Adresse "_s + quoted(text) +
                       (*bad == u' ' ? u" enthält ein Leerzeichen."_s : u" enthält ein unsichtbares Zeichen."_s));
    if (const qsizetype scheme = text.indexOf(u"://"_s); scheme > 0 || text.contains(u":\\\\"_s))
        return refused(u"Die Box-Adresse "_s + quoted(text) + u" beginnt mit "_s +
                       quoted(text.left(text.indexOf(u':') + 1)) +
                       u". Bitte nur die Adresse der Box selbst eingeben, ohne http:// davor."_s);

    BoxAddress address;
    QStringView rest(text);
    // The last '@' is used, so a password may contain '@'. "u:p@ss@box" gives the user info
    // "u:p@ss" and the host "box".
    if (const qsizetype at = rest.lastIndexOf(u'@'); at >= 0) {
        const QStringView userInfo = rest.left(at);
        static const QStringView notInUserInfo = u"/\\?#[]";
        if (userInfo.isEmpty() || userInfo.front() == u':')
            return refused(u"Vor dem @ in der Box-Adresse fehlt der Benutzername."_s);
        if (const auto bad =
                std::find_if(userInfo.cbegin(), userInfo.cend(), [](QChar c) { return notInUserInfo.contains(c); });
            bad != userInfo.cend())
            return refused(u"Benutzer und Passwort vor dem @ dürfen das Zeichen "_s + quoted(QString(*bad)) +
                           u" nicht enthalten."_s);
        address.userInfo = userInfo.toString();
        rest = rest.mid(at + 1);
    }

    // For "[fd00::1]:80" the host is "fd00::1" and ":80" is left over for the port check.
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return refused(u"Der IPv6-Adresse "_s + quoted(rest) + u" fehlt die schließende Klammer ]."_s);
        address.host = rest.mid(1, close - 1).toString();
        if (!isValidIpv6(address.host))
            return refused(u"Zwischen den eckigen Klammern steht mit "_s + quoted(address.host) +
                           u" keine gültige IPv6-Adresse."_s);
        rest = rest.mid(close + 1);
    } else {
        // The host ends at the first ':', '/', '\\', '?' or '#'. Whatever follows goes to
        // portProblem, which refuses anything but ":port".
        const qsizetype end =
            std::find_if(rest.cbegin(), rest.cend(), [](QChar c) { return QStringView(u":/\\?#").contains(c); }) -
            rest.cbegin();
        address.host = rest.left(end).toString();
        rest = rest.mid(end);
        // For "fd00::1" the host is "fd00" and the rest is "::1". Together they look like IPv6, so
        // the user is told to add brackets. "box:80" has a single colon and is read as a port.
        if (rest.startsWith(u':') && rest.mid(1).contains(u':') &&
            looksLikeIpv6(QString(address.host + rest.toString())))
            return refused(u"Die Box-Adresse "_s + quoted(text) +
                           u" sieht aus wie eine IPv6-Adresse: diese bitte in eckige Klammern setzen, z.B. [fd00::1] "
                           u"oder [fd00::1]:80."_s);
        if (address.host.isEmpty())
            return refused(u"In der Box-Adresse "_s + quoted(text) + u" fehlt der Name oder die IP-Adresse der Box."_s);
        const QStringList labels = address.host.split(u'.');
        const bool dottedNumber =
            std::all_of(labels.cbegin(), labels.cend(),
                        [](const QString &label) { return label.isEmpty() || allDigits(label); }) &&
            std::any_of(labels.cbegin(), labels.cend(), [](const QString &label) { return allDigits(label); });
        if (const QString problem = dottedNumber ? ipv4Problem(address.host) : hostNameProblem(address.host);
            !problem.isEmpty())
            return refused(problem);
    }
    // This port check applies to both the bracketed and the plain host.
    if (const QString problem = portProblem(rest, address.port); !problem.isEmpty())
        return refused(problem);
    // Success carries the address and an empty problem text.
    return {address, {}};
}

QString BoxAddress::hostInAddress() const
{
    // When isIpv6() holds, the brackets are put back for use in host:port form, so "fd00::1"
    // becomes "[fd00::1]".
    return isIpv6() ? u'[' + host + u']' : host;
}
