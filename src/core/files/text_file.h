// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Line-oriented Windows-1252 text files. Lines may end in CR LF, CR or LF on
// reading; the program always writes CR LF, and a CR or LF inside a line goes
// out as a blank, so that one value never becomes two lines.
namespace TextFile {

QStringList splitLines(QByteArrayView bytes);
// The same lines still undecoded: views into bytes, for a reader that decodes
// only what it keeps of each line.
QList<QByteArrayView> splitLineViews(QByteArrayView bytes);
QByteArray joinLines(const QStringList &lines);

// Nothing when the file cannot be opened or read.
std::optional<QStringList> readLines(const QString &path);
std::optional<QByteArray> readBytes(const QString &path);

// Replaces the file whole: the bytes go into a temporary file beside it
// ("<name>.fernpult-XXXXXX.tmp"), which then takes the file's place in one
// step. Whether the program fails, is killed or the disk is full, the file
// holds either its old or its new content. False when the file was not
// replaced; the temporary file is gone again then.
bool writeBytes(const QString &path, QByteArrayView bytes);
// The same replacement, whole or not at all whatever becomes of the program,
// but without waiting for the disk: for files whose newest content may be
// lost in a power cut. After one soon after the write the file may hold its
// old content or, on file systems that do not write a file's data before its
// renaming, come back empty.
bool writeBytesUnsynced(const QString &path, QByteArrayView bytes);
// Why the last whole-file write on this thread failed, in the system's words
// (its language as the locale chooses); empty after one that went well.
QString lastWriteError();
bool writeLines(const QString &path, const QStringList &lines);

// Adds line and its CR LF at the end, whole or not at all: a write that fails
// part-way (a full disk) is cut off again. A file whose last line lacks its
// end, as an append cut short by a kill leaves it, gets that end first, so
// the new line is never glued onto another.
bool appendLine(const QString &path, const QString &line);

// The temporary files that writeBytes left beside fileNames in directory when
// the program was killed at the wrong moment; nothing else is touched. The
// number of files removed.
int removeStaleTemporaries(const QString &directory, const QStringList &fileNames);

} // namespace TextFile
