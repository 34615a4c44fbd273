#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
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

// How many times this program has saved a phone book; a reader that keeps the
// file's contents compares it, as two saves may fall within one tick of the
// file system's clock.
quint64 saveCount();

// Each entry of the file's bytes in file order, number and name still in
// Windows-1252, until visit returns false. Empty lines, lines without a blank
// and lines that begin with a blank hold no number and are passed over.
void forEachEntry(QByteArrayView bytes, const std::function<bool(QByteArrayView number, QByteArrayView name)> &visit);

// The name for callernr: the first exact entry in file order, else the last
// matching prefix entry; empty when none matches or the file is missing or
// empty. Empty lines, lines without a blank and lines that begin with a blank
// hold no number and are passed over.
QString lookupName(const QString &path, const QString &callernr);

} // namespace PhoneBookFile
