// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

// How the browser component reads an address the program hands it.
//
// The program joins addresses from raw pieces, so an address may hold blanks,
// line breaks and umlauts. These are percent-encoded, as a browser does
// (non-ASCII as UTF-8); an escape such as "%0A" that is already there is left
// alone, "?" and most other printable characters stay as typed. A lone "%"
// that starts no escape becomes "%25". "http:" followed by two slashes or
// backslashes in any mix ("http:\\box") reads as "http://box".
//
// QUrl and the web engine normalise as RFC 3986 allows: an escape of a
// letter, digit or "-._~" goes out as that character, hex digits go out in
// capitals, and "\"", "<", ">", "\\", "^", "`", "{", "|", "}" go out
// percent-encoded. A "#" starts the fragment, which is never sent.
namespace BrowserAddress {

enum class Handling {
    Fetch,    // http or https with a host: GET it
    External, // ftp, telnet, mailto: the desktop's handler for the scheme
    Ignore,   // anything else, including an http address without a host
};

QUrl toUrl(const QString &address);
Handling handlingOf(const QUrl &url);

} // namespace BrowserAddress
