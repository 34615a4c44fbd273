// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <future>
#include <memory>

// The phone book as the caller display asks it at every call. Reading and
// scanning the whole file per call grew with the book (tens of milliseconds
// for a million entries on the UI thread); the index answers from two hash
// tables instead, at the same cost for ten entries or a million.
//
// The file is read again only when it changed: a save by the program, or an
// edit by hand seen by the file's size or time stamps. Building the tables
// for a large book takes longer than one scan of it, so they are built on a
// thread of their own; until they match the file, a call is answered by the
// scan, as before.
//
// The answers are those of PhoneBookFile::lookupName, rule for rule. The
// tables point into the file's bytes; only the name a call matches is
// decoded, and never more of it than PhoneBookFile::NameLimit, so an entry
// with a name of megabytes costs a call no more than any other.
class PhoneBookIndex final
{
    Q_DISABLE_COPY_MOVE(PhoneBookIndex)

public:
    explicit PhoneBookIndex(QString path);
    ~PhoneBookIndex();

    QString lookupName(const QString &callernr);

    // Builds the tables for the file as it is now, or waits for the build
    // under way; true when they then match the file.
    bool waitForBuild();

private:
    struct FileState
    {
        bool present = false; // a file that is not empty
        qint64 size = 0;
        QDateTime modified;
        QDateTime metadataChanged; // a rename over the file or a change of its rights
        quint64 saves = 0;         // the program's own saves, which may come within one tick of the clock
        bool operator==(const FileState &) const = default;
    };

    struct PrefixEntry
    {
        QByteArrayView name;
        qsizetype line;
    };

    // Built once, then only read.
    struct Tables
    {
        FileState state;
        // The file's bytes; the tables point into them.
        QByteArray bytes;
        // Number to name, the first entry in file order.
        QHash<QByteArrayView, QByteArrayView> exact;
        // Prefix without its "*" to the last entry in file order with that prefix.
        QHash<QByteArrayView, PrefixEntry> prefixes;
        qsizetype longestPrefix = -1;

        static std::shared_ptr<const Tables> build(const QString &path, const FileState &state);
        QString lookupName(const QByteArray &caller) const;
    };

    FileState currentState() const;
    void startBuild(const FileState &state);
    void takeFinishedBuild(bool wait);

    QString m_path;
    std::shared_ptr<const Tables> m_tables;
    std::future<std::shared_ptr<const Tables>> m_build;
};
