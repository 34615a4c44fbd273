// SPDX-License-Identifier: GPL-3.0-or-later
// Any rufmon.log: the index finds every line the text reader finds, each cell
// is the line's TAB-separated piece, and rows added during the run sit on top.
// Then the file is cut short under the list's map, as a user may do: a line
// that still lies wholly in the file shows as before, any other shows empty.

#include "core/callerid/calllist/call_list_model.h"
#include "core/files/text_file.h"
#include "fuzz_support.h"

using namespace Qt::StringLiterals;

namespace {

QString cellOf(const QString &line, int column)
{
    const QStringList cells = line.split(u'\t');
    return column < cells.size() ? cells[column] : QString();
}

// Where each line's end (CR LF, CR, LF or the end of the file) stops in bytes.
QList<qsizetype> lineEnds(QByteArrayView bytes)
{
    QList<qsizetype> ends;
    for (const QByteArrayView line : TextFile::splitLineViews(bytes)) {
        qsizetype end = line.data() - bytes.data() + line.size();
        if (end < bytes.size() && bytes[end] == '\r') {
            ++end;
            if (end < bytes.size() && bytes[end] == '\n')
                ++end;
        } else if (end < bytes.size() && bytes[end] == '\n') {
            ++end;
        }
        ends.append(end);
    }
    return ends;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::rawBytes(data, size);
    const QString path = FuzzSupport::writeFile(u"rufmon.log"_s, bytes);
    const QStringList lines = TextFile::splitLines(bytes);

    CallListModel model;
    FUZZ_CHECK(model.loadCallLog(path));
    const int rows = model.rowCount();
    FUZZ_CHECK(rows == qMax<qsizetype>(1, lines.size()));
    if (lines.isEmpty())
        FUZZ_CHECK(!model.lastLine().has_value() && model.cellText(0, 0).isEmpty());
    else
        FUZZ_CHECK(model.lastLine() == lines.back());

    // The newest line on top; a long log is checked at both ends.
    const auto checkRow = [&](int row) {
        for (int column = 0; column < CallListModel::ColumnCount; ++column) {
            const QString expected = lines.isEmpty() ? QString() : cellOf(lines[lines.size() - 1 - row], column);
            FUZZ_CHECK(model.cellText(row, column) == expected);
        }
    };
    for (int row = 0; row < rows && row < 128; ++row)
        checkRow(row);
    for (int row = qMax(128, rows - 16); row < rows; ++row)
        checkRow(row);
    for (const auto &[row, column] : {std::pair{-1, 0}, {rows, 0}, {0, -1}, {0, CallListModel::ColumnCount}})
        FUZZ_CHECK(model.cellText(row, column).isEmpty());

    const QString callline = lines.isEmpty() ? QString() : lines.front();
    FUZZ_CHECK(model.addCallRow(callline, 7) == 0);
    FUZZ_CHECK(model.rowCount() == rows + 1);
    for (int column = 0; column < CallListModel::ColumnCount; ++column)
        FUZZ_CHECK(model.cellText(0, column) == cellOf(callline, column));
    if (!lines.isEmpty())
        FUZZ_CHECK(model.cellText(1, 0) == cellOf(lines.back(), 0));

    const QList<qsizetype> ends = lineEnds(bytes);
    FUZZ_CHECK(ends.size() == lines.size());
    const qsizetype cut = size == 0 ? 0 : qsizetype(size) * data[0] / 255;
    FUZZ_CHECK(QFile::resize(path, cut));
    const auto checkCutRow = [&](int row) {
        const qsizetype line = lines.size() - 1 - row;
        const bool whole = line >= 0 && ends[line] <= cut;
        for (int column = 0; column < CallListModel::ColumnCount; ++column)
            FUZZ_CHECK(model.cellText(row + 1, column) == (whole ? cellOf(lines[line], column) : QString()));
    };
    for (int row = 0; row < rows && row < 128; ++row)
        checkCutRow(row);
    for (int row = qMax(128, rows - 16); row < rows; ++row)
        checkCutRow(row);
    FUZZ_CHECK(model.cellText(0, 0) == cellOf(callline, 0));
    return 0;
}
