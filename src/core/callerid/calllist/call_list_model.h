// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/calllist/mapped_call_log.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// The call list: newest call at the top. Rows added during the run sit above
// the rows of the call log read at start. The log can hold millions of lines,
// so it stays mapped with only its line starts indexed (MappedCallLog); a
// cell's text is cut out and decoded when a view asks for it.
class CallListModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallListModel)

public:
    static constexpr int ColumnCount = 5;

    explicit CallListModel(QObject *parent = nullptr);

    // Starts the list anew from the log: its last line on top. A missing or
    // empty log is created holding one empty line and the list shows one
    // empty row. False when the log could be neither read nor created; a log
    // that exists with content but cannot be read is left alone.
    bool loadCallLog(const QString &logPath);
    // The log's last line as read by loadCallLog; nothing when it read none.
    std::optional<QString> lastLine() const { return m_lastLine; }

    // Puts callline (TAB-separated cells) on top and remembers the row as the
    // one of the call with this id (a CAPI PLCI or a network source's call id). Returns the new row's index (0).
    int addCallRow(const QString &callline, quint32 callId);
    // For a call that gets no row (filtered out), so that its end still logs
    // its own callline.
    void rememberCall(quint32 callId, const QString &callline);
    // The end of the call with this id: reasontext goes into that call's row
    // (if it got one) and "<its callline>\t<reasontext>" is appended to the
    // log. An end that belongs to no call the list knows (a second end of the
    // same call, a call from before the start) changes nothing and writes
    // nothing: a copy of another call's line would be a call that never
    // happened. False only when a log line could not be written.
    bool endCallRow(quint32 callId, const QString &reasontext, const QString &logPath);

    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    using Cells = std::array<QString, ColumnCount>;
    struct Call
    {
        QString callline;
        qsizetype addedRow = -1; // index into m_added, -1 without a row
    };

    qsizetype logRowCount() const;

    MappedCallLog m_log;
    std::vector<Cells> m_added; // oldest first, shown reversed
    QHash<quint32, Call> m_calls;
    std::optional<QString> m_lastLine;
};
