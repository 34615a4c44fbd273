// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/locale_texts.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace LocaleTexts {

QString timeText(const QTime &time)
{
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The long format may name the time zone; the program never shows it.
    static const QRegularExpression TimeZone(u"\\s*t+\\s*"_s);
    format.remove(TimeZone);
    if (!format.contains(u's'))
        format = locale.timeFormat(QLocale::ShortFormat).replace(u"mm"_s, u"mm:ss"_s);
    return locale.toString(time, format.trimmed());
}

QString dateText(const QDate &date)
{
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(u"yyyy"_s))
        format.replace(u"yy"_s, u"yyyy"_s);
    return locale.toString(date, format);
}

} // namespace LocaleTexts
