// Any rufmon.log: the index finds every line the text reader finds, each cell
// is the line's TAB-separated piece, and rows added during the run sit on top.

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
    return 0;
}
