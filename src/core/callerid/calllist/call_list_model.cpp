#include "core/callerid/calllist/call_list_model.h"

#include "core/files/text_file.h"
#include "core/files/windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const char *findByte(const char *from, const char *end, char byte)
{
    return static_cast<const char *>(std::memchr(from, byte, static_cast<std::size_t>(end - from)));
}

} // namespace

CallListModel::CallListModel(QObject *parent) : QAbstractTableModel(parent)
{}

bool CallListModel::loadCallLog(const QString &logPath)
{
    beginResetModel();
    m_log.clear();
    m_lineStarts.clear();
    m_added.clear();
    m_calls.clear();
    m_lastLine.reset();

    bool ok = readLog(logPath);
    if (ok && !m_log.isEmpty()) {
        indexLines();
        m_lastLine = Windows1252::decode(logLine(static_cast<qsizetype>(m_lineStarts.size()) - 2));
    } else if (ok) {
        ok = TextFile::writeLines(logPath, {QString()});
    }
    endResetModel();
    return ok;
}

// True with the log's bytes in m_log (empty for a missing or empty log);
// false when a log with content could not be read.
bool CallListModel::readLog(const QString &logPath)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) {
        const QFileInfo info(logPath);
        return !info.exists() || (info.isFile() && info.size() == 0);
    }
    const qint64 size = file.size();
    if (size <= 0) {
        m_log = file.readAll();
        return file.error() == QFileDevice::NoError;
    }
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(bytes.data() + done, size - done);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    m_log = std::move(bytes);
    return true;
}

// A line ends at CR LF, CR or LF. The next LF is remembered between lines, so
// that a file with CR endings only is not scanned to its end for every line.
void CallListModel::indexLines()
{
    const char *const data = m_log.constData();
    const char *const end = data + m_log.size();
    m_lineStarts.reserve(static_cast<std::size_t>(m_log.size() / 64 + 2));

    const char *pos = data;
    const char *nextLf = nullptr;
    while (pos < end) {
        m_lineStarts.push_back(pos - data);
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
    m_lineStarts.push_back(m_log.size());
}

QByteArrayView CallListModel::logLine(qsizetype line) const
{
    const qsizetype start = m_lineStarts[static_cast<std::size_t>(line)];
    qsizetype end = m_lineStarts[static_cast<std::size_t>(line) + 1];
    // A line's own bytes hold no CR or LF, so only its ending is cut off here.
    while (end > start && (m_log[end - 1] == '\n' || m_log[end - 1] == '\r'))
        --end;
    return QByteArrayView(m_log).sliced(start, end - start);
}

qsizetype CallListModel::logRowCount() const
{
    // Without log lines the list keeps the one empty row it starts with.
    return m_lineStarts.empty() ? 1 : static_cast<qsizetype>(m_lineStarts.size()) - 1;
}

int CallListModel::addCallRow(const QString &callline, quint32 callId)
{
    Cells cells;
    const QStringList pieces = callline.split(u'\t');
    std::copy_n(pieces.cbegin(), std::min<qsizetype>(pieces.size(), ColumnCount), cells.begin());

    beginInsertRows(QModelIndex(), 0, 0);
    m_added.push_back(std::move(cells));
    endInsertRows();
    m_calls.insert(callId, Call{callline, static_cast<qsizetype>(m_added.size()) - 1});
    return 0;
}

void CallListModel::rememberCall(quint32 callId, const QString &callline)
{
    m_calls.insert(callId, Call{callline, -1});
}

bool CallListModel::endCallRow(quint32 callId, const QString &reasontext, const QString &logPath)
{
    const auto call = m_calls.constFind(callId);
    if (call == m_calls.constEnd())
        return true;
    const QString callline = call->callline;
    if (call->addedRow >= 0) {
        m_added[static_cast<std::size_t>(call->addedRow)][ColumnCount - 1] = reasontext;
        const int row = static_cast<int>(static_cast<qsizetype>(m_added.size()) - 1 - call->addedRow);
        emit dataChanged(index(row, ColumnCount - 1), index(row, ColumnCount - 1), {Qt::DisplayRole});
    }
    // CAPI hands the PLCI out again to later calls.
    m_calls.erase(call);
    return TextFile::appendLine(logPath, callline + u'\t' + reasontext);
}

QString CallListModel::cellText(int row, int column) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    const auto added = static_cast<qsizetype>(m_added.size());
    if (row < added)
        return m_added[static_cast<std::size_t>(added - 1 - row)][static_cast<std::size_t>(column)];

    const qsizetype logRow = row - added;
    const qsizetype lines = m_lineStarts.empty() ? 0 : static_cast<qsizetype>(m_lineStarts.size()) - 1;
    if (logRow >= lines)
        return {};
    const QByteArrayView line = logLine(lines - 1 - logRow);
    const char *from = line.data();
    const char *const end = from + line.size();
    for (int c = 0; c < column; ++c) {
        const char *tab = findByte(from, end, '\t');
        if (!tab)
            return {};
        from = tab + 1;
    }
    const char *tab = findByte(from, end, '\t');
    return Windows1252::decode(QByteArrayView(from, tab ? tab : end));
}

int CallListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(std::min<qsizetype>(static_cast<qsizetype>(m_added.size()) + logRowCount(), INT_MAX));
}

int CallListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CallListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == 0)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (index.column() == 1)
            return int(Qt::AlignHCenter | Qt::AlignTop);
        return {};
    default:
        return {};
    }
}

QVariant CallListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    static const std::array<QString, ColumnCount> headers = {u"Anrufer"_s, u"MSN"_s, u"Datum"_s, u"Zeit"_s,
                                                             u"Rufbehandlung"_s};
    return headers[static_cast<std::size_t>(section)];
}
