/*
 * Builds and drives the caller display's window: a field with the last text reported to the box, a
 * table bound to the call list m_calls, and the display, country and MSN controls. The constructor
 * hands the CAPI poll's incoming-call and call-end callbacks to m_handler. It also gives m_handler
 * lambdas that read a fresh settings snapshot and the popup flag, bring the window up, fill the
 * last-call field and open the Form3 popup. Form_Load is meant to run once after construction: it
 * sets column widths, registers on the line, reads the call log and the settings file, then points
 * both browsers at the boxes. Settings reach the file only through Speichern. Form_Unload1
 * releases the line and keeps the column widths.
 */
#include "ui/callerid/Form1.h"

#include "core/box/box_request.h"
#include "core/callerid/caller_settings_file.h"
#include "core/callerid/column_widths_file.h"
#include "core/platform/browser.h"
#include "core/platform/message_boxes.h"
#include "core/platform/notification_icon.h"
#include "core/platform/platform.h"
#include "ui/callerid/Form3.h"
#include "ui/common/screen_centre.h"
#include "ui/common/twips.h"
#include "ui/common/window_building.h"
#include "ui/phonebook/putname.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Three files in the program directory: the caller settings, the grid's column widths in twips,
// and the call log read in Form_Load.
const QString SettingsFile = u"rufmon.ini"_s;
const QString ColumnWidthsFileName = u"rufmon-table.txt"_s;
const QString CallLogFile = u"rufmon.log"_s;

// Settings hold tick boxes as 1 or 0, which CallerSettings::ticked turns back into a checked state
// in applySettings.
int checkValue(const QCheckBox *box)
{
    return box->isChecked() ? 1 : 0;
}

} // namespace

