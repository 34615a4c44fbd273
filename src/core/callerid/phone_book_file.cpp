#include "core/callerid/phone_book_file.h"

#include "core/files/file_exists.h"
#include "core/files/text_file.h"
#include "core/files/windows1252.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace PhoneBookFile {

std::optional<QStringList> LoadPhoneBook(const QString &path)
{
    if (QFileInfo::exists(path))
        return TextFile::readLines(path);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.close();
    return QStringList();
}

bool SavePhoneBook(const QString &path, const QStringList &items)
{
    return TextFile::writeLines(path, items);
}

// The phone book may be large and is read at every call: the file is read once
// and scanned in place, and only a matching name is decoded.
QString lookupName(const QString &path, const QString &callernr)
{
    if (!FileExists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();

    const QByteArray caller = Windows1252::encode(callernr);
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();

    QByteArrayView prefixName;
    bool prefixMatched = false;
    // The next CR and LF are each found with memchr and kept until passed.
    const auto nextOf = [&](char c, qsizetype from) {
        const void *at = std::memchr(data + from, c, static_cast<size_t>(size - from));
        return at ? static_cast<const char *>(at) - data : size;
    };
    qsizetype nextCr = -1;
    qsizetype nextLf = -1;
    qsizetype start = 0;
    while (start < size) {
        if (nextCr < start)
            nextCr = nextOf('\r', start);
        if (nextLf < start)
            nextLf = nextOf('\n', start);
        const qsizetype end = std::min(nextCr, nextLf);
        const qsizetype next = (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') ? end + 2 : end + 1;

        const QByteArrayView line(data + start, end - start);
        start = next;
        if (line.isEmpty())
            continue;
        const void *found = std::memchr(line.data(), ' ', static_cast<size_t>(line.size()));
        if (!found)
            continue;
        const qsizetype blank = static_cast<const char *>(found) - line.data();
        if (blank == 0)
            continue;

        const QByteArrayView number = line.first(blank);
        const QByteArrayView name = line.sliced(blank + 1);
        if (number.back() == '*') {
            if (QByteArrayView(caller).startsWith(number.chopped(1))) {
                prefixName = name;
                prefixMatched = true;
            }
            continue;
        }
        if (number == QByteArrayView(caller))
            return Windows1252::decode(name);
    }
    return prefixMatched ? Windows1252::decode(prefixName) : QString();
}

} // namespace PhoneBookFile
