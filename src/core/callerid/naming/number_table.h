// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// One number table (countries.txt, d01.txt ... d09.txt, oe.txt) as every call
// asks it. Reading and decoding a table of tens of kilobytes at every call
// cost more than the rest of the call's handling; the table is read once and
// again only when the file changed, which one look at the file's size, time
// stamps and identity tells without reading it.
//
// A table line is a code, ";" and a name; the first line in file order whose
// code begins the number gives the name, kept exactly as written after the
// first ";". A line without ";" holds no entry. A missing or empty file
// matches nothing.
class NumberTable final
{
    Q_DISABLE_COPY_MOVE(NumberTable)

public:
    explicit NumberTable(QString path);

    QString firstMatch(QStringView number);

private:
    struct FileState
    {
        bool present = false; // a file that is not empty
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0; // a rename over the file or a change of its rights
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileState &) const = default;
    };

    struct Entry
    {
        qsizetype line;
        QStringView name;
    };

    FileState currentState() const;
    void load(const FileState &state);

    QString m_path;
    std::optional<FileState> m_loaded;
    // The decoded file; the codes and names below point into it.
    QString m_text;
    // Each code with its first line in the file.
    QHash<QStringView, Entry> m_entries;
    qsizetype m_longestCode = -1;
};
