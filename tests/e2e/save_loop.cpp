// SPDX-License-Identifier: GPL-3.0-or-later
// Saves the program's files through its own writer without end, for the test
// that kills it at random moments. With --start it does only what the program
// does at start about earlier saves, and ends.

#include "core/files/program_directory.h"
#include "core/files/text_file.h"
#include "core/program/startup.h"
#include "save_loop_contents.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return 2;
    const ProgramDirectory directory(arguments.at(1));
    if (arguments.size() > 2 && arguments.at(2) == QStringLiteral("--start"))
        return Startup::removeStaleTemporaries(directory) >= 0 ? 0 : 1;

    const QStringList contents[2] = {SaveLoopContents::lines(0), SaveLoopContents::lines(1)};
    // From here on every moment is a save or an append.
    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    for (quint64 generation = 1;; ++generation) {
        for (const QString &name : SaveLoopContents::savedFiles()) {
            if (!TextFile::writeLines(directory.file(name), contents[generation % 2]))
                return 1;
            if (!TextFile::appendLine(directory.file(SaveLoopContents::LogName),
                                      SaveLoopContents::logLine(QRandomGenerator::global()->generate64())))
                return 1;
        }
    }
}
