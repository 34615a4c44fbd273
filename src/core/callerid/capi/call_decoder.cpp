// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/capi/call_decoder.h"

#include "core/callerid/capi/capi_messages.h"
#include "core/callerid/link/line_number.h"
#include "core/files/windows1252.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype RecordLength = 106;
constexpr qsizetype NumberAreaOffset = 6;
constexpr qsizetype NumberAreaLength = 100;

// Positions count from 1, as the number structures' lengths do.
int byteAt(const QByteArray &area, qsizetype position)
{
    if (position < 1 || position > area.size())
        return 0;
    return static_cast<quint8>(area[position - 1]);
}

QString charactersAt(const QByteArray &area, qsizetype first, qsizetype last)
{
    last = qMin(last, area.size());
    if (first < 1 || last < first)
        return {};
    return Windows1252::decode(QByteArrayView(area).sliced(first - 1, last - first + 1));
}

QString callerFromOctets(const QByteArray &area, int L1, int L2, int o3, int o3a)
{
    if (L2 == 0)
        return u"???"_s;
    if (L2 >= 3)
        return LineNumber::callerDigits(charactersAt(area, L1 + 5, L1 + L2 + 2));

    // A withheld caller and one the network cannot tell are "Unbekannt",
    // as the network sources say; a restriction under another numbering
    // plan keeps its octet for the diagnostics.
    switch (o3a & 0x60) {
    case 0x20:
        if ((o3 & 0x0F) == 0x01 || o3 == 0)
            return u"Unbekannt"_s;
        return u"HideCode  "_s + QString::number(o3);
    case 0x40:
        return u"Unbekannt"_s;
    default:
        return {};
    }
}

} // namespace

QString dec2bin(qint64 mynum)
{
    if (mynum >= (qint64(1) << 31))
        return u"Too big"_s;

    QString digits;
    for (int i = 0;; ++i) {
        digits.prepend((mynum >> i) & 1 ? u'1' : u'0');
        if ((qint64(1) << (i + 1)) > mynum)
            break;
    }
    if (digits.size() < 8)
        digits.prepend(QString(8 - digits.size(), u'0'));
    return digits;
}

ConnectIndication decodeConnectInd(const QByteArray &body)
{
    QByteArray record = body.left(RecordLength);
    record.append(QByteArray(RecordLength - record.size(), '\0'));

    ConnectIndication call;
    call.plci = CapiMessages::readU32(record, 0);
    call.numberArea = record.sliced(NumberAreaOffset, NumberAreaLength);
    const QByteArray &area = call.numberArea;

    call.L1 = byteAt(area, 1);
    if (call.L1 > 0)
        call.calledmsn = LineNumber::calledNumber(charactersAt(area, 3, call.L1 + 1));

    call.L2 = byteAt(area, call.L1 + 2);
    call.o3 = byteAt(area, call.L1 + 3);
    call.o3a = byteAt(area, call.L1 + 4);
    call.callernr = callerFromOctets(area, call.L1, call.L2, call.o3, call.o3a);

    // The type of number's prefix belongs in front of digits only: a
    // marker with a "0" in front is no longer recognised as one.
    const bool digits = call.L2 >= 3 && !call.callernr.isEmpty();
    const QString typeOfNumber = dec2bin(call.o3).mid(1, 3);
    if (!digits)
        return call;
    if (typeOfNumber == u"010"_s)
        call.callernr.prepend(u"0"_s);
    else if (typeOfNumber == u"001"_s)
        call.callernr.prepend(u"00"_s);
    return call;
}
