// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/main_window.h"

#include "core/box/box_request.h"
#include "core/box/box_tool.h"
#include "core/callerid/handling/caller_display_control.h"
#include "core/files/file_names.h"
#include "core/logging/log_categories.h"
#include "core/platform/browser_pane.h"
#include "core/platform/clock.h"
#include "core/platform/instance_test.h"
#include "core/platform/message_boxes.h"
#include "core/platform/notification_icon.h"
#include "core/platform/platform.h"
#include "core/platform/program_exit.h"
#include "core/program/locale_texts.h"
#include "core/program/maker_info.h"
#include "core/program/startup.h"
#include "core/program/status_text.h"
#include "core/reminders/reminders.h"
#include "ui/common/bring_to_front.h"
#include "ui/common/screen_centre.h"
#include "ui/common/text_room.h"
#include "ui/common/twips.h"
#include "ui/common/wayland_session.h"
#include "ui/common/window_building.h"
#include "ui/common/window_flags.h"
#include "ui/config/config_dialog.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/send_message_dialog.h"
#include "ui/main_window/artwork.h"
#include "ui/main_window/clickable_picture.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>

using namespace Qt::StringLiterals;
using Page = BoxRequest::Page;

namespace {

// Adds a menu entry whose object name comes from a Latin-1 C string, so each entry can be found by
// name like the window's other controls.
QAction *addEntry(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1StringView(name));
    return action;
}

} // namespace

// Order matters: buildWindow creates m_pmtButton before applyBoxType uses it, and setWindowSize
// needs the menus from buildMenus to measure the menu bar. The status timer is single-shot and
// re-armed on every wake; the exit timer only runs once sendSndmsg starts it.
MainWindow::MainWindow(const ProgramDirectory &programDirectory, Platform &platform, BrowserPane &pane,
                       EquipmentSettingsStore &equipment, QWidget *parent)
    : QMainWindow(parent), m_programDirectory(programDirectory), m_platform(platform), m_pane(pane),
      m_equipment(equipment)
{
    setObjectName(u"dream"_s);
    centreOnFirstShow(this);
    setWindowTitle(u"Fernpult"_s);
    setWindowIcon(Artwork::programIcon());
    setWindowFlags(WindowFlags::mainWindow());
    buildWindow();
    buildMenus();
    setWindowSize();
    applyBoxType();
    // Box 1's type can change through the settings; each change re-evaluates the PMT button.
    connect(&m_equipment, &EquipmentSettingsStore::changed, this, &MainWindow::applyBoxType);

    m_statusTimer = WindowBuilding::named(new QTimer(this), u"Timer4"_s);
    m_statusTimer->setSingleShot(true);
    // A coarse timer may wake up to 5 % early, still in the old second: a wake
    // that changes nothing and a line that then skips a second.
    m_statusTimer->setTimerType(Qt::PreciseTimer);
    connect(m_statusTimer, &QTimer::timeout, this, [this] {
        // Every reading of the local time looks at the time zone file again:
        // one reading serves the line and the next wake.
        const QDateTime now = m_platform.clock.now();
        showStatus(now);
        scheduleStatusTick(now);
    });
    // The first tick is armed here; after that each timeout arms the next.
    scheduleStatusTick(m_platform.clock.now());

    m_exitTimer = WindowBuilding::named(new QTimer(this), u"Timer5"_s);
    // Counts in m_exitTicks: startUp sets it to 1, the first tick raises it to 2 and the second
    // ends the program, so a one-shot send has about two seconds before the exit.
    m_exitTimer->setInterval(1000);
    connect(m_exitTimer, &QTimer::timeout, this, &MainWindow::onExitTick);

    // The tray icon's button releases are mapped onto onTrayClick; the left button passes no
    // position because only the menu needs one.
    connect(&m_platform.notificationIcon, &NotificationIcon::leftButtonReleased, this,
            [this] { onTrayClick(TrayClick::LeftButtonUp, {}); });
    connect(&m_platform.notificationIcon, &NotificationIcon::rightButtonReleased, this,
            [this](const QPoint &position) { onTrayClick(TrayClick::RightButtonUp, position); });
}

// delete on a null pointer does nothing, so dialogs that were never opened need no check.
MainWindow::~MainWindow()
{
    // The pane belongs to whoever made it; it only lived in this window's layout.
    if (QWidget *paneWidget = m_pane.widget())
        paneWidget->setParent(nullptr);
    delete m_config;
    delete m_sendMessage;
    delete m_about;
}

