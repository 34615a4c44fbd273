// SPDX-License-Identifier: GPL-3.0-or-later
// One incoming call as the caller display handles it: decoding, the three
// lookups on the shipped tables and the phone book, the call list row, the
// diagnostic files, the box requests, and the call's end with its log line.
// Prints the time per call with phone books of 10, 100,000 and 1,000,000
// entries, and the phone book index alone: the time to build it after a change
// of the file and the time per name looked up. Then the same call with the
// real hidden browser and a box on loopback: the time until the request is
// handed to the browser, until the handler returns, and until the box has it.

#include "adapters/network_browser.h"
#include "core/callerid/calllist/call_list_model.h"
#include "core/callerid/handling/call_handler.h"
#include "core/callerid/naming/phone_book_index.h"
#include "core/files/text_file.h"
#include "loopback_box.h"
#include "recording_browser.h"
#include "settable_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// A bench has no window to tell of a call.
struct SilentListener final : CallHandler::Listener
{
    void bringUp() override {}
    void showCall(const QString &) override {}
    void showPopup(const QString &) override {}
    void reportCallLogged(bool) override {}
};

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
        s.msnRows[k] = {
            .msn = QString::number(4710 + k), .label = QStringLiteral("Leitung %1").arg(k), .toBox1 = 1, .toBox2 = 1};
    }
    return s;
}

