// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/capi/diagnostic_files.h"

#include "core/files/file_line_safe.h"
#include "core/files/text_file.h"

using namespace Qt::StringLiterals;

namespace DiagnosticFiles {

bool rewriteDebug(const QString &path, const QByteArray &numberArea)
{
    // The bytes stay as they came, except that the line's bytes never end the
    // file's one line early.
    QByteArray bytes = numberArea;
    // Each CR or LF becomes one '?', so every byte keeps its offset; for example "49\r1" is
    // written as "49?1".
    bytes.replace('\r', '?').replace('\n', '?');
    return TextFile::writeBytesUnsynced(path, bytes + "\r\n");
}

bool rewriteDebug2(const QString &path, const QString &callernr, const QString &calledmsn, int L1, int L2,
                   const QStringList &handlingLines)
{
    // The empty fifth entry is the blank line that divides the four values from the handling steps
    // that follow it.
    const QStringList lines = QStringList{fileLineSafe(callernr), fileLineSafe(calledmsn), QString::number(L1),
                                          QString::number(L2), QString()} +
                              handlingLines;
    return TextFile::writeBytesUnsynced(path, TextFile::joinLines(lines));
}

QString checkLine(const QString &callernr)
{
    const QChar second = callernr.size() >= 2 ? callernr[1] : QChar();
    // A callernr shorter than two characters, or whose second character is not an ASCII digit,
    // gives 0. For example, "0711" yields "30  7", "+" yields "3+  0", and "" yields "3  0".
    const int value = second >= u'0' && second <= u'9' ? second.unicode() - u'0' : 0;
    return u"3"_s + callernr.left(1) + u"  "_s + QString::number(value);
}

} // namespace DiagnosticFiles