// All places are twips rectangles relative to their frame, turned into pixels by Twips::rect; the
// left column holds the group frames and banners, and the browser pane fills the right.
void MainWindow::buildWindow()
{
    auto *central = WindowBuilding::named(new QWidget(this), u"centralWidget"_s);
    setCentralWidget(central);

    auto *column = WindowBuilding::frame(central, "leftColumn", {}, Twips::rect(120, 0, 2535, 9255));
    column->setFlat(true);
    // The column's places are measured for a small dialog font; a larger
    // desktop font would cut the captions.
    column->setStyleSheet(u"QWidget { font-size: 10px; } QPushButton { padding: 0px; }"_s);

    auto *connection =
        WindowBuilding::frame(column, "frameConnection", u"Dreambox Verbindung"_s, Twips::rect(120, 120, 2295, 1095));
    auto *http = WindowBuilding::button(connection, "Command6", u"HTTP"_s, Twips::rect(120, 240, 735, 375));
    http->setIcon(Artwork::connectionIcon(Artwork::Connection::Http));
    auto *ftp = WindowBuilding::button(connection, "Command7", u"FTP"_s, Twips::rect(840, 240, 495, 375));
    ftp->setIcon(Artwork::connectionIcon(Artwork::Connection::Ftp));
    auto *telnet = WindowBuilding::button(connection, "Command8", u"TELNET"_s, Twips::rect(1320, 240, 855, 375));
    telnet->setIcon(Artwork::connectionIcon(Artwork::Connection::Telnet));
    for (QPushButton *button : {http, ftp, telnet})
        button->setIconSize(QSize(12, 12));
    auto *connectButton =
        WindowBuilding::button(connection, "Command12", u"Verbindung herstellen"_s, Twips::rect(120, 600, 2055, 375));
    // HTTP and Verbindung herstellen do the same thing: open the start page, with the address
    // built at click time so the current IP and box type apply.
    for (QPushButton *button : {http, connectButton})
        connect(button, &QPushButton::clicked, this, [this] { navigate(boxAddress(Page::StartPage)); });
    connect(ftp, &QPushButton::clicked, this, &MainWindow::onFtp);
    connect(telnet, &QPushButton::clicked, this, &MainWindow::onTelnet);

    auto *web = WindowBuilding::frame(column, "frameWeb", u"Web Steuerung"_s, Twips::rect(120, 1200, 2295, 735));
    auto *back = WindowBuilding::button(web, "Command1", u"< zurück"_s, Twips::rect(120, 240, 975, 375));
    auto *forward = WindowBuilding::button(web, "Command2", u"> vorwärts"_s, Twips::rect(1200, 240, 975, 375));
    connect(back, &QPushButton::clicked, this, [this] { m_pane.goBack(); });
    connect(forward, &QPushButton::clicked, this, [this] { m_pane.goForward(); });

    auto *infos = WindowBuilding::frame(column, "frameInfos", u"Dreambox Infos"_s, Twips::rect(120, 1920, 2295, 2055));
    const struct
    {
        const char *name;
        const char *caption;
        QRect place;
        Page page;
    } boxButtons[] = {
        {"Command13", "Screenshot OSD", Twips::rect(120, 240, 1455, 375), Page::Screenshot},
        {"Command14", "EPG", Twips::rect(1560, 240, 615, 375), Page::CurrentEpg},
        {"Command19", "Settings akt.", Twips::rect(120, 600, 1215, 375), Page::ReloadSettings},
        {"Command17", "Startseite", Twips::rect(1320, 600, 855, 375), Page::StartPage},
        {"Command16", "PMT", Twips::rect(120, 960, 855, 375), Page::Pmt},
        {"Command15", "Streaminfo", Twips::rect(960, 960, 1215, 375), Page::StreamInfo},
    };
    for (const auto &b : boxButtons) {
        auto *button = WindowBuilding::button(infos, b.name, QString::fromUtf8(b.caption), b.place);
        // Copied out of the table so the lambda captures the page by value; a reference to b would
        // outlive the loop.
        const Page page = b.page;
        // The PMT button is kept so applyBoxType can switch it off for a box whose web interface
        // lacks that request.
        if (page == Page::Pmt)
            m_pmtButton = button;
        connect(button, &QPushButton::clicked, this, [this, page] { navigate(boxAddress(page)); });
    }
    WindowBuilding::placed(new QLabel(u"Anruferanzeige"_s, infos), u"Label1"_s, Twips::rect(120, 1440, 1095, 255));
    m_callerDisplayOn =
        WindowBuilding::placed(new QRadioButton(u"EIN"_s, infos), u"Option1"_s, Twips::rect(120, 1680, 615, 195));
    m_callerDisplayOff =
        WindowBuilding::placed(new QRadioButton(u"AUS"_s, infos), u"Option2"_s, Twips::rect(840, 1680, 735, 195));
    // Only EIN is connected: the two buttons are auto-exclusive, so checking either one toggles
    // EIN on or off, and the slot runs once per change.
    connect(m_callerDisplayOn, &QRadioButton::toggled, this, &MainWindow::onCallerDisplayOptionToggled);
    auto *status = WindowBuilding::button(infos, "Command20", u"Status"_s, Twips::rect(1560, 1560, 615, 375));
    connect(status, &QPushButton::clicked, this, &MainWindow::showCallerDisplay);

    auto *tools = WindowBuilding::frame(column, "frameTools", u"Dreambox Tools"_s, Twips::rect(120, 3960, 2295, 1095));
    const struct
    {
        const char *name;
        const char *caption;
        QRect place;
        BoxTool::Tool tool;
    } toolButtons[] = {
        {"Command3", "DreamEdit", Twips::rect(120, 240, 855, 375), BoxTool::Tool::DreamEdit},
        {"Command18", "DreamboxEdit", Twips::rect(960, 240, 1215, 375), BoxTool::Tool::DreamboxEdit},
        {"Command4", "DreamUP", Twips::rect(120, 600, 855, 375), BoxTool::Tool::DreamUp},
        {"Command5", "DreamUP LAN", Twips::rect(960, 600, 1215, 375), BoxTool::Tool::DreamUpLan},
    };
    for (const auto &t : toolButtons) {
        auto *button = WindowBuilding::button(tools, t.name, QString::fromUtf8(t.caption), t.place);
        const BoxTool::Tool tool = t.tool;
        // onBoxTool looks up the tool's path at click time, so paths changed by applySettings
        // apply without rebuilding the buttons.
        connect(button, &QPushButton::clicked, this, [this, tool] { onBoxTool(tool); });
    }

    auto *other = WindowBuilding::frame(column, "frameOther", u"Sonstiges"_s, Twips::rect(120, 5040, 2295, 1095));
    auto *reminder = WindowBuilding::button(other, "Command11", u"Erinnerung"_s, Twips::rect(120, 240, 975, 375));
    auto *configuration =
        WindowBuilding::button(other, "Command9", u"Konfiguration"_s, Twips::rect(1080, 240, 1095, 375));
    auto *message = WindowBuilding::button(other, "Command21", u"Nachricht senden"_s, Twips::rect(120, 600, 2055, 375));
    connect(reminder, &QPushButton::clicked, this, &MainWindow::showReminders);
    connect(configuration, &QPushButton::clicked, this, &MainWindow::openConfiguration);
    connect(message, &QPushButton::clicked, this, &MainWindow::openSendMessage);

    // The links follow the banner order: entry i goes with Artwork::banner(i + 1), which takes 1
    // to 4.
    const QString bannerLinks[] = {MakerInfo::fanSite(), MakerInfo::makerBoardGerman(),
                                   MakerInfo::makerBoardInternational(), MakerInfo::satelliteSite()};
    for (int i = 0; i < 4; ++i) {
        // The banners stack 720 twips apart from 6240, so the fourth starts at 6240 + 3 * 720 =
        // 8400 twips.
        auto *picture = WindowBuilding::placed(new ClickablePicture(column), u"Image"_s + QString::number(i + 1),
                                               Twips::rect(120, 6240 + 720 * i, 2250, 645));
        picture->setPixmap(Artwork::banner(i + 1));
        picture->setToolTip(bannerLinks[i]);
        const QString link = bannerLinks[i];
        connect(picture, &ClickablePicture::clicked, this, [this, link] { navigate(link); });
    }

    // The pane becomes a child of the central widget only so that it can be placed in this
    // window's layout.
    QWidget *paneWidget = m_pane.widget();
    paneWidget->setParent(central);
    WindowBuilding::placed(paneWidget, u"brwWebBrowser"_s, Twips::rect(2760, 120, 12225, 9240));

    statusBar()->setObjectName(u"StatusBar1"_s);
    statusBar()->setSizeGripEnabled(false);
    // A fixed 375-twip bar: setFixedHeight also sets the minimum height, which setWindowSize reads
    // back.
    statusBar()->setFixedHeight(Twips::toPixels(375));
}

