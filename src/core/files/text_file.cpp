// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/text_file.h"

#include "core/logging/log_categories.h"

#include "core/files/windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString TemporaryMarker = u".fernpult-"_s;
const QString TemporarySuffix = u".tmp"_s;
constexpr int TemporaryRandomLength = 6;

QByteArray encodedLine(const QString &line)
{
    QString text = line;
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return Windows1252::encode(text);
}

QString temporaryName(const QString &path)
{
    static constexpr char16_t characters[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString random;
    for (int i = 0; i < TemporaryRandomLength; ++i)
        random += QChar(characters[QRandomGenerator::global()->bounded(62)]);
    return path + TemporaryMarker + random + TemporarySuffix;
}

bool lastLineHasItsEnd(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return true;
    char last = '\n';
    return !file.seek(file.size() - 1) || !file.getChar(&last) || last == '\n' || last == '\r';
}

} // namespace

namespace TextFile {

namespace {
thread_local QString t_lastWriteError;
} // namespace

QList<QByteArrayView> splitLineViews(QByteArrayView bytes)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.sliced(start, i - start));
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(bytes.sliced(start));
    return lines;
}

QStringList splitLines(QByteArrayView bytes)
{
    QStringList lines;
    for (QByteArrayView line : splitLineViews(bytes))
        lines.append(Windows1252::decode(line));
    return lines;
}

QByteArray joinLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes.append(encodedLine(line));
        bytes.append("\r\n");
    }
    return bytes;
}

std::optional<QStringList> readLines(const QString &path)
{
    const std::optional<QByteArray> bytes = readBytes(path);
    if (!bytes)
        return std::nullopt;
    return splitLines(*bytes);
}

std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

namespace {

bool replaceWhole(const QString &path, QByteArrayView bytes, bool synced)
{
    // The system's words for what went wrong, taken before anything else can
    // change errno.
    const auto failed = [](int error) {
        t_lastWriteError = qt_error_string(error);
        qCWarning(lcFiles) << "a file could not be written:" << t_lastWriteError;
        return false;
    };
    t_lastWriteError.clear();

    // Through a link the file it points to is replaced, and the link stays.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;

    QFile temporary;
    int openError = 0;
    for (int attempt = 0; attempt < 16 && !temporary.isOpen(); ++attempt) {
        temporary.setFileName(temporaryName(target));
        // Unbuffered: a failed write leaves nothing behind to be written on close.
        if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            openError = errno;
            if (!QFileInfo::exists(QFileInfo(target).absolutePath()))
                return failed(ENOENT);
        }
    }
    if (!temporary.isOpen())
        return failed(openError);

    const auto fail = [&temporary, &failed] {
        const int error = errno;
        temporary.close();
        temporary.remove();
        return failed(error);
    };
    // The new file keeps the old one's rights; where they cannot be taken
    // over it gets the usual ones of a new file, as a first save does.
    if (QFileInfo::exists(target))
        temporary.setPermissions(QFile::permissions(target));
    if (temporary.write(bytes.data(), bytes.size()) != bytes.size())
        return fail();
    // On disk before it replaces the old file, so that a power cut right
    // after the replacement does not leave an empty file.
    if (synced && ::fdatasync(temporary.handle()) != 0)
        return fail();
    temporary.close();
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return fail();
    return true;
}

} // namespace

bool writeBytes(const QString &path, QByteArrayView bytes)
{
    return replaceWhole(path, bytes, true);
}

bool writeBytesUnsynced(const QString &path, QByteArrayView bytes)
{
    return replaceWhole(path, bytes, false);
}

QString lastWriteError()
{
    return t_lastWriteError;
}

bool writeLines(const QString &path, const QStringList &lines)
{
    return writeBytes(path, joinLines(lines));
}

bool appendLine(const QString &path, const QString &line)
{
    QByteArray bytes = encodedLine(line) + "\r\n";
    if (!lastLineHasItsEnd(path))
        bytes.prepend("\r\n");

    QFile file(path);
    // Unbuffered: a failed write leaves nothing behind to be written on close.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 oldSize = file.size();
    if (file.write(bytes) == bytes.size())
        return true;
    // Half a line would have the next one glued onto it.
    file.resize(oldSize);
    return false;
}

int removeStaleTemporaries(const QString &directory, const QStringList &fileNames)
{
    if (fileNames.isEmpty())
        return 0;
    QStringList names;
    for (const QString &fileName : fileNames)
        names.append(QRegularExpression::escape(fileName));
    const QRegularExpression pattern(
        u"^(?:"_s + names.join(u'|') + u")"_s + QRegularExpression::escape(TemporaryMarker) + u"[A-Za-z0-9]{"_s +
        QString::number(TemporaryRandomLength) + u"}"_s + QRegularExpression::escape(TemporarySuffix) + u"$"_s);
    QDir dir(directory);
    int removed = 0;
    const QStringList candidates = dir.entryList({u"*"_s + TemporarySuffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : candidates) {
        if (!pattern.match(name).hasMatch())
            continue;
        // A link of that name is no temporary file of the program's.
        if (QFileInfo(dir.filePath(name)).isSymLink())
            continue;
        if (dir.remove(name))
            ++removed;
    }
    return removed;
}

} // namespace TextFile
