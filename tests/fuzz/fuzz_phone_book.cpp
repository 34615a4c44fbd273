// Any rufmon-nrl.txt and any caller number (the input's first line, the book
// after it): the name found is the name of an entry that matches, chosen as
// documented, and does not depend on the book's line endings.

#include "core/callerid/phone_book_file.h"
#include "core/files/text_file.h"
#include "core/files/windows1252.h"
#include "fuzz_support.h"

using namespace Qt::StringLiterals;

namespace {

// The first exact entry in file order, else the last matching prefix entry.
QString documentedName(const QStringList &lines, const QString &callernr)
{
    std::optional<QString> prefixName;
    for (const QString &line : lines) {
        const qsizetype blank = line.indexOf(u' ');
        if (blank <= 0)
            continue;
        const QString number = line.left(blank);
        const QString name = line.sliced(blank + 1);
        if (number.endsWith(u'*')) {
            if (callernr.startsWith(number.chopped(1)))
                prefixName = name;
        } else if (number == callernr) {
            return name;
        }
    }
    return prefixName.value_or(QString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::rawBytes(data, size);
    const QString callernr = Windows1252::decode(FuzzSupport::firstLine(input));
    const QByteArrayView book = FuzzSupport::afterFirstLine(input);
    const QString path = FuzzSupport::writeFile(u"rufmon-nrl.txt"_s, book);

    const std::optional<QStringList> lines = PhoneBookFile::LoadPhoneBook(path);
    FUZZ_CHECK(lines.has_value());
    FUZZ_CHECK(*lines == TextFile::splitLines(book));

    const QString name = PhoneBookFile::lookupName(path, callernr);
    FUZZ_CHECK(name == documentedName(*lines, callernr));

    // Saved by the editor (CR LF endings), the book loads and answers the same.
    const QString savedPath = FuzzSupport::pathOf(u"rufmon-nrl-saved.txt"_s);
    FUZZ_CHECK(PhoneBookFile::SavePhoneBook(savedPath, *lines));
    FUZZ_CHECK(PhoneBookFile::LoadPhoneBook(savedPath) == lines);
    FUZZ_CHECK(PhoneBookFile::lookupName(savedPath, callernr) == name);
    return 0;
}
