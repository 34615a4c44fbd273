// One incoming call as the caller display handles it: decoding, the three
// lookups on the shipped tables and a 100,000-entry phone book, the call list
// row, the diagnostic files, the box requests, and the call's end with its log
// line. Prints the time per call.

#include "core/callerid/call_handler.h"
#include "core/callerid/call_list_model.h"
#include "core/files/text_file.h"
#include "recording_browser.h"
#include "settable_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void appendU16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF)).append(char(value >> 8));
}

QByteArray connectIndBody(quint32 plci, const QByteArray &msn, const QByteArray &digits)
{
    QByteArray body;
    appendU16(body, quint16(plci & 0xFFFF));
    appendU16(body, quint16(plci >> 16));
    appendU16(body, 16);
    body.append(char(msn.size() + 1)).append(char(0x81)).append(msn);
    body.append(char(digits.size() + 2)).append(char(0x21)).append(char(0x80)).append(digits);
    return body + QByteArray(6, '\0');
}

CallerSettings settings()
{
    CallerSettings s;
    s.dboxip = QStringLiteral("127.0.0.1:9");
    s.dboxip2 = QStringLiteral("127.0.0.1:9");
    s.msgstyle = QStringLiteral("1");
    s.showunknown = s.showdate = s.showtime = s.showmsg2box = 1;
    for (int k = 0; k < 10; ++k) {
        s.m[k] = QString::number(4710 + k);
        s.n[k] = QStringLiteral("Leitung %1").arg(k);
        s.tobox[k] = {1, 1};
    }
    return s;
}

// A figure taken without its set-up would be a wrong figure.
int setUpFailed(const char *what)
{
    std::fprintf(stderr, "set-up failed: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QDir data(QStringLiteral(FERNPULT_SOURCE_DIR "/data"));
    for (const QString &name : data.entryList(QDir::Files)) {
        if (!QFile::copy(data.filePath(name), dir.filePath(name)))
            return setUpFailed("data files");
    }

    QStringList phoneBook;
    phoneBook.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        phoneBook << QStringLiteral("0%1 Eintrag Nummer %2").arg(3000000000LL + i * 7919LL).arg(i);
    if (!TextFile::writeLines(dir.filePath(QStringLiteral("rufmon-nrl.txt")), phoneBook))
        return setUpFailed("phone book");

    SettableClock clock;
    CallListModel calls;
    calls.LoadCallLog(dir.filePath(QStringLiteral("rufmon.log")));
    RecordingBrowser box1;
    RecordingBrowser box2;
    CallHandler handler(
        ProgramDirectory(dir.path()), clock, calls, box1, box2,
        {[] { return settings(); }, [] { return 0; }, [] {}, [](const QString &) {}, [](const QString &) {}});

    // The caller is the last phone book entry, so the whole book is read.
    const QByteArray caller = QByteArray::number(3000000000LL + 99999 * 7919LL);
    const int runs = 200;
    std::vector<double> milliseconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        handler.incomingCall({}, connectIndBody(quint32(0x101 + i), "4719", caller));
        handler.callEnd(quint32(0x101 + i), 0x3490);
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("incoming call + call end, 100,000-entry phone book, full tables: median %.2f ms, "
                "max %.2f ms over %d calls (%d box requests)\n",
                milliseconds[runs / 2], milliseconds.back(), runs, int(box1.addresses.size() + box2.addresses.size()));
    std::printf("name found: %s\n", qPrintable(calls.cellText(0, 0)));
    return 0;
}
