/*
 * Starts the program. It sets up the web engine's environment and refuses to start when a required
 * file is missing. It then builds the platform services, the caller display and the main window,
 * links the reminders to the main window and runs the event loop. All objects live on main's
 * stack, so everything built after the QApplication is destroyed before it.
 */
#include "callerid/caller_display_window.h"
#include "platform/application_exit.h"
#include "platform/libcapi20.h"
#include "platform/network_browser.h"
#include "platform/lock_file_instance_test.h"
#include "platform/process_starter.h"
#include "platform/qt_message_boxes.h"
#include "platform/system_clock.h"
#include "platform/system_info_registry.h"
#include "platform/system_tray_icon.h"
#include "platform/web_engine_pane.h"
#include "platform/platform.h"
#include "reminders/erinnerung.h"
#include "remote/artwork.h"
#include "shell/dream.h"
#include "shell/startup.h"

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
    QApplication::setApplicationVersion(u"1.7.0"_s);
    // Closing every window leaves the event loop running, so the program goes on with only its
    // tray icon.
    QApplication::setQuitOnLastWindowClosed(false);

    const ProgramDirectory programDirectory(QApplication::applicationDirPath());
    QtMessageBoxes messageBoxes;

    // This check runs before the tray icon or any window exists, so a missing file ends the start
    // with exit code 1.
    if (const auto missing = Startup::firstMissingFile(programDirectory)) {
        // Also on the terminal, for starts without a desktop to read the box on.
        qCritical().noquote() << u"Fehlende Programmdatei:"_s << *missing << u"--"_s << Startup::missingComponentsMessage();
        messageBoxes.show({MessageRequest::Icon::Information, MessageRequest::Buttons::Ok, MessageRequest::Answer::Ok,
                           u"Fehler"_s, Startup::missingComponentsMessage()});
        return 1;
    }

    ProcessStarter programStarter;
    SystemTrayIcon notificationIcon(Artwork::programIcon(), u"Fernpult"_s);
    SystemClock clock;
    LockFileInstanceTest instanceTest(programDirectory.path());
    SystemInfoRegistry registry;
    ApplicationExit programExit;
    // The services are declared before Platform and so are destroyed after it.
    Platform platform{messageBoxes, programStarter, notificationIcon, clock, instanceTest, registry, programExit};

    WebEnginePane pane;
    LibCapi20 capi;
    // Two separate browsers, each with its own requests and running count, go to the caller
    // display.
    NetworkBrowser webBrowser1;
    NetworkBrowser webBrowser2;
    CallerDisplayWindow callerDisplay(programDirectory, platform, capi, webBrowser1, webBrowser2);
    dream mainWindow(programDirectory, platform, pane);
    mainWindow.setCallerDisplay(&callerDisplay);
    // The reminders reach the main window only through these lambdas, which capture it by
    // reference. mainWindow is declared earlier, so it outlives reminders.
    erinnerung reminders(platform, pane, [&mainWindow] { return mainWindow.boxip(); },
                         [&mainWindow] { mainWindow.refreshStatusBar(); });
    mainWindow.setReminders(&reminders);
    // Only the arguments after the program's own name are joined, so the text may carry a "/sndmsg
    // " message.
    mainWindow.startUp(Startup::commandLineText(QApplication::arguments().mid(1)));
    const int result = QApplication::exec();
    // The tray icon is removed once the loop has ended, before the objects go out of scope.
    notificationIcon.remove();
    return result;
}
