// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/sources/source_number.h"

using namespace Qt::StringLiterals;

QString SourceNumber::callernr(const QString &number)
{
    const QString trimmed = number.trimmed();
    QString digits;
    // A leading "+" becomes "00" before the digits: "+49 30 1234" gives "0049301234".
    if (trimmed.startsWith(u'+'))
        digits = u"00"_s;
    for (QChar c : trimmed) {
        // Separators, and a "+" anywhere in the number, are skipped. Any other character, such as
        // a letter in PRIVATE, makes the whole number Unbekannt.
        if (c >= u'0' && c <= u'9')
            digits.append(c);
        else if (c != u' ' && c != u'-' && c != u'/' && c != u'(' && c != u')' && c != u'+' && c != u'.')
            return u"Unbekannt"_s;
    }
    // No digits at all, or only the "00" from a lone "+", also gives Unbekannt.
    if (digits.isEmpty() || digits == u"00"_s)
        return u"Unbekannt"_s;
    return digits;
}
