#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Line-oriented Windows-1252 text files. Lines may end in CR LF, CR or LF on
// reading; the program always writes CR LF.
namespace TextFile {

QStringList splitLines(QByteArrayView bytes);
QByteArray joinLines(const QStringList &lines);

// Nothing when the file cannot be opened or read.
std::optional<QStringList> readLines(const QString &path);

// Replaces the file whole through a temporary file in the same directory, so
// that a failed or interrupted save leaves the old file as it was.
bool writeLines(const QString &path, const QStringList &lines);

bool appendLine(const QString &path, const QString &line);

} // namespace TextFile