// The width is the larger of 14955 twips and the right edge of the central widget's children. The
// central height is 9720 twips less the status bar, or more if the children reach further down
// after makeRoom grew them.
void MainWindow::setWindowSize()
{
    TextRoom::makeRoom(this);
    // The window's size as laid out in twips, grown where the controls needed more room: the
    // browser pane and the left column end above the status bar.
    const QRect content = centralWidget()->childrenRect();
    const int statusHeight = statusBar()->minimumHeight();
    const int width = std::max(Twips::toPixels(14955), content.x() + content.width());
    const int centralHeight = std::max(Twips::toPixels(9720) - statusHeight, content.y() + content.height());
    // Measured once the menus exist: an empty bar is lower than the real one.
    QMenuBar *bar = menuBar();
    // A menu bar that wraps reports its height for the given width; otherwise its size hint is
    // used.
    const int menuHeight = bar->hasHeightForWidth() ? bar->heightForWidth(width) : bar->sizeHint().height();
    setFixedSize(width, menuHeight + centralHeight + statusHeight);
}

// Menu entries reuse the same slots as the buttons, so each command behaves the same from both
// places.
void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();

    QMenu *connection = bar->addMenu(u"Verbindungsart"_s);
    connection->setObjectName(u"mnu_verbindungsart"_s);
    connect(addEntry(connection, "mnu_connect1", u"Verbinden"_s), &QAction::triggered, this,
            [this] { navigate(boxAddress(Page::StartPage)); });
    connect(addEntry(connection, "mnu_http", u"http"_s), &QAction::triggered, this,
            [this] { navigate(boxAddress(Page::StartPage)); });
    connect(addEntry(connection, "mnu_ftp", u"ftp"_s), &QAction::triggered, this, &MainWindow::onFtp);
    connect(addEntry(connection, "mnu_telnet", u"telnet"_s), &QAction::triggered, this, &MainWindow::onTelnet);

    m_toolsMenu = bar->addMenu(u"Tools"_s);
    m_toolsMenu->setObjectName(u"mnu_tools"_s);
    const struct
    {
        const char *name;
        const char *caption;
        BoxTool::Tool tool;
    } toolEntries[] = {
        {"mnu_dreamedit", "DreamEdit", BoxTool::Tool::DreamEdit},
        {"mnu_dreamboxedit", "DreamboxEdit", BoxTool::Tool::DreamboxEdit},
        {"mnu_dreamup", "DreamUP", BoxTool::Tool::DreamUp},
        {"mnu_dreamuplan", "DreamUP LAN", BoxTool::Tool::DreamUpLan},
    };
    for (const auto &t : toolEntries) {
        const BoxTool::Tool tool = t.tool;
        connect(addEntry(m_toolsMenu, t.name, QString::fromUtf8(t.caption)), &QAction::triggered, this,
                [this, tool] { onBoxTool(tool); });
    }

    // The tray icon's menu: the tools, and the way back to the window and out of the program.
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(u"mnu_tray"_s);
    connect(addEntry(m_trayMenu, "mnu_tray_anzeigen", u"Fernpult anzeigen"_s), &QAction::triggered, this,
            &MainWindow::bringToFront);
    m_trayMenu->addSeparator();
    // The tray menu shares the Tools menu's QAction objects rather than copies, so their triggered
    // connections serve both menus.
    m_trayMenu->addActions(m_toolsMenu->actions());
    m_trayMenu->addSeparator();
    connect(addEntry(m_trayMenu, "mnu_tray_beenden", u"Beenden"_s), &QAction::triggered, this, &MainWindow::onEnde);

    QMenu *other = bar->addMenu(u"Sonstiges"_s);
    other->setObjectName(u"mnu_sonstiges"_s);
    connect(addEntry(other, "mnu_errinerung", u"Erinnerungen"_s), &QAction::triggered, this,
            &MainWindow::showReminders);
    connect(addEntry(other, "mnu_screenshot", u"Screenshot vom OSD"_s), &QAction::triggered, this,
            [this] { navigate(boxAddress(Page::Screenshot)); });
    connect(addEntry(other, "mnu_konfiguration", u"Konfiguration"_s), &QAction::triggered, this,
            &MainWindow::openConfiguration);

    QMenu *info = bar->addMenu(u"Info"_s);
    info->setObjectName(u"mnu_infomenu"_s);
    connect(addEntry(info, "mnu_info", u"Info"_s), &QAction::triggered, this, &MainWindow::openAbout);
    connect(addEntry(info, "mnu_newversion", u"Neue Version verfügbar?"_s), &QAction::triggered, this,
            [this] { navigate(MakerInfo::updatePage()); });
    connect(addEntry(info, "mnu_kontakt", u"Kontakt"_s), &QAction::triggered, this,
            [this] { runToolAction(BoxTool::contact(MakerInfo::contactAddress())); });

    QAction *ende = bar->addAction(u"Ende"_s);
    ende->setObjectName(u"mnu_ende"_s);
    connect(ende, &QAction::triggered, this, &MainWindow::onEnde);
}

