// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the phone book editor with a large phone book: from the window's
// construction until it has been shown and laid out its list.

#include "core/files/text_file.h"
#include "core/platform/message_boxes.h"
#include "ui/phonebook/phone_book_editor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Runs = 3;

class SilentMessageBoxes final : public MessageBoxes
{
public:
    MessageRequest::Answer show(const MessageRequest &) override { return MessageRequest::Answer::Yes; }
    QString openFileName(const FileOpenRequest &) override { return {}; }
};

QStringList makeBook(int entries)
{
    QStringList lines;
    lines.reserve(entries);
    for (int i = 0; i < entries; ++i)
        lines.append(u"0891%1 Müller-Lüdenscheidt %2"_s.arg(i, 7, 10, QChar(u'0')).arg(i));
    return lines;
}

double openMs(const QString &directory)
{
    SilentMessageBoxes boxes;
    QElapsedTimer timer;
    timer.start();
    auto *window = new PhoneBookEditor(ProgramDirectory(directory), boxes);
    window->show();
    QApplication::processEvents();
    // The list lays out its items when it is first painted or asked for its scroll range.
    window->findChild<QListWidget *>(u"List1"_s)->scrollToBottom();
    QApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    delete window;
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    for (const int entries : {100'000, 1'000'000}) {
        QTemporaryDir dir;
        if (!TextFile::writeLines(dir.filePath(u"rufmon-nrl.txt"_s), makeBook(entries))) {
            std::fputs("cannot write the phone book\n", stderr);
            return 1;
        }
        std::vector<double> times;
        for (int run = 0; run < Runs; ++run)
            times.push_back(openMs(dir.path()));
        std::sort(times.begin(), times.end());
        out << "phone book editor, " << entries << " entries: opened in " << times[times.size() / 2]
            << " ms (median of " << Runs << ")\n";
        out.flush();
    }
    return 0;
}