// The handler sees the window only through these callbacks, and each lambda touches controls only
// when it is called. Those controls exist once buildControls has run in the body below, so no
// callback may run before the constructor ends.
Form1::Form1(const ProgramDirectory &programDirectory, Platform &platform, CapiLine &line, Browser &webBrowser1,
             Browser &webBrowser2, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_programDirectory(programDirectory), m_platform(platform), m_webBrowser1(webBrowser1),
      m_webBrowser2(webBrowser2), m_poll(line),
      m_handler(programDirectory, platform.clock, m_calls, webBrowser1, webBrowser2,
                {[this] { return settingsSnapshot(); }, [this] { return m_popupflag; }, [this] { bringUp(); },
                 [this](const QString &text) { m_lastonbox->setText(text); },
                 [](const QString &text) { Form3::showCall(text); }})
{
    setObjectName(u"Form1"_s);
    centreOnFirstShow(this);
    setWindowTitle(u"Status/Konfiguration Anruferanzeige"_s);
    buildControls();

    // The direct call below fills the label with the state the poll already has; the signal keeps
    // it current from then on.
    connect(&m_poll, &CapiPoll::stateChanged, this, &Form1::showLineState);
    showLineState(m_poll.state());

    // Each incoming-call message, as header and raw body, and each call end, as PLCI and reason,
    // goes straight on to m_handler.
    m_poll.setIncomingCallHandler(
        [this](const CapiHeader &header, const QByteArray &body) { m_handler.incomingCall(header, body); });
    m_poll.setCallEndHandler([this](quint32 plci, quint16 reason) { m_handler.callEnd(plci, reason); });
}

Form1::~Form1()
{
    // The phone book editor is made without a parent in showPhoneBookEditor, so it is deleted
    // here; the QPointer is null if it was never opened.
    delete m_putname;
}

void Form1::buildControls()
{
    auto *layout = new QVBoxLayout(this);

    auto *frame4 = WindowBuilding::named(new QGroupBox(u"Letzte Anzeige auf der Dreambox"_s, this), u"Frame4"_s);
    auto *frame4Layout = new QVBoxLayout(frame4);
    m_lastonbox = WindowBuilding::named(new QLineEdit(frame4), u"lastonbox"_s);
    frame4Layout->addWidget(m_lastonbox);
    layout->addWidget(frame4);
    m_lblLeitung = WindowBuilding::named(new QLabel(this), u"lblLeitung"_s);
    layout->addWidget(m_lblLeitung);

    auto *label1 = WindowBuilding::named(new QLabel(u"&Anrufe:"_s, this), u"Label1"_s);
    layout->addWidget(label1);
    // The table shows m_calls directly. Rows are selected whole, one at a time, and never edited
    // in place.
    m_grid = WindowBuilding::named(new QTableView(this), u"GRID"_s);
    m_grid->setModel(&m_calls);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each row is the font's line height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setMinimumHeight(Twips::toPixels(1700));
    // The buddy makes the mnemonic of "&Anrufe:" move the focus to the grid.
    label1->setBuddy(m_grid);
    connect(m_grid, &QTableView::doubleClicked, this, &Form1::onGridDoubleClicked);
    layout->addWidget(m_grid, 1);

    auto *frame5 = WindowBuilding::named(new QGroupBox(u"Konfiguration"_s, this), u"Frame5"_s);
    auto *frame5Layout = new QGridLayout(frame5);
    layout->addWidget(frame5);

    auto *frame1 = WindowBuilding::named(new QGroupBox(u"Anzeigeeinstellungen"_s, frame5), u"Frame1"_s);
    auto *frame1Layout = new QVBoxLayout(frame1);
    m_popup = WindowBuilding::named(new QRadioButton(u"Popup"_s, frame1), u"popup"_s);
    m_message = WindowBuilding::named(new QRadioButton(u"Messagebox"_s, frame1), u"message"_s);
    m_showdate = WindowBuilding::named(new QCheckBox(u"Datum"_s, frame1), u"showdate"_s);
    m_showtime = WindowBuilding::named(new QCheckBox(u"Zeit"_s, frame1), u"showtime"_s);
    m_showunknown = WindowBuilding::named(new QCheckBox(u"Unbekannte Anrufe melden"_s, frame1), u"showunknown"_s);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_popup, m_message, m_showdate, m_showtime, m_showunknown})
        frame1Layout->addWidget(widget);
    // A button group keeps Popup and Messagebox exclusive as a pair, apart from the tick boxes in
    // the same frame; the country group below does the same for its three buttons.
    auto *kindGroup = new QButtonGroup(frame1);
    kindGroup->addButton(m_popup);
    kindGroup->addButton(m_message);

    auto *frame2 = WindowBuilding::named(new QGroupBox(u"Programmeinstellungen"_s, frame5), u"Frame2"_s);
    auto *frame2Layout = new QVBoxLayout(frame2);
    m_prgpop = WindowBuilding::named(new QCheckBox(u"Popup"_s, frame2), u"prgpop"_s);
    m_showmsg2box = WindowBuilding::named(new QCheckBox(u"Nummer Popup"_s, frame2), u"showmsg2box"_s);
    m_deutschland = WindowBuilding::named(new QRadioButton(u"Deuschland"_s, frame2), u"deutschland"_s);
    m_oesterreich = WindowBuilding::named(new QRadioButton(u"Österreich"_s, frame2), u"oesterreich"_s);
    m_andere = WindowBuilding::named(new QRadioButton(u"Anderes Land"_s, frame2), u"andere"_s);
    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_prgpop, m_showmsg2box, m_deutschland, m_oesterreich, m_andere})
        frame2Layout->addWidget(widget);
    auto *countryGroup = new QButtonGroup(frame2);
    for (QRadioButton *button : {m_deutschland, m_oesterreich, m_andere})
        countryGroup->addButton(button);
    // m_popupflag follows user clicks only. setChecked emits no clicked signal, so applySettings
    // sets the flag itself.
    connect(m_prgpop, &QCheckBox::clicked, this, [this] { m_popupflag = m_prgpop->isChecked() ? 1 : 0; });

    auto *options = new QVBoxLayout;
    options->addWidget(frame1);
    options->addWidget(frame2);
    options->addStretch();
    frame5Layout->addLayout(options, 0, 0);

    auto *table = new QGridLayout;
    table->setVerticalSpacing(1);
    table->addWidget(WindowBuilding::named(new QLabel(u"Reagieren auf:"_s, frame5), u"Label3"_s), 0, 0, 1, 4);
    table->addWidget(WindowBuilding::named(new QLabel(u"MSN"_s, frame5), u"Label5"_s), 1, 0);
    table->addWidget(WindowBuilding::named(new QLabel(u"Bezeichnung der MSN"_s, frame5), u"Label6"_s), 1, 1);
    table->addWidget(WindowBuilding::named(new QLabel(u"aktiviert"_s, frame5), u"Label7"_s), 1, 2);
    auto *label8 = WindowBuilding::named(new QLabel(u"2"_s, frame5), u"Label8"_s);
    label8->hide();
    table->addWidget(label8, 1, 3);
    // Ten MSN rows below the two heading rows. Row k is named m(k+1), n(k+1), tobox(k+1)(0) and
    // tobox(k+1)(1), so k = 0 gives m1, n1, tobox1(0) and tobox1(1).
    for (int k = 0; k < 10; ++k) {
        const QString row = QString::number(k + 1);
        m_m[k] = WindowBuilding::named(new QLineEdit(frame5), u"m"_s + row);
        m_m[k]->setFixedWidth(Twips::toPixels(1300));
        m_n[k] = WindowBuilding::named(new QLineEdit(frame5), u"n"_s + row);
        for (int i = 0; i < 2; ++i)
            m_tobox[k][i] =
                WindowBuilding::named(new QCheckBox(frame5), u"tobox"_s + row + u'(' + QString::number(i) + u')');
        // Box 2's report targets come from the settings file alone.
        m_tobox[k][1]->hide();
        table->addWidget(m_m[k], k + 2, 0);
        table->addWidget(m_n[k], k + 2, 1);
        table->addWidget(m_tobox[k][0], k + 2, 2, Qt::AlignCenter);
        table->addWidget(m_tobox[k][1], k + 2, 3, Qt::AlignCenter);
    }
    frame5Layout->addLayout(table, 0, 1);

    auto *buttons = new QHBoxLayout;
    auto *saveini = WindowBuilding::named(new QPushButton(u"Speichern"_s, frame5), u"saveini"_s);
    auto *command3 = WindowBuilding::named(new QPushButton(u"Abbrechen"_s, frame5), u"Command3"_s);
    auto *command2 = WindowBuilding::named(new QPushButton(u"Telefonbuch bearbeiten"_s, frame5), u"Command2"_s);
    buttons->addWidget(saveini);
    buttons->addWidget(command3);
    buttons->addStretch();
    buttons->addWidget(command2);
    frame5Layout->addLayout(buttons, 1, 0, 1, 2);
    connect(saveini, &QPushButton::clicked, this, &Form1::onSaveIni);
    // Abbrechen only hides the window: the controls keep what was typed, and the handler reads
    // them at the next call.
    connect(command3, &QPushButton::clicked, this, &QWidget::hide);
    connect(command2, &QPushButton::clicked, this, &Form1::showPhoneBookEditor);

    // Both box addresses are set by the program settings and the settings
    // file, never in this window.
    auto *frame6 = WindowBuilding::named(new QGroupBox(u"Dreambox IP"_s, this), u"Frame6"_s);
    auto *frame6Layout = new QGridLayout(frame6);
    frame6Layout->addWidget(WindowBuilding::named(new QLabel(u"DBox IP:"_s, frame6), u"Label2"_s), 0, 0);
    m_dboxip = WindowBuilding::named(new QLineEdit(frame6), u"dboxip"_s);
    frame6Layout->addWidget(m_dboxip, 0, 1);
    frame6Layout->addWidget(WindowBuilding::named(new QLabel(u"2. Box:"_s, frame6), u"Label4"_s), 1, 0);
    m_dboxip2 = WindowBuilding::named(new QLineEdit(frame6), u"dboxip2"_s);
    frame6Layout->addWidget(m_dboxip2, 1, 1);
    // The frame is never shown, yet m_dboxip and m_dboxip2 still carry the box addresses that
    // Form_Load fills and settingsSnapshot reads.
    frame6->hide();

    auto *frame3 = WindowBuilding::named(new QGroupBox(u"Statusanzeige"_s, this), u"Frame3"_s);
    auto *frame3Layout = new QVBoxLayout(frame3);
    frame3Layout->addWidget(WindowBuilding::named(new QLabel(u"Dreambox 1"_s, frame3), u"Label9"_s));
    frame3Layout->addWidget(WindowBuilding::named(new QLabel(u"Dreambox 2"_s, frame3), u"Label10"_s));
    frame3->hide();

    // The window is fixed at the layout's preferred size, but never smaller than 7680 by 7215
    // twips.
    setFixedSize(layout->sizeHint().expandedTo(Twips::size(7680, 7215)));
}

