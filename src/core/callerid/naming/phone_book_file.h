// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// rufmon-nrl.txt: one entry per line, the number, one blank and the name (which
// may hold blanks or be empty). A number ending in "*" is a prefix entry.
namespace PhoneBookFile {

// The longest name read: a longer one is cut to its first NameLimit - 1
// characters and "…", in the editor as for every call, so that it goes to
// the box, the windows and the call log at a sane length.
inline constexpr qsizetype NameLimit = 200;
// The longest number: no caller's number comes near it, so a line with a
// longer one is no entry and matches no caller, and stays out of the tables
// of the per-call lookup. The editor shows it cut like a long name.
inline constexpr qsizetype NumberLimit = 40;

// Every line of the file, in file order; creates the file empty when there is
// none. Nothing when the file exists but cannot be read: saving over it then would
// lose the entries. The part of a line before its first blank is cut to
// NumberLimit, the part after it to NameLimit (a line without a blank is all
// number), so a line saved back as shown reads the same again.
std::optional<QStringList> LoadPhoneBook(const QString &path);

// Replaces the file by items, one per line; false when that failed, in which
// case the old file stays as it was. An empty list gives an empty file.
bool SavePhoneBook(const QString &path, const QStringList &items);

// How many times this program has saved a phone book; a reader that keeps the
// file's contents compares it, as two saves may fall within one tick of the
// file system's clock.
quint64 saveCount();

// Each entry of the file's bytes in file order, number and name still in
// Windows-1252 and not cut, until visit returns false. Empty lines, lines
// without a blank and lines that begin with a blank hold no number, and a
// number longer than NumberLimit is none: such lines are passed over.
void forEachEntry(QByteArrayView bytes, const std::function<bool(QByteArrayView number, QByteArrayView name)> &visit);

// An entry's name as the program uses it: decoded, and cut to NameLimit.
QString nameText(QByteArrayView name);

// The name for callernr (cut to NameLimit): the first exact entry in file
// order, else the last matching prefix entry; empty when none matches or the
// file is missing or empty. Lines that hold no entry (see forEachEntry) are
// passed over.
QString lookupName(const QString &path, const QString &callernr);

} // namespace PhoneBookFile
