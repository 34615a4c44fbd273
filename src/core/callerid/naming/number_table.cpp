// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/naming/number_table.h"

#include "core/files/text_file.h"
#include "core/files/windows1252.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

NumberTable::NumberTable(QString path) : m_path(std::move(path))
{}

NumberTable::FileState NumberTable::currentState() const
{
    FileState state;
    struct stat info = {};
    // Anything that is not a regular file of at least one byte counts as absent, so a missing file
    // and an empty one compare alike and match nothing.
    if (::stat(QFile::encodeName(m_path).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return state;
    state.present = true;
    state.size = info.st_size;
    // Seconds and nanoseconds are folded into one count, so two changes within the same second
    // still differ.
    state.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    state.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    return state;
}

void NumberTable::load(const FileState &state)
{
    m_loaded = state;
    // The entries are views into m_text, so they are dropped before the text they point into.
    m_entries.clear();
    m_text.clear();
    // With -1 the look-up loop in firstMatch runs zero times while no code is loaded.
    m_longestCode = -1;
    if (!state.present)
        return;
    const std::optional<QByteArray> bytes = TextFile::readBytes(m_path);
    if (!bytes)
        return;
    // One character for every byte, so a line's place in the bytes is its
    // place in the text.
    m_text = Windows1252::decode(*bytes);
    const QStringView text(m_text);
    qsizetype line = 0;
    for (const QByteArrayView lineBytes : TextFile::splitLineViews(*bytes)) {
        const QStringView lineText = text.sliced(lineBytes.data() - bytes->constData(), lineBytes.size());
        const qsizetype separator = lineText.indexOf(u';');
        if (separator < 0)
            continue;
        const QStringView code = lineText.first(separator);
        // A repeated code keeps its first line, and line counts only lines holding ";", which
        // keeps file order for the comparison in firstMatch.
        if (!m_entries.contains(code)) {
            m_entries.insert(code, Entry{line, lineText.sliced(separator + 1)});
            m_longestCode = std::max(m_longestCode, code.size());
        }
        ++line;
    }
}

QString NumberTable::firstMatch(QStringView number)
{
    const FileState state = currentState();
    // The stat result is compared with the state last loaded, and a file that changed, appeared or
    // vanished is read again.
    if (!m_loaded || *m_loaded != state)
        load(state);

    // Every beginning of the number, the empty one included, is one look-up;
    // among the codes that match, the one furthest up the file wins.
    const Entry *match = nullptr;
    const qsizetype longest = std::min(number.size(), m_longestCode);
    for (qsizetype length = 0; length <= longest; ++length) {
        const auto found = m_entries.constFind(number.first(length));
        if (found != m_entries.cend() && (match == nullptr || found->line < match->line))
            match = &*found;
    }
    return match ? match->name.toString() : QString();
}
