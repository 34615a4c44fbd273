#include "adapters/qt_message_boxes.h"
#include "app/program_parts.h"
#include "core/program/startup.h"
#include "core/program/version.h"

#include <QApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <unistd.h>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Chromium refuses to run as root with its sandbox on; the program then
    // runs the web engine without it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // The web engine describes its set-up on every start; nobody needs that.
    QLoggingCategory::setFilterRules(u"qt.webenginecontext.debug=false"_s);

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Fernpult"_s);
    QApplication::setApplicationVersion(Version::text());
    QApplication::setQuitOnLastWindowClosed(false);

    const ProgramDirectory programDirectory(QApplication::applicationDirPath());
    if (const auto missing = Startup::firstMissingFile(programDirectory)) {
        // Also on the terminal, for starts without a desktop to read the box on.
        qCritical().noquote() << u"Fehlende Programmdatei:"_s << *missing << u"--"_s
                              << Startup::missingComponentsMessage();
        QtMessageBoxes().show(MessageRequest::message(MessageRequest::Icon::Information, u"Fehler"_s,
                                                      Startup::missingComponentsMessage()));
        return 1;
    }

    ProgramParts program(programDirectory);
    program.mainWindow().startUp(Startup::commandLineText(QApplication::arguments().mid(1)));
    const int result = QApplication::exec();
    program.notificationIcon().remove();
    return result;
}
