// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes decode and encode back to themselves; any text encodes to one
// byte per character, '?' for a character outside the code page.

#include "core/files/windows1252.h"
#include "fuzz_support.h"

#include <QSet>

namespace {

const QSet<QChar> &codePage()
{
    static const QSet<QChar> characters = [] {
        QByteArray all;
        for (int byte = 0; byte < 256; ++byte)
            all.append(static_cast<char>(byte));
        const QString decoded = Windows1252::decode(all);
        return QSet<QChar>(decoded.cbegin(), decoded.cend());
    }();
    return characters;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::rawBytes(data, size);
    const QString decoded = Windows1252::decode(bytes);
    FUZZ_CHECK(decoded.size() == bytes.size());
    FUZZ_CHECK(Windows1252::encode(decoded) == bytes);
    FUZZ_CHECK(codePage().size() == 256);

    // The same bytes as UTF-16 text, any character at all.
    QString text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    const QByteArray encoded = Windows1252::encode(text);
    FUZZ_CHECK(encoded.size() == text.size());
    const QString back = Windows1252::decode(encoded);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (codePage().contains(text[i]))
            FUZZ_CHECK(back[i] == text[i]);
        else
            FUZZ_CHECK(back[i] == u'?');
    }
    return 0;
}