QString MainWindow::startingAddress() const
{
    return boxAddress(Page::StartingAddress);
}

void MainWindow::navigate(const QString &address)
{
    m_pane.navigate(address);
}

// Box 1's type and the current boxip() are read on every call, so addresses follow changed
// settings.
QString MainWindow::boxAddress(Page page, const QString &text) const
{
    return BoxRequest::address(m_equipment.boxType(1), page, boxip(), text);
}

void MainWindow::applyBoxType()
{
    // The box commands follow box 1's web interface; one it lacks is shown
    // as such rather than sending the box a request it cannot answer.
    const bool offered = BoxRequest::offers(m_equipment.boxType(1), Page::Pmt);
    // m_pmtButton must already exist, so this runs only after buildWindow.
    m_pmtButton->setEnabled(offered);
    m_pmtButton->setToolTip(offered ? QString()
                                    : u"Die Enigma2-Weboberfläche bietet keine PMT-Abfrage; die Schaltfläche gilt nur "
                                      u"für Boxen mit Enigma1."_s);
}

// An empty list means the equipment file loaded without errors, and nothing is shown. The list is
// copied into the lambda, which runs after this method has returned.
void MainWindow::loadEquipment()
{
    const QList<EquipmentSettingsFile::BadValue> badValues = m_equipment.load();
    if (badValues.isEmpty())
        return;
    // After the start-up, which must not wait for the user.
    QTimer::singleShot(0, this, [this, badValues] {
        m_platform.messageBoxes.show(
            MessageRequest::message(MessageRequest::Icon::Warning, u"Fehler"_s,
                                    EquipmentSettingsFile::badValuesText(FileNames::Equipment, badValues)));
    });
}