void Form1::Form_Load(const QString &boxip)
{
    // Defaults first, so that columnWidths() in the next call reads them back and passes them to
    // LoadColumnWidths together with the file.
    setColumnWidths(ColumnWidthsFile::DefaultWidths);
    // One country is checked before any settings are known; applySettings below then checks the
    // one the settings name.
    m_deutschland->setChecked(true);
    setColumnWidths(ColumnWidthsFile::LoadColumnWidths(m_programDirectory.file(ColumnWidthsFileName), columnWidths()));
    // The line registration comes before the call log is read.
    m_poll.RegisterAndListen();
    m_calls.LoadCallLog(m_programDirectory.file(CallLogFile));
    // The handler starts from the log's last line, or from an empty string when the log has none.
    m_handler.setCallline(m_calls.lastLine().value_or(QString()));

    CallerSettings settings;
    // A file that cannot be read leaves a default CallerSettings. In both cases the boxip passed
    // in replaces the file's first address, while the second box's address comes from the file
    // alone.
    if (const auto read = CallerSettingsFile::ReadCallerSettings(m_programDirectory.file(SettingsFile), boxip))
        settings = *read;
    settings.dboxip = boxip;
    applySettings(settings);

    // The browsers read the addresses back from the fields that applySettings has just filled, so
    // this must come after it.
    m_webBrowser1.navigate(BoxRequest::address(BoxRequest::Form::Box1Logo, m_dboxip->text()));
    m_webBrowser2.navigate(BoxRequest::address(BoxRequest::Form::Box2Version, m_dboxip2->text()));
}

