// SPDX-License-Identifier: GPL-3.0-or-later
// Any rufmon-table.txt: a column takes a width from the file or keeps the one
// it has, and saved widths load again unchanged.

#include "core/callerid/calllist/column_widths_file.h"
#include "fuzz_support.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeFile(u"rufmon-table.txt"_s, FuzzSupport::rawBytes(data, size));

    // Two different starting widths tell a width from the file (the same in
    // both) from a column the file left alone (its starting width).
    const std::array<int, 5> fromDefaults = ColumnWidthsFile::LoadColumnWidths(path, ColumnWidthsFile::DefaultWidths);
    const std::array<int, 5> fromNothing = ColumnWidthsFile::LoadColumnWidths(path, {-1, -1, -1, -1, -1});
    for (std::size_t c = 0; c < fromDefaults.size(); ++c) {
        const bool fromFile = fromDefaults[c] == fromNothing[c] && fromNothing[c] >= 0;
        const bool kept = fromDefaults[c] == ColumnWidthsFile::DefaultWidths[c] && fromNothing[c] == -1;
        FUZZ_CHECK(fromFile || kept);
    }

    const QString savedPath = FuzzSupport::pathOf(u"rufmon-table-saved.txt"_s);
    FUZZ_CHECK(ColumnWidthsFile::SaveColumnWidths(savedPath, fromDefaults));
    FUZZ_CHECK(ColumnWidthsFile::LoadColumnWidths(savedPath, {-1, -1, -1, -1, -1}) == fromDefaults);
    return 0;
}
