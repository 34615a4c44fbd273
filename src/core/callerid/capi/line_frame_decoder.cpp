// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/capi/line_frame_decoder.h"

using Type = LineFrame::Type;

namespace {

// The payload lengths a frame of this type may announce; nothing for a byte
// that is no type at all.
std::optional<std::pair<qsizetype, qsizetype>> lengthRange(quint8 typeByte)
{
    switch (static_cast<Type>(typeByte)) {
    case Type::Register:
        return std::pair<qsizetype, qsizetype>{6, 6};
    case Type::Release:
    case Type::NotInstalled:
        return std::pair<qsizetype, qsizetype>{0, 0};
    case Type::Registered:
    case Type::Refused:
    case Type::Lost:
    case Type::Released:
        return std::pair<qsizetype, qsizetype>{2, 2};
    case Type::Put:
    case Type::Message:
        return std::pair<qsizetype, qsizetype>{LineFrame::MinMessageLength, LineFrame::MaxMessageLength};
    }
    return std::nullopt;
}

} // namespace

void LineFrameDecoder::feed(const QByteArray &bytes)
{
    if (!m_corrupt)
        m_buffer.append(bytes);
}

bool LineFrameDecoder::fits(Type type, const QByteArray &payload)
{
    const auto range = lengthRange(quint8(type));
    if (!range || payload.size() < range->first || payload.size() > range->second)
        return false;
    if (type == Type::Put || type == Type::Message)
        return LineFrame::isCapiMessage(payload);
    return true;
}

std::optional<LineFrame> LineFrameDecoder::next()
{
    if (m_corrupt || m_buffer.isEmpty())
        return std::nullopt;
    // A stream gone wrong shows at the first byte that cannot start a frame,
    // or at a length its type never has: no waiting for 64 KB that never come.
    const auto range = lengthRange(quint8(m_buffer[0]));
    if (!range)
        return corrupt();
    if (m_buffer.size() < LineFrame::HeaderLength)
        return std::nullopt;
    const qsizetype length = quint8(m_buffer[1]) | quint8(m_buffer[2]) << 8;
    if (length < range->first || length > range->second)
        return corrupt();
    if (m_buffer.size() < LineFrame::HeaderLength + length)
        return std::nullopt;
    LineFrame frame{static_cast<Type>(quint8(m_buffer[0])), m_buffer.mid(LineFrame::HeaderLength, length)};
    if (!fits(frame.type, frame.payload))
        return corrupt();
    m_buffer.remove(0, LineFrame::HeaderLength + length);
    return frame;
}

std::optional<LineFrame> LineFrameDecoder::corrupt()
{
    m_corrupt = true;
    m_buffer.clear();
    return std::nullopt;
}