void Form1::applySettings(const CallerSettings &settings)
{
    m_dboxip->setText(settings.dboxip);
    m_dboxip2->setText(settings.dboxip2);
    // No control shows the message style, so the window keeps it to put it back into each
    // snapshot.
    m_msgstyle = settings.msgstyle;
    switch (settings.country) {
    case CallerSettings::Country::Deutschland:
        m_deutschland->setChecked(true);
        break;
    case CallerSettings::Country::Oesterreich:
        m_oesterreich->setChecked(true);
        break;
    case CallerSettings::Country::Andere:
        m_andere->setChecked(true);
        break;
    }
    (settings.messageSelected ? m_message : m_popup)->setChecked(true);
    // setChecked below emits no clicked signal, so the flag that the prgpop click handler keeps is
    // copied here directly.
    m_popupflag = settings.prgpop;
    m_prgpop->setChecked(CallerSettings::ticked(settings.prgpop));
    m_showmsg2box->setChecked(CallerSettings::ticked(settings.showmsg2box));
    m_showunknown->setChecked(CallerSettings::ticked(settings.showunknown));
    m_showdate->setChecked(CallerSettings::ticked(settings.showdate));
    m_showtime->setChecked(CallerSettings::ticked(settings.showtime));
    for (int k = 0; k < 10; ++k) {
        m_m[k]->setText(settings.m[k]);
        m_n[k]->setText(settings.n[k]);
        for (int i = 0; i < 2; ++i)
            m_tobox[k][i]->setChecked(CallerSettings::ticked(settings.tobox[k][i]));
    }
}