QString entryNumber(int i)
{
    return QStringLiteral("0%1").arg(3000000000LL + i * 7919LL);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The index alone: the call that finds the file changed (answered by a scan
// while the tables are built on their own thread), the build, then exact,
// prefix and missing numbers.
void benchIndex(const QString &path, int entries)
{
    PhoneBookIndex index(path);
    const QString last = entryNumber(entries - 1);
    QString name;
    const double firstCall = millisecondsOf([&] { name = index.lookupName(last); });
    // On a shared machine the processor time tells more than the clock.
    const std::clock_t cpuBefore = std::clock();
    const double build = millisecondsOf([&] { index.waitForBuild(); });
    const double buildCpu = 1000.0 * double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    if (index.lookupName(last).isEmpty())
        std::printf("  the last entry was not found\n");
    const QString numbers[] = {last, QStringLiteral("0891234567"), QStringLiteral("0711555")};
    const char *kinds[] = {"exact (last entry)", "prefix only", "no match"};
    for (int k = 0; k < 3; ++k) {
        std::vector<double> microseconds;
        for (int i = 0; i < 2000; ++i)
            microseconds.push_back(1000 * millisecondsOf([&] { name = index.lookupName(numbers[k]); }));
        std::printf("  index, %d entries: %s: median %.2f us, max %.2f us\n", entries, kinds[k], median(microseconds),
                    *std::max_element(microseconds.begin(), microseconds.end()));
    }
    std::printf("  index, %d entries: the call that finds the file changed %.1f ms; the build on its own thread "
                "%.1f ms (%.1f ms of processor time)\n",
                entries, firstCall, build, buildCpu);
}

// The handler's way to a box that keeps its connection: the time from the
// call to the request handed to the browser, to the handler's return (the
// list row, the texts for the PC) and to the box's receipt.
void benchToTheBox(const QString &directory)
{
    LoopbackBox box(true);
    NetworkBrowser network;
    struct Timed final : Browser
    {
        explicit Timed(Browser &browser) : inner(browser) {}
        void navigate(const QString &address) override
        {
            handedOver = monotonicNs();
            inner.navigate(address);
        }
        void goBack() override {}
        void goForward() override {}
        Browser &inner;
        qint64 handedOver = 0;
    } box1(network);
    RecordingBrowser box2;
    SettableClock clock;
    CallListModel calls;
    SilentListener nobody;
    CallerSettings inForce = settings();
    inForce.dboxip = QStringLiteral("127.0.0.1:%1").arg(box.port());
    CallHandler handler(ProgramDirectory(directory), clock, calls, box1, box2, inForce, nobody);
    std::vector<double> toBrowser;
    std::vector<double> toReturn;
    std::vector<double> toBox;
    for (int i = 0; i < 201; ++i) {
        const QByteArray caller = "30123" + QByteArray::number(10000 + i);
        const qint64 start = monotonicNs();
        handler.incomingCall({}, connectIndBody(quint32(0x101 + i), "4719", caller));
        const qint64 returned = monotonicNs();
        while (box.count("0" + caller) == 0) {
            QCoreApplication::processEvents();
            QThread::usleep(50);
        }
        const std::optional<LoopbackBox::Arrival> arrival = box.waitFor("0" + caller, 0);
        handler.callEnd(quint32(0x101 + i), 0x3490);
        // Settled: the answer read and the connection kept again.
        for (int k = 0; k < 20; ++k) {
            QCoreApplication::processEvents();
            QThread::usleep(100);
        }
        if (i == 0)
            continue; // the first opens the connection
        toBrowser.push_back(double(box1.handedOver - start) / 1000);
        toReturn.push_back(double(returned - start) / 1000);
        toBox.push_back(double(arrival->ns - start) / 1000);
    }
    std::printf("incoming call to a loopback box through the hidden browser, over %zu calls: handed to the browser "
                "after %.1f us, the handler returns after %.1f us, at the box after %.1f us (medians)\n",
                toBox.size(), median(toBrowser), median(toReturn), median(toBox));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QDir data(QStringLiteral(FERNPULT_SOURCE_DIR "/data"));
    for (const QString &name : data.entryList(QDir::Files))
        QFile::copy(data.filePath(name), dir.filePath(name));
    const QString phoneBookPath = dir.filePath(QStringLiteral("rufmon-nrl.txt"));

    for (const int entries : {10, 100000, 1000000}) {
        QStringList phoneBook;
        phoneBook.reserve(entries + 1);
        phoneBook << QStringLiteral("089* M\u00fcnchen");
        for (int i = 0; i < entries; ++i)
            phoneBook << entryNumber(i) + QStringLiteral(" Eintrag Nummer %1").arg(i);
        TextFile::writeLines(phoneBookPath, phoneBook);

        SettableClock clock;
        CallListModel calls;
        calls.loadCallLog(dir.filePath(QStringLiteral("rufmon.log")));
        RecordingBrowser box1;
        RecordingBrowser box2;
        SilentListener nobody;
        const CallerSettings inForce = settings();
        CallHandler handler(ProgramDirectory(dir.path()), clock, calls, box1, box2, inForce, nobody);

        // The caller is the last phone book entry (the line gives it without
        // its leading 0): a scan would read the whole book.
        const QByteArray caller = QByteArray::number(3000000000LL + (entries - 1) * 7919LL);
        const auto call = [&](int i) {
            handler.incomingCall({}, connectIndBody(quint32(0x101 + i), "4719", caller));
            handler.callEnd(quint32(0x101 + i), 0x3490);
        };
        const double first = millisecondsOf([&] { call(0); });
        const int runs = 200;
        std::vector<double> milliseconds;
        for (int i = 1; i <= runs; ++i)
            milliseconds.push_back(millisecondsOf([&] { call(i); }));
        std::printf("incoming call + call end, %d-entry phone book, full tables: median %.2f ms, max %.2f ms over %d "
                    "calls (%d box requests); the first call: %.1f ms\n",
                    entries, median(milliseconds), *std::max_element(milliseconds.begin(), milliseconds.end()), runs,
                    int(box1.addresses.size() + box2.addresses.size()), first);
        std::printf("  name found: %s\n", qPrintable(calls.cellText(0, 0)));
        benchIndex(phoneBookPath, entries);
    }
    QFile::remove(phoneBookPath);
    benchToTheBox(dir.path());
    return 0;
}