// There are two paths. A '/sndmsg' start with a settings file only sends the message and leaves
// the exit timer to end the program. Every other start shows the tray icon, then either the
// first-run configuration or the configured window with its start page, and at the end tries to
// hide to the tray.
void MainWindow::startUp(const QString &commandLineText)
{
    const std::optional<QString> sndmsg = Startup::sndmsgText(commandLineText);
    // Starts the exit countdown at 1 so onExitTick ends the program after two ticks.
    m_exitTicks = 1;
    loadEquipment();

    if (sndmsg && m_programDirectory.hasFile(FileNames::Config)) {
        // The one-shot sender runs beside the program the user keeps open:
        // no icon of its own, no caller display that would show each call twice.
        hide();
        sendSndmsg(*sndmsg);
        return;
    }

    hide();
    m_platform.notificationIcon.add();

    m_configSelect = false;
    show();

    if (!m_programDirectory.hasFile(FileNames::Config)) {
        // Both flags make onConfigSaved schedule rereadAfterSave, which applies the new settings
        // and opens the start page once the first configuration is saved.
        m_configFirst = true;
        m_rereadPending = true;
        hide();
        m_config = new ConfigDialog(m_programDirectory, m_platform, m_equipment,
                                    {[this] { onConfigSaved(); }, [this] { showCallerDisplay(); }});
        m_config->show();
    } else {
        m_configFirst = false;
        applySettings();
        // A "/sndmsg " start sends its message in place of the start page.
        if (!sndmsg)
            navigate(startingAddress());
    }

    // A message gets here only without a settings file; sendSndmsg then sends it to the address
    // 'unknown' and does not start the exit timer.
    if (sndmsg)
        sendSndmsg(*sndmsg);

    hideToTray();
}

