// SPDX-License-Identifier: GPL-3.0-or-later
// Any rufmon-nrl.txt and any caller number (the input's first line, the book
// after it): the name found is the name of an entry that matches, chosen as
// documented and cut to its limit, whether the plain scan or the index
// answers, and does not depend on the book's line endings. The editor shows
// every line within the limits, and the book saved as shown answers as
// documented for what it holds then.

#include "core/callerid/naming/phone_book_file.h"
#include "core/callerid/naming/phone_book_index.h"
#include "core/files/text_file.h"
#include "core/files/windows1252.h"
#include "fuzz_support.h"

using namespace Qt::StringLiterals;

namespace {

using PhoneBookFile::NameLimit;
using PhoneBookFile::NumberLimit;

QString cutTo(const QString &text, qsizetype limit)
{
    return text.size() <= limit ? text : text.first(limit - 1) + QChar(0x2026);
}

// The first exact entry in file order, else the last matching prefix entry;
// a number beyond its limit is no entry.
QString documentedName(const QStringList &lines, const QString &callernr)
{
    std::optional<QString> prefixName;
    for (const QString &line : lines) {
        const qsizetype blank = line.indexOf(u' ');
        if (blank <= 0 || blank > NumberLimit)
            continue;
        const QString number = line.left(blank);
        const QString name = cutTo(line.sliced(blank + 1), NameLimit);
        if (number.endsWith(u'*')) {
            if (callernr.startsWith(number.chopped(1)))
                prefixName = name;
        } else if (number == callernr) {
            return name;
        }
    }
    return prefixName.value_or(QString());
}

// A line as the editor shows it: the number before the first blank, the name
// after it, each within its limit.
QString shownLine(const QString &line)
{
    const qsizetype blank = line.indexOf(u' ');
    if (blank < 0)
        return cutTo(line, NumberLimit);
    return cutTo(line.first(blank), NumberLimit) + u' ' + cutTo(line.sliced(blank + 1), NameLimit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::rawBytes(data, size);
    const QString callernr = Windows1252::decode(FuzzSupport::firstLine(input));
    const QByteArrayView book = FuzzSupport::afterFirstLine(input);
    const QString path = FuzzSupport::writeFile(u"rufmon-nrl.txt"_s, book);
    const QStringList bookLines = TextFile::splitLines(book);

    const std::optional<QStringList> lines = PhoneBookFile::LoadPhoneBook(path);
    FUZZ_CHECK(lines.has_value());
    QStringList shown;
    for (const QString &line : bookLines)
        shown.append(shownLine(line));
    FUZZ_CHECK(*lines == shown);

    const QString name = PhoneBookFile::lookupName(path, callernr);
    FUZZ_CHECK(name == documentedName(bookLines, callernr));
    PhoneBookIndex index(path);
    FUZZ_CHECK(index.waitForBuild());
    FUZZ_CHECK(index.lookupName(callernr) == name);

    // Saved by the editor (CR LF endings), the book loads as it was shown. A
    // number cut in the editor may be an entry then, so the answer is the
    // one for the lines saved.
    const QString savedPath = FuzzSupport::pathOf(u"rufmon-nrl-saved.txt"_s);
    FUZZ_CHECK(PhoneBookFile::SavePhoneBook(savedPath, *lines));
    FUZZ_CHECK(PhoneBookFile::LoadPhoneBook(savedPath) == lines);
    FUZZ_CHECK(PhoneBookFile::lookupName(savedPath, callernr) == documentedName(*lines, callernr));
    return 0;
}
