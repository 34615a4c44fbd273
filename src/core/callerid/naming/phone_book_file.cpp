// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/naming/phone_book_file.h"

#include "core/files/cut_text.h"
#include "core/files/file_exists.h"
#include "core/files/text_file.h"
#include "core/files/windows1252.h"
#include "core/logging/log_categories.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace PhoneBookFile {

namespace {

// This is atomic, so the count may be read on a thread other than the one that saves.
std::atomic<quint64> saves{0};

qsizetype indexOfBlank(QByteArrayView line)
{
    // An empty view may carry a null pointer, which memchr must not get even with a length of
    // zero.
    if (line.isEmpty())
        return -1;
    const void *found = std::memchr(line.data(), ' ', static_cast<size_t>(line.size()));
    return found ? static_cast<const char *>(found) - line.data() : -1;
}

} // namespace

std::optional<QStringList> LoadPhoneBook(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        // Append leaves alone a file created in the meantime, and the empty list stands for the
        // new file.
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.close();
        return QStringList();
    }
    const std::optional<QByteArray> bytes = TextFile::readBytes(path);
    if (!bytes) {
        qCWarning(lcFiles) << "phone book" << path << "cannot be read";
        return std::nullopt;
    }
    const QList<QByteArrayView> lines = TextFile::splitLineViews(*bytes);
    QStringList items;
    items.reserve(lines.size());
    qsizetype cut = 0;
    qsizetype firstCut = 0;
    for (const QByteArrayView line : lines) {
        const qsizetype blank = indexOfBlank(line);
        const QByteArrayView number = blank < 0 ? line : line.first(blank);
        // A line counts as cut when its number or its name is over its limit; firstCut is that
        // line's number counted from 1.
        if (number.size() > NumberLimit || (blank >= 0 && line.size() - blank - 1 > NameLimit)) {
            if (cut == 0)
                firstCut = items.size() + 1;
            ++cut;
        }
        QString item = CutText::decodeWindows1252(number, NumberLimit);
        // The blank comes back as one space, and nameText cuts the name.
        if (blank >= 0)
            item += u' ' + nameText(line.sliced(blank + 1));
        items.append(std::move(item));
    }
    if (cut > 0)
        qCWarning(lcFiles) << "phone book" << path << ":" << cut << "lines with a number longer than" << NumberLimit
                           << "or a name longer than" << NameLimit << "characters cut, the first in line" << firstCut;
    return items;
}

quint64 saveCount()
{
    return saves.load();
}

bool SavePhoneBook(const QString &path, const QStringList &items)
{
    const bool saved = TextFile::writeLines(path, items);
    // The save is counted whether or not the write worked, so a reader's stored count differs
    // after every save attempt.
    ++saves;
    return saved;
}

void forEachEntry(QByteArrayView bytes, const std::function<bool(QByteArrayView number, QByteArrayView name)> &visit)
{
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    // The next CR and LF are each found with memchr and kept until passed.
    const auto nextOf = [&](char c, qsizetype from) {
        const void *at = std::memchr(data + from, c, static_cast<size_t>(size - from));
        return at ? static_cast<const char *>(at) - data : size;
    };
    // The value -1 forces a first search for both characters; after that each one is searched
    // again only once the line start has passed it, so the bytes are scanned about once in all.
    qsizetype nextCr = -1;
    qsizetype nextLf = -1;
    qsizetype start = 0;
    while (start < size) {
        if (nextCr < start)
            nextCr = nextOf('\r', start);
        if (nextLf < start)
            nextLf = nextOf('\n', start);
        // A missing character gives size, so a last line without a break ends at the end of the
        // bytes.
        const qsizetype end = std::min(nextCr, nextLf);
        // CR LF counts as one break, and so does a lone CR or LF; in "a b\r\nc d" the first line
        // ends at 3 and the next starts at 5.
        const qsizetype next = (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') ? end + 2 : end + 1;

        const QByteArrayView line(data + start, end - start);
        start = next;
        const qsizetype blank = indexOfBlank(line);
        // A blank of -1 means a line without one, and 0 means a line that begins with it, so every
        // number passed on has at least one byte.
        if (blank <= 0 || blank > NumberLimit)
            continue;
        if (!visit(line.first(blank), line.sliced(blank + 1)))
            return;
    }
}

QString nameText(QByteArrayView name)
{
    return CutText::decodeWindows1252(name, NameLimit);
}

// The plain scan of the whole file, which the caller display's index must
// answer alike: the file is read once and scanned in place, and only a
// matching name is decoded.
QString lookupName(const QString &path, const QString &callernr)
{
    if (!FileExists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();

    // The caller is encoded like the file, so numbers compare byte for byte.
    const QByteArray callerBytes = Windows1252::encode(callernr);
    const QByteArrayView caller(callerBytes);
    std::optional<QByteArrayView> exactName;
    std::optional<QByteArrayView> prefixName;
    forEachEntry(bytes, [&](QByteArrayView number, QByteArrayView name) {
        // A prefix entry only remembers its name, so a later match replaces it, and a lone "*"
        // matches every caller.
        if (number.back() == '*') {
            if (caller.startsWith(number.chopped(1)))
                prefixName = name;
            return true;
        }
        if (number != caller)
            return true;
        // The first exact entry ends the scan.
        exactName = name;
        return false;
    });
    if (exactName)
        return nameText(*exactName);
    return prefixName ? nameText(*prefixName) : QString();
}

} // namespace PhoneBookFile
