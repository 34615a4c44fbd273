// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/capi/line_frame.h"

#include <QByteArray>

#include <optional>
#include <utility>

// Cuts the byte stream from the other side of the line helper's pipe into
// frames. Total: any bytes give frames, "need more" or "corrupt". A frame of
// an unknown type, or whose payload does not fit its type, makes the stream
// corrupt for good: after it nothing on the stream can be trusted to start a
// frame.
class LineFrameDecoder final
{
public:
    void feed(const QByteArray &bytes);
    // The next complete frame, or nothing when more bytes are needed or the
    // stream is corrupt.
    std::optional<LineFrame> next();
    bool isCorrupt() const { return m_corrupt; }
    // Bytes received and not yet taken as frames.
    qsizetype pending() const { return m_buffer.size(); }

    static bool fits(LineFrame::Type type, const QByteArray &payload);

private:
    std::optional<LineFrame> corrupt();

    QByteArray m_buffer;
    bool m_corrupt = false;
};
