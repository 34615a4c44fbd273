// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/local_server_instance.h"
#include "adapters/qt_message_boxes.h"
#include "app/program_parts.h"
#include "core/program/startup.h"
#include "core/program/version.h"
#include "ui/common/qt_translations.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QLoggingCategory>
#include <unistd.h>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Chromium refuses to run as root with its sandbox on; the program then
    // runs the web engine without it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // The web engine describes its set-up on every start, and passes on what
    // the box's pages write to their console; nobody needs either.
    QLoggingCategory::setFilterRules(u"qt.webenginecontext.debug=false\n"
                                     "qt.webenginecontext.info=false\n"
                                     "js.debug=false\n"
                                     "js.info=false\n"
                                     "js.warning=false"_s);
    // Chromium's own log (GPU hiccups of software rendering and the like) is
    // for its developers; a user who wants it sets the flags himself.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3");
    // The web engine wants to share OpenGL contexts and says so when it cannot.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Fernpult"_s);
    QApplication::setApplicationVersion(Version::text());
    QApplication::setQuitOnLastWindowClosed(false);
    installGermanQtTranslations(app);

    const ProgramDirectorySetup setup = ProgramDirectory::forProgram(
        QApplication::applicationDirPath(),
        ProgramDirectory::userDataPath(qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath()));
    if (!setup.directory) {
        qCritical().noquote() << setup.error;
        QtMessageBoxes().show(MessageRequest::message(MessageRequest::Icon::Critical, u"Fehler"_s, setup.error));
        return 1;
    }
    const ProgramDirectory &programDirectory = *setup.directory;

    const QString commandLine = Startup::commandLineText(QApplication::arguments().mid(1));
    LocalServerInstance instance(programDirectory.dataPath());
    if (Startup::sndmsgText(commandLine)) {
        // A start that sends a message and ends runs beside the program the
        // user keeps open, as it always did.
        instance.lookOnly();
    } else {
        switch (instance.claim()) {
        case SingleInstance::Claim::Running:
            break;
        case SingleInstance::Claim::OtherShown:
            return 0;
        case SingleInstance::Claim::OtherSilent: {
            const QString text = u"Fernpult läuft bereits, antwortet aber nicht. Beenden Sie das laufende Programm "
                                 u"und starten Sie es dann neu."_s;
            qCritical().noquote() << text;
            QtMessageBoxes().show(MessageRequest::message(MessageRequest::Icon::Critical, u"Fehler"_s, text));
            return 1;
        }
        }
    }

    if (const auto missing = Startup::firstMissingFile(programDirectory)) {
        // Also on the terminal, for starts without a desktop to read the box on.
        qCritical().noquote() << u"Fehlende Programmdatei:"_s << *missing << u"--"_s
                              << Startup::missingComponentsMessage();
        QtMessageBoxes().show(MessageRequest::message(MessageRequest::Icon::Information, u"Fehler"_s,
                                                      Startup::missingComponentsMessage()));
        return 1;
    }

    ProgramParts program(programDirectory, instance);
    if (!instance.anotherInstanceRunning())
        Startup::removeStaleTemporaries(programDirectory);
    program.mainWindow().startUp(commandLine);
    const int result = QApplication::exec();
    program.notificationIcon().remove();
    return result;
}
