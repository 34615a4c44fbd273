/*
 * Reads and writes the phone book file and finds the name for a number by scanning the file's raw
 * bytes. LoadPhoneBook and SavePhoneBook work on whole lines as text, while forEachEntry cuts the
 * bytes into number and name views without decoding them; lookupName scans with it and decodes
 * only the name it returns. A counter shared by the whole process is bumped by every save, so that
 * a reader keeping the contents sees a change even when the file's time stamps stay equal.
 */
#include "core/callerid/phone_book_file.h"

#include "core/files/file_exists.h"
#include "core/files/text_file.h"
#include "core/files/windows1252.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace PhoneBookFile {

std::optional<QStringList> LoadPhoneBook(const QString &path)
{
    // A path that does not exist is created empty; the result is an empty book whether or not that
    // creation worked.
    if (QFileInfo::exists(path))
        return TextFile::readLines(path);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.close();
    return QStringList();
}

namespace {
// Atomic, so that it may be bumped and read on different threads.
std::atomic<quint64> saves{0};
} // namespace

quint64 saveCount()
{
    return saves.load();
}

bool SavePhoneBook(const QString &path, const QStringList &items)
{
    const bool saved = TextFile::writeLines(path, items);
    // Counted even when the write failed, so that a reader also reads the file again then.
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
    qsizetype nextCr = -1;
    qsizetype nextLf = -1;
    qsizetype start = 0;
    while (start < size) {
        // Each break byte is searched for only once start has passed the last one found, so the
        // scan stays linear: in "a b\rc d\ne f" the LF found for the first line still serves the
        // second.
        if (nextCr < start)
            nextCr = nextOf('\r', start);
        if (nextLf < start)
            nextLf = nextOf('\n', start);
        const qsizetype end = std::min(nextCr, nextLf);
        // CR LF is one break; a lone CR or LF also ends a line, so "\r\r\n" gives one empty line,
        // which is passed over.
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
        // The number ends at the first blank and so never holds one; the name is the rest, blanks
        // included, and may be empty.
        if (!visit(line.first(blank), line.sliced(blank + 1)))
            return;
    }
}

// The plain scan of the whole file, which the caller display's index must
// answer alike: the file is read once and scanned in place, and only a
// matching name is decoded.
QString lookupName(const QString &path, const QString &callernr)
{
    // An empty file is treated like a missing one.
    if (!FileExists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();

    const QByteArray callerBytes = Windows1252::encode(callernr);
    const QByteArrayView caller(callerBytes);
    std::optional<QByteArrayView> exactName;
    std::optional<QByteArrayView> prefixName;
    forEachEntry(bytes, [&](QByteArrayView number, QByteArrayView name) {
        // The number is never empty (blank > 0), so back() is valid; a lone "*" is an empty prefix
        // that matches every caller.
        if (number.back() == '*') {
            if (caller.startsWith(number.chopped(1)))
                prefixName = name;
            return true;
        }
        if (number != caller)
            return true;
        exactName = name;
        // The first exact entry stops the scan; it beats every prefix entry, even one further
        // down.
        return false;
    });
    if (exactName)
        return Windows1252::decode(*exactName);
    return prefixName ? Windows1252::decode(*prefixName) : QString();
}

} // namespace PhoneBookFile