// The IP comes from the settings file, read anew; if that read fails, m_settings.boxip keeps its
// old value.
void MainWindow::sendSndmsg(const QString &text)
{
    hide();
    const bool configured = m_programDirectory.hasFile(FileNames::Config);
    if (!configured) {
        m_settings.boxip = u"unknown"_s;
    } else if (const auto values = ConfigFile::ReadConfigFile(m_programDirectory.file(FileNames::Config))) {
        m_settings.boxip = values->boxip;
    }
    navigate(boxAddress(Page::Message, text));
    // Without a settings file the program stays in its first-run state.
    if (configured)
        m_exitTimer->start();
}

// Trace: at 1 the first tick raises the count to 2; the next tick finds 2, stops the timer,
// removes the tray icon and ends the program.
void MainWindow::onExitTick()
{
    if (m_exitTicks == 2) {
        m_exitTicks = 1;
        m_exitTimer->stop();
        m_platform.notificationIcon.remove();
        m_platform.programExit.endNow();
        return;
    }
    ++m_exitTicks;
}

void MainWindow::applySettings()
{
    // A failed read keeps the previous settings rather than clearing them.
    if (const auto values = ConfigFile::ReadConfigFile(m_programDirectory.file(FileNames::Config)))
        m_settings = *values;

    // The caller display is loaded once, with the IP just read.
    if (m_callerDisplay && !m_callerDisplay->isLoaded())
        m_callerDisplay->load(boxip());

    // "Anruferanzeige beim Start" chooses EIN or AUS once, when the settings
    // first come into force; a later save leaves the user's choice alone.
    if (!m_callerDisplayOn->isChecked() && !m_callerDisplayOff->isChecked()) {
        // One switch of the poll, also when the option was selected already.
        const QSignalBlocker blocker(m_callerDisplayOn);
        (m_settings.callerDisplayAtStart() ? m_callerDisplayOn : m_callerDisplayOff)->setChecked(true);
    }
    // The blocker kept toggled from firing, so this direct call is what sets the poll and
    // refreshes the status line, once per applySettings.
    onCallerDisplayOptionToggled();

    for (QString *path : {&m_settings.dreamedit_path, &m_settings.dreamboxedit_path, &m_settings.dreamup_path,
                          &m_settings.dreamuplan_path}) {
        // Paths holding ConfigFile::NotGiven become empty, so the tool lookups see no path.
        if (*path == ConfigFile::NotGiven)
            path->clear();
    }
}

// Does nothing for the caller display until an option is checked, which applySettings ensures; EIN
// starts polling and AUS stops it.
void MainWindow::onCallerDisplayOptionToggled()
{
    if (m_callerDisplayOn->isChecked() || m_callerDisplayOff->isChecked()) {
        if (m_callerDisplay) {
            if (!m_callerDisplay->isLoaded())
                m_callerDisplay->load(boxip());
            m_callerDisplay->setPolling(m_callerDisplayOn->isChecked());
        }
    }
    refreshStatusBar();
}

// Loads the caller display on first use with the current IP; when there is none, nothing happens.
void MainWindow::showCallerDisplay()
{
    if (!m_callerDisplay)
        return;
    if (!m_callerDisplay->isLoaded())
        m_callerDisplay->load(boxip());
    m_callerDisplay->showWindow();
}

// m_configSelect stays true while the dialog is in use, which makes any queued rereadAfterSave
// return early until onConfigSaved clears it. The dialog is made once and reused.
void MainWindow::openConfiguration()
{
    m_configSelect = true;
    m_rereadPending = true;
    if (!m_config)
        m_config = new ConfigDialog(m_programDirectory, m_platform, m_equipment,
                                    {[this] { onConfigSaved(); }, [this] { showCallerDisplay(); }});
    showInFront(m_config);
}

// Clearing both flags first is what lets the queued rereadAfterSave pass its guard.
void MainWindow::onConfigSaved()
{
    m_configFirst = false;
    m_configSelect = false;
    show();
    // The dialog closes first; the settings are put into force right after.
    if (m_rereadPending)
        QTimer::singleShot(0, this, &MainWindow::rereadAfterSave);
}

