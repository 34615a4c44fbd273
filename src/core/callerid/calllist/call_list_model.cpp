// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/calllist/call_list_model.h"

#include "core/files/text_file.h"

#include <QStringList>
#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

// Clears the model inside a reset so views drop every row at once. Clearing m_calls means that an
// end arriving later for a call from before the reload finds nothing, and writes nothing.
CallListModel::CallListModel(QObject *parent) : QAbstractTableModel(parent)
{}

bool CallListModel::loadCallLog(const QString &logPath)
{
    beginResetModel();
    m_added.clear();
    m_calls.clear();
    m_lastLine.reset();

    // open() is true for a missing or empty log. In that case lineCount() is 0 and the log is
    // created holding one empty line. If open() fails, nothing is written and false is returned.
    bool ok = m_log.open(logPath);
    if (ok && m_log.lineCount() > 0)
        m_lastLine = m_log.lineText(m_log.lineCount() - 1);
    else if (ok)
        ok = TextFile::writeLines(logPath, {QString()});
    endResetModel();
    return ok;
}

qsizetype CallListModel::logRowCount() const
{
    // Without log lines the list keeps the one empty row it starts with.
    return m_log.lineCount() == 0 ? 1 : m_log.lineCount();
}

int CallListModel::addCallRow(const QString &callline, quint32 callId)
{
    // Cells missing from callline stay empty, and pieces past the fifth are dropped: "a\tb" gives
    // a, b and three empty cells.
    Cells cells;
    const QStringList pieces = callline.split(u'\t');
    std::copy_n(pieces.cbegin(), std::min<qsizetype>(pieces.size(), ColumnCount), cells.begin());

    // The row is shown at the top (view row 0) but appended at the back of m_added, which
    // cellText() reads in reverse.
    beginInsertRows(QModelIndex(), 0, 0);
    m_added.push_back(std::move(cells));
    endInsertRows();
    // QHash::insert replaces an earlier entry with the same id, so only the latest call with that
    // id gets its end.
    m_calls.insert(callId, Call{callline, static_cast<qsizetype>(m_added.size()) - 1});
    return 0;
}

void CallListModel::rememberCall(quint32 callId, const QString &callline)
{
    m_calls.insert(callId, Call{callline, -1});
}

bool CallListModel::endCallRow(quint32 callId, const QString &reasontext, const QString &logPath)
{
    // An unknown id returns true without writing, so the caller sees no failure.
    const auto call = m_calls.constFind(callId);
    if (call == m_calls.constEnd())
        return true;
    // Copied before erase(), which invalidates the iterator call.
    const QString callline = call->callline;
    if (call->addedRow >= 0) {
        m_added[static_cast<std::size_t>(call->addedRow)][ColumnCount - 1] = reasontext;
        // m_added is oldest first, so the view row is size - 1 - addedRow. With 3 added rows,
        // addedRow 0 is view row 2.
        const int row = static_cast<int>(static_cast<qsizetype>(m_added.size()) - 1 - call->addedRow);
        emit dataChanged(index(row, ColumnCount - 1), index(row, ColumnCount - 1), {Qt::DisplayRole});
    }
    // CAPI hands the PLCI out again to later calls.
    m_calls.erase(call);
    // The line is appended whether or not the call got a row. The list does not read it back,
    // since the row is already in m_added.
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
    const qsizetype lines = m_log.lineCount();
    if (logRow >= lines)
        return {};
    return m_log.cellText(lines - 1 - logRow, column);
}

int CallListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The sum can exceed what an int row count holds, so it is capped at INT_MAX.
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
    // The tooltip shows the same text, so a cut-off cell can be read in full.
    case Qt::ToolTipRole:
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
    // Built once on first use.
    static const std::array<QString, ColumnCount> headers = {u"Anrufer"_s, u"MSN"_s, u"Datum"_s, u"Zeit"_s,
                                                             u"Rufbehandlung"_s};
    return headers[static_cast<std::size_t>(section)];
}
