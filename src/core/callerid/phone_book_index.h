#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

// The phone book as the caller display asks it at every call. Reading and
// scanning the whole file per call grew with the book (tens of milliseconds
// for a million entries on the UI thread); the index answers from two hash
// tables instead, at the same cost for ten entries or a million, and reads the
// file again only when it changed: a save by the program, or an edit by hand
// seen by the file's size or time stamps.
//
// The answers are those of PhoneBookFile::lookupName, rule for rule.
class PhoneBookIndex final
{
    Q_DISABLE_COPY_MOVE(PhoneBookIndex)

public:
    explicit PhoneBookIndex(QString path);

    QString lookupName(const QString &callernr);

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

    FileState currentState() const;
    void rebuild(const FileState &state);

    QString m_path;
    std::optional<FileState> m_state;
    // The file's bytes; the tables point into them.
    QByteArray m_bytes;
    // Number to name, the first entry in file order.
    QHash<QByteArrayView, QByteArrayView> m_exact;
    // Prefix without its "*" to the last entry in file order with that prefix.
    QHash<QByteArrayView, PrefixEntry> m_prefixes;
    qsizetype m_longestPrefix = -1;
};
