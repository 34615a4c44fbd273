// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The binary form of mynum, at least eight digits, most significant first;
// "Too big" from 2^31 on; a negative number gives its lowest bit alone. For an
// octet, characters 2 to 4 are bits 6 to 4, the type of number.
QString dec2bin(qint64 mynum);

// What an incoming call's CONNECT_IND says about the call.
struct ConnectIndication
{
    quint32 plci = 0;
    // The 100 bytes that follow the PLCI and the CIP value, zero-padded.
    QByteArray numberArea;
    int L1 = 0;  // length of the called party number structure
    int L2 = 0;  // length of the calling party number structure
    int o3 = 0;  // calling party number: type of number and numbering plan
    int o3a = 0; // calling party number: presentation and screening
    // Each character that a number cannot hold is "?" (see LineNumber).
    QString calledmsn;
    // The caller as written: digits with "0" or "00" in front for a national or
    // international number, or a marker text ("???", "ISDN Hidden",
    // "Unbekannt", "HideCode  " and the octet); may be empty. A character
    // other than a digit among the line's digits is "?".
    QString callernr;
};

// body: the bytes after the 8-byte header. Only the first 106 bytes count;
// bytes missing from a short body read as zero. A length that reaches past the
// 100-byte number area reads only up to its end, and a position past it reads
// as zero.
ConnectIndication decodeConnectInd(const QByteArray &body);
