// SPDX-License-Identifier: GPL-3.0-or-later
// Any box address (the input's first line) and any message text (the rest):
// every address the program builds for a box goes out with nothing but
// printable ASCII on the request line and in the Host header, and a "%0A"
// typed in the text still arrives as a line break.

#include "core/box/box_request.h"
#include "core/box/browser_address.h"
#include "fuzz_support.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

bool printableAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (c <= 0x20 || c >= 0x7F) // char is signed: bytes from 0x80 on are negative
            return false;
    }
    return true;
}

// What goes on the request line and into the Host header, as the transport
// takes them from the address.
void checkRequest(const QString &address)
{
    const QUrl url = BrowserAddress::toUrl(address);
    if (BrowserAddress::handlingOf(url) != BrowserAddress::Handling::Fetch)
        return;
    const QByteArray target =
        url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded);
    FUZZ_CHECK(printableAscii(target));
    FUZZ_CHECK(printableAscii(url.host(QUrl::FullyEncoded).toUtf8()));
    FUZZ_CHECK(printableAscii(url.userName(QUrl::FullyEncoded).toUtf8()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::rawBytes(data, size);
    const QString box = QString::fromUtf8(FuzzSupport::firstLine(input));
    const QString text = QString::fromUtf8(FuzzSupport::afterFirstLine(input));

    using Page = BoxRequest::Page;
    using BoxType = EquipmentSettings::BoxType;
    for (const BoxType type : {BoxType::Enigma1, BoxType::Enigma2}) {
        for (const Page page : {Page::StartPage, Page::StartingAddress, Page::Message, Page::Screenshot,
                                Page::CurrentEpg, Page::StreamInfo, Page::Pmt, Page::ReloadSettings, Page::Ftp,
                                Page::Telnet, Page::Box1Logo, Page::Box2Version, Page::CallDoubledQuestion})
            checkRequest(BoxRequest::address(type, page, box, text));
    }
    for (const QString &msgstyle : {u"0"_s, u"1"_s, text.left(1)}) {
        for (const bool popup : {true, false})
            checkRequest(BoxRequest::callWithKind(box, BoxRequest::messageKind(msgstyle, popup), text));
    }

    // A typed line break survives whatever text stands around it, "#"
    // included, for either kind of box (unless the box address itself holds
    // a "#", which starts the fragment before the text).
    for (const BoxType type : {BoxType::Enigma1, BoxType::Enigma2}) {
        const QString message = BoxRequest::address(type, Page::Message, box, text + u"%0A"_s + text);
        const QUrl url = BrowserAddress::toUrl(message);
        if (BrowserAddress::handlingOf(url) == BrowserAddress::Handling::Fetch && !box.contains(u'#')) {
            const QByteArray target =
                url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded);
            FUZZ_CHECK(target.contains("%0A"));
        }
    }
    return 0;
}
