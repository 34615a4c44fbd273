// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/sources/text_line_splitter.h"

QList<QByteArray> TextLineSplitter::feed(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        if (!m_dropping) {
            // The CR before the LF is not part of the line; count the line
            // without it, so that a line of exactly the limit passes.
            const qsizetype room = m_maxLineLength + 1 - m_partial.size();
            if (piece.size() > room)
                m_dropping = true;
            else
                m_partial.append(piece);
        }
        if (end < 0)
            break;
        if (!m_dropping) {
            if (m_partial.endsWith('\r'))
                m_partial.chop(1);
            if (m_partial.size() <= m_maxLineLength)
                lines.append(m_partial);
        }
        m_partial.clear();
        m_dropping = false;
        bytes = bytes.sliced(end + 1);
    }
    return lines;
}

void TextLineSplitter::reset()
{
    m_partial.clear();
    m_dropping = false;
}
