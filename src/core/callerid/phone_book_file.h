#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// rufmon-nrl.txt: one entry per line, the number, one blank and the name (which
// may hold blanks or be empty). A number ending in "*" is a prefix entry.
namespace PhoneBookFile {

// Every line of the file, in file order; creates the file empty when there is
// none. Nothing when the file exists but cannot be read: saving over it then would
// lose the entries.
std::optional<QStringList> LoadPhoneBook(const QString &path);

// Replaces the file by items, one per line; false when that failed, in which
// case the old file stays as it was. An empty list gives an empty file.
bool SavePhoneBook(const QString &path, const QStringList &items);

// The name for callernr: the first exact entry in file order, else the last
// matching prefix entry; empty when none matches or the file is missing or
// empty. Empty lines, lines without a blank and lines that begin with a blank
// hold no number and are passed over.
QString lookupName(const QString &path, const QString &callernr);

} // namespace PhoneBookFile
