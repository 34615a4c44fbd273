// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/calllist/mapped_call_log.h"

#include "core/files/windows1252.h"
#include "core/logging/log_categories.h"

#include <QFileInfo>
#include <cstring>
#include <limits>

namespace {

const char *findByte(const char *from, const char *end, char byte)
{
    return static_cast<const char *>(std::memchr(from, byte, static_cast<std::size_t>(end - from)));
}

// A line ends at CR LF, CR or LF. The next LF is remembered between lines, so
// that a file with CR endings only is not scanned to its end for every line.
template <typename Offset> void indexLinesInto(const char *data, qint64 size, std::vector<Offset> &starts)
{
    const char *const end = data + size;
    starts.reserve(static_cast<std::size_t>(size / 64 + 2));

    const char *pos = data;
    const char *nextLf = nullptr;
    while (pos < end) {
        starts.push_back(static_cast<Offset>(pos - data));
        if (!nextLf || nextLf < pos) {
            nextLf = findByte(pos, end, '\n');
            if (!nextLf)
                nextLf = end;
        }
        const char *cr = findByte(pos, nextLf, '\r');
        if (cr && cr + 1 != nextLf)
            pos = cr + 1;
        else if (nextLf == end)
            pos = end;
        else
            pos = nextLf + 1;
    }
    starts.push_back(static_cast<Offset>(size));
}

} // namespace

bool MappedCallLog::open(const QString &path)
{
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        const QFileInfo info(path);
        return !info.exists() || (info.isFile() && info.size() == 0);
    }
    const qint64 size = m_file.size();
    if (size > 0) {
        if (uchar *map = m_file.map(0, size)) {
            m_map = map;
            m_data = reinterpret_cast<const char *>(map);
            m_size = size;
        }
    }
    if (!m_map) {
        const bool read = readWhole();
        m_file.close();
        if (!read) {
            close();
            return false;
        }
    }
    if (m_size > 0)
        indexLines();
    return true;
}

void MappedCallLog::close()
{
    // A map outlives the closing of its file.
    if (m_map)
        m_file.unmap(m_map);
    m_map = nullptr;
    m_file.close();
    m_bytes = QByteArray();
    m_data = nullptr;
    m_size = 0;
    m_narrowStarts = {};
    m_wideStarts = {};
    m_cutReported = false;
}

// For a file that cannot be mapped: its bytes read as a whole into m_bytes.
bool MappedCallLog::readWhole()
{
    const qint64 size = m_file.size();
    if (size <= 0) {
        // A special file can hold bytes without telling its size.
        m_bytes = m_file.readAll();
        if (m_file.error() != QFileDevice::NoError)
            return false;
    } else {
        QByteArray bytes(size, Qt::Uninitialized);
        qint64 done = 0;
        while (done < size) {
            const qint64 got = m_file.read(bytes.data() + done, size - done);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            done += got;
        }
        bytes.truncate(done);
        m_bytes = std::move(bytes);
    }
    m_data = m_bytes.constData();
    m_size = m_bytes.size();
    return true;
}

void MappedCallLog::indexLines()
{
    if (m_size <= qint64(std::numeric_limits<quint32>::max()))
        indexLinesInto(m_data, m_size, m_narrowStarts);
    else
        indexLinesInto(m_data, m_size, m_wideStarts);
}

qsizetype MappedCallLog::lineCount() const
{
    const std::size_t starts = m_wideStarts.empty() ? m_narrowStarts.size() : m_wideStarts.size();
    return starts == 0 ? 0 : static_cast<qsizetype>(starts) - 1;
}

qint64 MappedCallLog::lineStart(qsizetype line) const
{
    const auto at = static_cast<std::size_t>(line);
    return m_wideStarts.empty() ? qint64(m_narrowStarts[at]) : m_wideStarts[at];
}

// The line's bytes without its end; nothing for a line that is not there or
// no longer lies wholly inside the file.
std::optional<QByteArrayView> MappedCallLog::lineBytes(qsizetype line) const
{
    if (line < 0 || line >= lineCount())
        return std::nullopt;
    const qint64 start = lineStart(line);
    qint64 end = lineStart(line + 1);
    if (m_map && !stillInFile(end))
        return std::nullopt;
    // A line's own bytes hold no CR or LF, so only its ending is cut off here.
    while (end > start && (m_data[end - 1] == '\n' || m_data[end - 1] == '\r'))
        --end;
    return QByteArrayView(m_data + start, end - start);
}

// The size is asked anew each time, since the file may have been cut since
// the last line was read. It costs one system call per cell shown.
bool MappedCallLog::stillInFile(qint64 end) const
{
    const qint64 size = m_file.size();
    if (size >= end)
        return true;
    if (!m_cutReported) {
        m_cutReported = true;
        qCWarning(lcFiles) << "call log" << m_file.fileName() << "was cut from" << m_size << "to" << size
                           << "bytes while the call list showed it; the lines past its end show empty";
    }
    return false;
}

QString MappedCallLog::lineText(qsizetype line) const
{
    const std::optional<QByteArrayView> bytes = lineBytes(line);
    return bytes ? Windows1252::decode(*bytes) : QString();
}

QString MappedCallLog::cellText(qsizetype line, int column) const
{
    const std::optional<QByteArrayView> bytes = lineBytes(line);
    if (!bytes || column < 0)
        return {};
    const char *from = bytes->data();
    const char *const end = from + bytes->size();
    for (int c = 0; c < column; ++c) {
        const char *tab = findByte(from, end, '\t');
        if (!tab)
            return {};
        from = tab + 1;
    }
    const char *tab = findByte(from, end, '\t');
    return Windows1252::decode(QByteArrayView(from, tab ? tab : end));
}
