// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Cuts a byte stream into lines at LF, without the LF and a CR before it.
// A line longer than the limit is dropped whole, up to its end, so that a
// source that never sends a line break cannot make the program hoard memory.
class TextLineSplitter final
{
public:
    explicit TextLineSplitter(qsizetype maxLineLength) : m_maxLineLength(maxLineLength) {}

    QList<QByteArray> feed(QByteArrayView bytes);
    // A new connection: what was left of the last one is no line.
    void reset();

private:
    qsizetype m_maxLineLength;
    QByteArray m_partial;
    bool m_dropping = false;
};