void MainWindow::rereadAfterSave()
{
    // Runs only when a save is pending and no configuration dialog is in use; clearing
    // m_rereadPending makes a second queued call do nothing.
    if (m_configFirst || m_configSelect || !m_rereadPending)
        return;
    m_rereadPending = false;
    applySettings();
    navigate(boxAddress(Page::StartPage));
}

void MainWindow::hideToTray()
{
    // A second copy of the program leaves its window as it is.
    if (m_platform.instanceTest.anotherInstanceRunning())
        return;
    if (!m_platform.notificationIcon.isAvailable()) {
        // Without a notification area a hidden window could never be brought
        // back: it waits minimised instead, or stays open where the program
        // could not restore it (Wayland, where a bare compositor has no task
        // bar either).
        showNoTrayNote();
        if (isVisible() && !isWaylandSession())
            showMinimized();
        return;
    }
    hide();
    m_platform.notificationIcon.add();
}

void MainWindow::showNoTrayNote()
{
    // Created once: the label is kept in m_noTrayNote, and later calls return here.
    if (m_noTrayNote)
        return;
    // Said once, where it stays readable: the clock line replaces any message
    // of its own every second, and a message box on every start would nag
    // users whose desktop never has a notification area.
    qCInfo(lcDesktop) << "no notification area: the main window stays open instead of hiding in the tray";
    m_noTrayNote =
        WindowBuilding::named(new QLabel(u"Kein Infobereich: Fernpult bleibt als Fenster geöffnet"_s), u"noTrayNote"_s);
    m_noTrayNote->setToolTip(u"Der Desktop bietet keinen Infobereich für das Symbol von Fernpult. Das Fenster "
                             u"bleibt daher sichtbar; Schließen beendet das Programm."_s);
    // A permanent widget is not covered by showMessage, so the clock line cannot overwrite the
    // note.
    statusBar()->addPermanentWidget(m_noTrayNote);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The base class handles the event first; only a change into the minimised state goes on.
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // Without a tray the window stays minimised, where the user can reach it.
    // A second copy never hides: hideToTray leaves it restored.
    if (!m_platform.notificationIcon.isAvailable() && !m_platform.instanceTest.anotherInstanceRunning())
        return;
    // Deferred to the event loop rather than done while the state change is still being handled;
    // the minimised flag is cleared before the window is hidden.
    QTimer::singleShot(0, this, [this] {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        hideToTray();
    });
}

void MainWindow::onTrayClick(TrayClick click, const QPoint &position)
{
    // m_trayBusy stops re-entry: the menu's exec runs its own event loop, during which another
    // tray click could otherwise open a second menu or hide the window.
    if (m_trayBusy)
        return;
    m_trayBusy = true;
    if (click == TrayClick::LeftButtonUp) {
        // A left click toggles: a hidden window comes to the front, and a shown one goes back to
        // the tray.
        if (isHidden()) {
            restoreInFront(this);
        } else {
            hideToTray();
        }
    } else if (click == TrayClick::RightButtonUp) {
        m_trayMenu->exec(position);
    }
    m_trayBusy = false;
}

void MainWindow::bringToFront()
{
    restoreInFront(this);
}

void MainWindow::onFtp()
{
    runToolAction(BoxTool::ftp(m_settings.ftp_path, boxip()));
}

void MainWindow::onTelnet()
{
    runToolAction(BoxTool::telnet(m_settings.telnet_path, boxip()));
}

void MainWindow::onBoxTool(BoxTool::Tool tool)
{
    // The array is indexed by the tool's integer value, so its order has to follow the declaration
    // order of BoxTool::Tool's values.
    const QString *paths[] = {&m_settings.dreamedit_path, &m_settings.dreamboxedit_path, &m_settings.dreamup_path,
                              &m_settings.dreamuplan_path};
    runToolAction(BoxTool::tool(tool, *paths[int(tool)]));
}

// BoxTool gives one of four outcomes: open a page in the pane, hand an address to the program
// starter, start a command line, or report that no path is set.
void MainWindow::runToolAction(const BoxToolAction &action)
{
    switch (action.kind) {
    case BoxToolAction::Kind::Navigate:
        navigate(action.address);
        break;
    case BoxToolAction::Kind::Open:
        // The answer may come after the window is gone, at the program's end.
        m_platform.programStarter.open(action.address, [self = QPointer(this), action](const QString &reason) {
            // QPointer turns null if the window is deleted first, and the failure message is then
            // dropped.
            if (self)
                self->showToolFailure(BoxTool::failureText(action, reason));
        });
        break;
    case BoxToolAction::Kind::Start:
        // start reports failure at once; the failure text then gets an empty reason.
        if (!m_platform.programStarter.start(action.commandLine, action.hint, action.inTerminal))
            showToolFailure(BoxTool::failureText(action, {}));
        break;
    case BoxToolAction::Kind::ReportMissingPath:
        showToolFailure(action.message);
        break;
    }
}

