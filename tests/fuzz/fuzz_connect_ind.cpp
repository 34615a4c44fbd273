// SPDX-License-Identifier: GPL-3.0-or-later
// Any body of a CONNECT_IND: the lengths inside it are the sender's word and
// may point anywhere; decoding reads only the 106 bytes it owns.

#include "core/callerid/capi/call_decoder.h"
#include "core/callerid/capi/capi_messages.h"
#include "core/callerid/link/line_number.h"
#include "core/files/windows1252.h"
#include "fuzz_support.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QByteArray zeroPadded(const QByteArray &bytes, qsizetype from, qsizetype length)
{
    QByteArray part = bytes.mid(from, length);
    part.append(QByteArray(length - part.size(), '\0'));
    return part;
}

bool isBinary(const QString &digits)
{
    for (const QChar c : digits) {
        if (c != u'0' && c != u'1')
            return false;
    }
    return true;
}

void checkBinary(qint64 number)
{
    const QString digits = dec2bin(number);
    if (number >= (qint64(1) << 31)) {
        FUZZ_CHECK(digits == u"Too big"_s);
        return;
    }
    FUZZ_CHECK(digits.size() >= 8);
    FUZZ_CHECK(isBinary(digits));
    if (number >= 0) {
        bool ok = false;
        FUZZ_CHECK(digits.toLongLong(&ok, 2) == number && ok);
        FUZZ_CHECK(digits.size() == 8 || digits.front() == u'1');
    } else {
        FUZZ_CHECK(digits.size() == 8);
        FUZZ_CHECK(digits.back() == ((number & 1) ? u'1' : u'0'));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = FuzzSupport::rawBytes(data, size);
    const ConnectIndication call = decodeConnectInd(body);

    FUZZ_CHECK(call.plci == CapiMessages::readU32(body, 0));
    FUZZ_CHECK(call.numberArea == zeroPadded(body, 6, 100));
    const QByteArray &area = call.numberArea;
    FUZZ_CHECK(call.L1 == static_cast<quint8>(area[0]));
    for (const int octet : {call.L2, call.o3, call.o3a})
        FUZZ_CHECK(octet >= 0 && octet <= 255);

    // The called number is the L1 - 1 characters after its type octet, cut at
    // the end of the area, each one a number cannot hold made "?".
    const qsizetype msnLength = std::clamp<qsizetype>(qMin(call.L1 + 1, 100) - 2, 0, 98);
    FUZZ_CHECK(call.calledmsn ==
               (call.L1 > 0 ? LineNumber::calledNumber(Windows1252::decode(QByteArrayView(area).sliced(2, msnLength)))
                            : QString()));
    // Nothing from the line reaches a file or a request raw.
    for (const QString &text : {call.calledmsn, call.callernr}) {
        for (const QChar c : text)
            FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'%' && c != u'&');
    }

    // A caller number with digits ends in them; the prefix for the type of
    // number is at most "00".
    if (call.L2 >= 3) {
        const qsizetype first = call.L1 + 4; // position L1 + 5, counted from 1
        const QString digits = first < 100 ? Windows1252::decode(QByteArrayView(area).sliced(
                                                 first, qMin<qsizetype>(100, call.L1 + call.L2 + 2) - first))
                                           : QString();
        FUZZ_CHECK(call.callernr.endsWith(LineNumber::callerDigits(digits)));
        FUZZ_CHECK(call.callernr.size() <= digits.size() + 2);
    } else if (call.L2 == 0) {
        FUZZ_CHECK(call.callernr.endsWith(u"???"_s));
    }

    const ConnectIndication again = decodeConnectInd(body);
    FUZZ_CHECK(again.callernr == call.callernr && again.calledmsn == call.calledmsn);

    checkBinary(call.o3);
    checkBinary(static_cast<qint64>(CapiMessages::readLittleEndian(body, 0, 4)) - (qint64(1) << 31));
    checkBinary(static_cast<qint32>(call.plci));
    return 0;
}
