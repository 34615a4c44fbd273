// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <optional>
#include <vector>

// The lines of the call log as the call list shows them. The log can hold
// millions of lines, so the file stays mapped and only the start of every line
// is kept in memory; a line's text is cut out of the map and decoded when it
// is asked for. A file that cannot be mapped (an empty or a special file) is
// read into memory instead.
//
// The program only appends to its log, and appended bytes are never needed
// here. A user may still cut the file short while it is mapped, and touching a
// mapped page past the file's end kills the program (SIGBUS). So every read
// asks the system for the file's size first, and a line that no longer lies
// wholly inside the file reads as empty. A file replaced under the map keeps
// its old content here, since the map holds on to it.
class MappedCallLog final
{
    Q_DISABLE_COPY_MOVE(MappedCallLog)

public:
    MappedCallLog() = default;

    // Indexes the log's lines, dropping what was held before. True also for a
    // missing or empty log, which has no lines; false when a log with content
    // could not be read, which leaves no lines either.
    bool open(const QString &path);
    void close();

    // Lines end at CR LF, CR or LF; a last line without its end counts too.
    qsizetype lineCount() const;
    // The line's text without its end; empty for a line that is not there.
    QString lineText(qsizetype line) const;
    // The line's column-th TAB-separated piece, counted from 0.
    QString cellText(qsizetype line, int column) const;

private:
    bool readWhole();
    void indexLines();
    qint64 lineStart(qsizetype line) const;
    std::optional<QByteArrayView> lineBytes(qsizetype line) const;
    bool stillInFile(qint64 end) const;

    // Kept open with its map, so that its size can be asked before each read.
    QFile m_file;
    uchar *m_map = nullptr;
    QByteArray m_bytes;           // the file's bytes when it could not be mapped
    const char *m_data = nullptr; // m_map or m_bytes
    qint64 m_size = 0;            // bytes at m_data
    // Start of every line, plus one past the end of the last. A log under
    // 4 GiB, as every real one is, needs only the narrow offsets.
    std::vector<quint32> m_narrowStarts;
    std::vector<qint64> m_wideStarts;
    mutable bool m_cutReported = false;
};