void MainWindow::showToolFailure(const QString &text)
{
    m_platform.messageBoxes.show(MessageRequest::message(MessageRequest::Icon::Critical, u"Fehler"_s, text));
}

void MainWindow::showReminders()
{
    // Without a reminders object there is nothing to show.
    if (m_reminders)
        m_reminders->showWindow();
}

void MainWindow::openSendMessage()
{
    // Made once and reused; the callbacks read the IP and box 1's type when Senden is clicked, not
    // now.
    if (!m_sendMessage)
        m_sendMessage = new SendMessageDialog(
            m_pane, [this] { return boxip(); }, [this] { return m_equipment.boxType(1); });
    showInFront(m_sendMessage);
}

void MainWindow::openAbout()
{
    if (!m_about)
        m_about = new AboutDialog(m_platform, m_pane, [this] { showFromAboutBox(); });
    showInFront(m_about);
}

void MainWindow::showFromAboutBox()
{
    restoreInFront(this);
}

int MainWindow::reminderCount() const
{
    // No reminders object counts as zero, which lets ending skip the question.
    return m_reminders ? m_reminders->count() : 0;
}

void MainWindow::refreshStatusBar()
{
    showStatus(m_platform.clock.now());
}

void MainWindow::showStatus(const QDateTime &now)
{
    // Stays silent until applySettings has checked EIN or AUS, so no status line appears before
    // the settings are in force.
    if (!m_callerDisplayOn->isChecked() && !m_callerDisplayOff->isChecked())
        return;
    // The status bar repaints only when the text differs from the shown one.
    statusBar()->showMessage(
        StatusText::compose(LocaleTexts::timeText(now.time()), reminderCount(), m_callerDisplayOn->isChecked()));
}

// For example, at 12:00:00.250 the wait is 1000 - 250 + 5 = 755 ms, waking at 12:00:01.005, just
// past the boundary; the 5 ms margin keeps the wake from landing in the old second.
void MainWindow::scheduleStatusTick(const QDateTime &now)
{
    // The line shows the time to the second: wake just after each second
    // boundary instead of polling.
    m_statusTimer->start(1000 - now.time().msec() + 5);
}

bool MainWindow::confirmEndWithReminders()
{
    const int n = reminderCount();
    // With zero reminders the program ends without asking. Otherwise the question defaults to No,
    // and only an explicit Yes ends the program.
    if (n == 0)
        return true;
    const MessageRequest question = MessageRequest::question(
        MessageRequest::Icon::Question, MessageRequest::Answer::No, u"HINWEIS"_s,
        u"Sie haben noch "_s + QString::number(n) +
            u" aktive Erinnerungen gespeichert. Wenn Sie das Programm jetzt beenden, gehen diese verloren. "
            u"Wirklich beenden?"_s);
    return m_platform.messageBoxes.show(question) == MessageRequest::Answer::Yes;
}

void MainWindow::onEnde()
{
    if (!confirmEndWithReminders())
        return;
    endProgram();
}

void MainWindow::endProgram()
{
    // Order: the tray icon goes first, then the caller display's line is released and its widths
    // saved, then the program ends.
    m_platform.notificationIcon.remove();
    releaseAndSave();
    m_platform.programExit.endNow();
}

void MainWindow::releaseAndSave()
{
    // There is nothing to release when the caller display is absent or was never loaded.
    if (!m_callerDisplay || !m_callerDisplay->isLoaded())
        return;
    m_callerDisplay->release();
    // The column widths are worth keeping even when the line could not be
    // released (no CAPI on this machine, for one).
    m_callerDisplay->saveColumnWidths();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The tray icon is taken away while the question is open and put back if the user keeps the
    // program.
    m_platform.notificationIcon.remove();
    if (confirmEndWithReminders()) {
        event->accept();
        endProgram();
        return;
    }
    // Ignoring the event keeps the window open.
    event->ignore();
    m_platform.notificationIcon.add();
}
