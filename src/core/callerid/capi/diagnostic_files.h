// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// debug.txt and debug2.txt: what the last incoming call looked like, for
// someone looking into a call that was shown wrongly. Nothing reads them, so a
// failure is of no consequence; the results are there for tests. Each file is
// replaced whole, never left torn, but not forced to disk: losing the newest
// one in a power cut costs nothing.
namespace DiagnosticFiles {

// debug.txt: the number area's bytes as they are, then CR LF; a CR or LF
// among them is written as "?".
bool rewriteDebug(const QString &path, const QByteArray &numberArea);

// debug2.txt: callernr, calledmsn, L1, L2 and an empty line, callernr and
// calledmsn fileLineSafe; then the lines the call's handling noted, one
// after the other.
bool rewriteDebug2(const QString &path, const QString &callernr, const QString &calledmsn, int L1, int L2,
                   const QStringList &handlingLines = {});

// "3", the first character of callernr, one blank, and the value of its second
// character (0 unless a digit) with one blank in front.
QString checkLine(const QString &callernr);

} // namespace DiagnosticFiles