// Built afresh from the controls on each call, so a call sees every edit as typed, saved or not.
CallerSettings Form1::settingsSnapshot() const
{
    CallerSettings settings;
    settings.dboxip = m_dboxip->text();
    settings.dboxip2 = m_dboxip2->text();
    settings.msgstyle = m_msgstyle;
    // Neither Österreich nor Anderes Land checked counts as Deutschland.
    settings.country = m_oesterreich->isChecked() ? CallerSettings::Country::Oesterreich
                       : m_andere->isChecked()    ? CallerSettings::Country::Andere
                                                  : CallerSettings::Country::Deutschland;
    settings.messageSelected = m_message->isChecked();
    settings.prgpop = checkValue(m_prgpop);
    settings.showmsg2box = checkValue(m_showmsg2box);
    settings.showunknown = checkValue(m_showunknown);
    settings.showdate = checkValue(m_showdate);
    settings.showtime = checkValue(m_showtime);
    for (int k = 0; k < 10; ++k) {
        settings.m[k] = m_m[k]->text();
        settings.n[k] = m_n[k]->text();
        for (int i = 0; i < 2; ++i)
            settings.tobox[k][i] = checkValue(m_tobox[k][i]);
    }
    return settings;
}

void Form1::setPolling(bool on)
{
    m_poll.setPolling(on);
}

bool Form1::isPolling() const
{
    return m_poll.isPolling();
}

void Form1::showLineState(const LineState &state)
{
    m_lblLeitung->setText(state.text());
    // The tray icon's tooltip repeats the line state under a first line with the program's name.
    m_platform.notificationIcon.setToolTip(u"Fernpult\n"_s + state.text());
}

void Form1::Get_Capi_Message()
{
    m_poll.Get_Capi_Message();
}

bool Form1::releaseCapi()
{
    // Returns the poll's result; Form_Unload1 does not look at it.
    return m_poll.release();
}

bool Form1::SaveColumnWidths()
{
    return ColumnWidthsFile::SaveColumnWidths(m_programDirectory.file(ColumnWidthsFileName), columnWidths());
}

void Form1::Form_Unload1()
{
    releaseCapi();
    // The widths are worth keeping even when the line could not be released.
    SaveColumnWidths();
}

std::array<int, 5> Form1::columnWidths() const
{
    // The grid's five widths in pixels, times 15 into twips: a 100-pixel column is stored as 1500.
    std::array<int, 5> twips{};
    for (int column = 0; column < 5; ++column)
        twips[column] = m_grid->columnWidth(column) * 15;
    return twips;
}

// Twips back into pixels through Twips::toPixels, one entry for each of the five columns.
void Form1::setColumnWidths(const std::array<int, 5> &twips)
{
    for (int column = 0; column < 5; ++column)
        m_grid->setColumnWidth(column, Twips::toPixels(twips[column]));
}

void Form1::onSaveIni()
{
    // Writes what the controls show. On failure the edits remain in the controls and stay in force
    // until the program ends, as the message says.
    if (CallerSettingsFile::WriteCallerSettings(m_programDirectory.file(SettingsFile), settingsSnapshot())) {
        m_platform.messageBoxes.show(MessageRequest::message(MessageRequest::Icon::Information, u"Hinweis"_s,
                                                             u"Einstellungen wurden gespeicher!"_s));
        return;
    }
    m_platform.messageBoxes.show(MessageRequest::message(
        MessageRequest::Icon::Critical, u"Fehler"_s,
        u"Die Einstellungen der Anruferanzeige konnten nicht in die Datei rufmon.ini geschrieben werden. "
        u"Bitte prüfen Sie, ob das Programmverzeichnis beschreibbar ist. Die Änderungen gelten bis zum "
        u"Programmende, sind aber nicht gespeichert."_s));
}

void Form1::showPhoneBookEditor()
{
    // One editor for the window's life: it is made on first use and afterwards only shown and
    // brought to the front. A new one is made if the QPointer has gone null.
    if (!m_putname)
        m_putname = new putname(m_programDirectory, m_platform.messageBoxes);
    m_putname->show();
    m_putname->raise();
    m_putname->activateWindow();
}

void Form1::onGridDoubleClicked(const QModelIndex &index)
{
    // A row whose first cell is empty opens nothing.
    if (m_calls.cellText(index.row(), 0).isEmpty())
        return;
    showPhoneBookEditor();
}

void Form1::bringUp()
{
    // Called by the handler through its callback. Clearing the minimized state first lets show()
    // bring up a normal window, which then takes the focus.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Ignoring the close keeps the window and its poll alive. The title bar's close button only
    // hides it, just as Abbrechen does.
    event->ignore();
    hide();
}
