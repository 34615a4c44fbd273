// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/callerid/caller_display_window.h"

#include "core/callerid/handling/caller_display.h"

#include "core/callerid/calllist/column_widths_file.h"
#include "core/files/file_names.h"
#include "core/platform/desktop_notifications.h"
#include "core/platform/message_boxes.h"
#include "core/platform/notification_icon.h"
#include "core/platform/platform.h"
#include "ui/callerid/call_popup.h"
#include "ui/common/bring_to_front.h"
#include "ui/common/screen_centre.h"
#include "ui/common/single_line.h"
#include "ui/common/twips.h"
#include "ui/common/window_building.h"
#include "ui/common/window_flags.h"
#include "ui/common/write_failure.h"
#include "ui/phonebook/phone_book_editor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Settings hold tick boxes as 1 or 0, which CallerSettings::ticked turns back into a checked
// state.
int checkValue(const QCheckBox *box)
{
    return box->isChecked() ? 1 : 0;
}

using CallSource = EquipmentSettings::CallSource;
using PcNotice = EquipmentSettings::PcNotice;

// Gives the placeholder for the address field of each source. CAPI gets an empty hint, because its
// field is disabled.
QString addressHint(CallSource source)
{
    switch (source) {
    case CallSource::Fritzbox:
        return u"z. B. fritz.box oder 192.168.178.1 (Port 1012)"_s;
    case CallSource::Ncid:
        return u"z. B. 192.168.178.20 oder ncid-server:3333"_s;
    case CallSource::Capi:
        break;
    }
    return QString();
}

} // namespace

CallerDisplayWindow::CallerDisplayWindow(const ProgramDirectory &programDirectory, Platform &platform,
                                         CallerDisplay &display, EquipmentSettingsStore &equipment, QWidget *parent)
    : QWidget(parent, WindowFlags::fixedCloseOnly(Qt::Dialog)), m_programDirectory(programDirectory),
      m_platform(platform), m_display(display), m_equipment(equipment)
{
    setObjectName(u"Form1"_s);
    centreOnFirstShow(this);
    setWindowTitle(u"Status/Konfiguration Anruferanzeige"_s);
    buildControls();

    // The display drives this window through its signals: line state, bring-up, last call, popup,
    // call log result and box notes.
    connect(&m_display, &CallerDisplay::stateChanged, this, &CallerDisplayWindow::showLineState);
    connect(&m_display, &CallerDisplay::bringUpWanted, this, &CallerDisplayWindow::bringUp);
    connect(&m_display, &CallerDisplay::callShown, this, &CallerDisplayWindow::showLastCall);
    connect(&m_display, &CallerDisplay::popupWanted, this, &CallerDisplayWindow::showPopup);
    // Desktop notifications report back with the caller number they were sent with, which
    // onNoticeAction and onNoticeFailed use as their key.
    connect(&m_platform.notifications, &DesktopNotifications::actionInvoked, this,
            &CallerDisplayWindow::onNoticeAction);
    connect(&m_platform.notifications, &DesktopNotifications::failed, this, &CallerDisplayWindow::onNoticeFailed);
    connect(&m_display, &CallerDisplay::callLogged, this, &CallerDisplayWindow::onCallLogged);
    connect(&m_display, &CallerDisplay::boxNoteChanged, this, &CallerDisplayWindow::showBoxNotes);
    // Shows the state the display already has; the signal covers only later changes.
    showLineState(m_display.state());
}

CallerDisplayWindow::~CallerDisplayWindow()
{
    // The editor is made without a parent, so it is deleted here; the QPointer is null if it was
    // never opened.
    delete m_putname;
}

void CallerDisplayWindow::buildControls()
{
    auto *layout = new QVBoxLayout(this);

    auto *lastCallFrame = WindowBuilding::named(new QGroupBox(u"Letzte Anzeige auf der Dreambox"_s, this), u"Frame4"_s);
    auto *lastCallLayout = new QVBoxLayout(lastCallFrame);
    m_lastonbox = WindowBuilding::named(new QLineEdit(lastCallFrame), u"lastonbox"_s);
    lastCallLayout->addWidget(m_lastonbox);
    layout->addWidget(lastCallFrame);
    m_lineStateLabel = WindowBuilding::named(new QLabel(this), u"lblLeitung"_s);
    layout->addWidget(m_lineStateLabel);
    m_boxNoteLabel = WindowBuilding::named(new QLabel(this), u"lblBoxHinweis"_s);
    m_boxNoteLabel->setStyleSheet(u"color: #a00000"_s);
    // Hidden until showBoxNotes has a note to show.
    m_boxNoteLabel->hide();
    layout->addWidget(m_boxNoteLabel);

    auto *callsLabel = WindowBuilding::named(new QLabel(u"&Anrufe:"_s, this), u"Label1"_s);
    layout->addWidget(callsLabel);
    m_grid = WindowBuilding::named(new QTableView(this), u"GRID"_s);
    // The table shows the display's call list directly. Rows are selected whole, one at a time,
    // and never edited here.
    m_grid->setModel(&m_display.calls());
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A row is one line high: a long cell ends in "…" and shows whole in its tooltip.
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideRight);
    // Each row is the font's line height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setMinimumHeight(Twips::toPixels(1700));
    callsLabel->setBuddy(m_grid);
    connect(m_grid, &QTableView::doubleClicked, this, &CallerDisplayWindow::onGridDoubleClicked);
    layout->addWidget(m_grid, 1);

    auto *settingsFrame = WindowBuilding::named(new QGroupBox(u"Konfiguration"_s, this), u"Frame5"_s);
    auto *settingsLayout = new QGridLayout(settingsFrame);
    layout->addWidget(settingsFrame);

    auto *displayFrame = WindowBuilding::named(new QGroupBox(u"Anzeigeeinstellungen"_s, settingsFrame), u"Frame1"_s);
    auto *displayLayout = new QVBoxLayout(displayFrame);
    m_popup = WindowBuilding::named(new QRadioButton(u"Popup"_s, displayFrame), u"popup"_s);
    m_message = WindowBuilding::named(new QRadioButton(u"Messagebox"_s, displayFrame), u"message"_s);
    m_showdate = WindowBuilding::named(new QCheckBox(u"Datum"_s, displayFrame), u"showdate"_s);
    m_showtime = WindowBuilding::named(new QCheckBox(u"Zeit"_s, displayFrame), u"showtime"_s);
    m_showunknown = WindowBuilding::named(new QCheckBox(u"Unbekannte Anrufe melden"_s, displayFrame), u"showunknown"_s);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_popup, m_message, m_showdate, m_showtime, m_showunknown})
        displayLayout->addWidget(widget);
    // A button group keeps Popup and Messagebox exclusive as a pair, apart from the tick boxes in
    // the same frame.
    auto *kindGroup = new QButtonGroup(displayFrame);
    kindGroup->addButton(m_popup);
    kindGroup->addButton(m_message);

    auto *programFrame = WindowBuilding::named(new QGroupBox(u"Programmeinstellungen"_s, settingsFrame), u"Frame2"_s);
    auto *programLayout = new QVBoxLayout(programFrame);
    m_prgpop = WindowBuilding::named(new QCheckBox(u"Popup"_s, programFrame), u"prgpop"_s);
    m_showmsg2box = WindowBuilding::named(new QCheckBox(u"Nummer Popup"_s, programFrame), u"showmsg2box"_s);
    m_deutschland = WindowBuilding::named(new QRadioButton(u"Deutschland"_s, programFrame), u"deutschland"_s);
    m_oesterreich = WindowBuilding::named(new QRadioButton(u"Österreich"_s, programFrame), u"oesterreich"_s);
    m_andere = WindowBuilding::named(new QRadioButton(u"Anderes Land"_s, programFrame), u"andere"_s);
    m_pcNotice = WindowBuilding::named(new QComboBox(programFrame), u"pcnotice"_s);
    // Each item carries its PcNotice value as int data. That lets showSourceSettings find an item
    // by value and lets showPopup read the choice back through currentData.
    m_pcNotice->addItem(u"als Fenster"_s, int(PcNotice::Window));
    m_pcNotice->addItem(u"als Benachrichtigung"_s, int(PcNotice::Notification));
    m_pcNotice->addItem(u"als Fenster und Benachrichtigung"_s, int(PcNotice::Both));
    m_pcNotice->setToolTip(u"Wie das Nummer-Popup auf dem PC erscheint: im eigenen Fenster des Programms, als "
                           u"Benachrichtigung des Desktops oder beides"_s);
    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_prgpop, m_showmsg2box, m_pcNotice, m_deutschland, m_oesterreich, m_andere})
        programLayout->addWidget(widget);
    auto *countryGroup = new QButtonGroup(programFrame);
    for (QRadioButton *button : {m_deutschland, m_oesterreich, m_andere})
        countryGroup->addButton(button);

    auto *options = new QVBoxLayout;
    options->addWidget(displayFrame);
    options->addWidget(programFrame);
    options->addStretch();
    settingsLayout->addLayout(options, 0, 0);

    auto *table = new QGridLayout;
    table->setVerticalSpacing(1);
    table->addWidget(WindowBuilding::named(new QLabel(u"Reagieren auf:"_s, settingsFrame), u"Label3"_s), 0, 0, 1, 4);
    table->addWidget(WindowBuilding::named(new QLabel(u"MSN"_s, settingsFrame), u"Label5"_s), 1, 0);
    table->addWidget(WindowBuilding::named(new QLabel(u"Bezeichnung der MSN"_s, settingsFrame), u"Label6"_s), 1, 1);
    table->addWidget(WindowBuilding::named(new QLabel(u"aktiviert"_s, settingsFrame), u"Label7"_s), 1, 2);
    auto *box2Heading = WindowBuilding::named(new QLabel(u"2"_s, settingsFrame), u"Label8"_s);
    // Heading of box 2's hidden column, which still takes grid column 3.
    box2Heading->hide();
    table->addWidget(box2Heading, 1, 3);
    // Ten rows below the two heading rows. Row k is named m(k+1), n(k+1), tobox(k+1)(0) and
    // tobox(k+1)(1), so k = 0 gives m1, n1, tobox1(0) and tobox1(1).
    for (int k = 0; k < 10; ++k) {
        const QString number = QString::number(k + 1);
        MsnRowControls &row = m_msnRows[k];
        row.msn = WindowBuilding::named(new QLineEdit(settingsFrame), u"m"_s + number);
        row.msn->setFixedWidth(Twips::toPixels(1300));
        row.label = WindowBuilding::named(new QLineEdit(settingsFrame), u"n"_s + number);
        row.toBox1 = WindowBuilding::named(new QCheckBox(settingsFrame), u"tobox"_s + number + u"(0)"_s);
        row.toBox2 = WindowBuilding::named(new QCheckBox(settingsFrame), u"tobox"_s + number + u"(1)"_s);
        // Box 2's report targets come from the settings file alone.
        row.toBox2->hide();
        table->addWidget(row.msn, k + 2, 0);
        table->addWidget(row.label, k + 2, 1);
        table->addWidget(row.toBox1, k + 2, 2, Qt::AlignCenter);
        table->addWidget(row.toBox2, k + 2, 3, Qt::AlignCenter);
    }
    settingsLayout->addLayout(table, 0, 1);
    // The call source frame spans both columns, between the settings and the buttons.
    settingsLayout->addWidget(buildSourceFrame(settingsFrame), 1, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    auto *saveButton = WindowBuilding::named(new QPushButton(u"Speichern"_s, settingsFrame), u"saveini"_s);
    auto *cancelButton = WindowBuilding::named(new QPushButton(u"Abbrechen"_s, settingsFrame), u"Command3"_s);
    auto *phoneBookButton =
        WindowBuilding::named(new QPushButton(u"Telefonbuch bearbeiten"_s, settingsFrame), u"Command2"_s);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    buttons->addWidget(phoneBookButton);
    settingsLayout->addLayout(buttons, 2, 0, 1, 2);
    connect(saveButton, &QPushButton::clicked, this, &CallerDisplayWindow::onSaveIni);
    // Abbrechen only hides the window. The edits are already in force through settingsEdited, and
    // hiding does not undo them.
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(phoneBookButton, &QPushButton::clicked, this, &CallerDisplayWindow::showPhoneBookEditor);

    // Every edit is in force at once, saved or not.
    for (QAbstractButton *button :
         std::initializer_list<QAbstractButton *>{m_popup, m_message, m_showdate, m_showtime, m_showunknown, m_prgpop,
                                                  m_showmsg2box, m_deutschland, m_oesterreich, m_andere})
        connect(button, &QAbstractButton::toggled, this, &CallerDisplayWindow::settingsEdited);
    // The PC notice choice and the call source are not wired to settingsEdited: showPopup reads
    // the former at each call, and the source changes only through Speichern.
    for (const MsnRowControls &row : m_msnRows) {
        connect(row.msn, &QLineEdit::textChanged, this, &CallerDisplayWindow::settingsEdited);
        connect(row.label, &QLineEdit::textChanged, this, &CallerDisplayWindow::settingsEdited);
        connect(row.toBox1, &QAbstractButton::toggled, this, &CallerDisplayWindow::settingsEdited);
        connect(row.toBox2, &QAbstractButton::toggled, this, &CallerDisplayWindow::settingsEdited);
    }

    // The window is fixed at the layout's preferred size, but never smaller than 7680 by 7215
    // twips.
    setFixedSize(layout->sizeHint().expandedTo(Twips::size(7680, 7215)));
}

QWidget *CallerDisplayWindow::buildSourceFrame(QWidget *parent)
{
    auto *frame = WindowBuilding::named(new QGroupBox(u"Anrufquelle"_s, parent), u"Frame7"_s);
    auto *row = new QHBoxLayout(frame);
    m_sourceKind = WindowBuilding::named(new QComboBox(frame), u"cboAnrufquelle"_s);
    m_sourceKind->addItem(u"ISDN-Leitung (CAPI)"_s, int(CallSource::Capi));
    m_sourceKind->addItem(u"Router-Anrufmonitor (z. B. FRITZ!Box)"_s, int(CallSource::Fritzbox));
    m_sourceKind->addItem(u"Caller-ID-Server (NCID)"_s, int(CallSource::Ncid));
    auto *addressLabel = WindowBuilding::named(new QLabel(u"Adresse:"_s, frame), u"lblAnrufquelle"_s);
    m_sourceAddress = WindowBuilding::named(new QLineEdit(frame), u"txtAnrufquelle"_s);
    addressLabel->setBuddy(m_sourceAddress);
    row->addWidget(m_sourceKind);
    row->addWidget(addressLabel);
    row->addWidget(m_sourceAddress, 1);
    // The address field is disabled for CAPI and shows the source's hint otherwise.
    const auto kindChosen = [this] {
        const auto source = CallSource(m_sourceKind->currentData().toInt());
        m_sourceAddress->setEnabled(source != CallSource::Capi);
        m_sourceAddress->setPlaceholderText(addressHint(source));
    };
    connect(m_sourceKind, &QComboBox::currentIndexChanged, this, kindChosen);
    // Runs once here so the field matches the first item before any change. After that it runs on
    // each index change, including those that showSourceSettings makes.
    kindChosen();
    return frame;
}

void CallerDisplayWindow::showSourceSettings()
{
    const EquipmentSettings &settings = m_equipment.settings();
    // Items are looked up by their CallSource and PcNotice data, not by position.
    m_sourceKind->setCurrentIndex(m_sourceKind->findData(int(settings.callSource)));
    m_sourceAddress->setText(settings.address);
    m_pcNotice->setCurrentIndex(m_pcNotice->findData(int(settings.pcNotice)));
}

std::optional<EquipmentSettings> CallerDisplayWindow::typedEquipment() const
{
    // Starts from the stored settings, so fields this window does not show are kept.
    EquipmentSettings settings = m_equipment.settings();
    settings.callSource = CallSource(m_sourceKind->currentData().toInt());
    settings.address = singleLine(m_sourceAddress->text()).trimmed();
    settings.pcNotice = PcNotice(m_pcNotice->currentData().toInt());
    // A CAPI address is never checked. Any other source needs an address that parses for it,
    // otherwise nullopt tells onSaveIni to save nothing.
    if (settings.callSource != CallSource::Capi && !SourceAddress::parse(settings.address, settings.callSource))
        return std::nullopt;
    return settings;
}

void CallerDisplayWindow::showLoaded()
{
    // Defaults first, so that columnWidths() in the next call reads them back and passes them to
    // LoadColumnWidths together with the file.
    setColumnWidths(ColumnWidthsFile::DefaultWidths);
    setColumnWidths(
        ColumnWidthsFile::LoadColumnWidths(m_programDirectory.file(FileNames::ColumnWidths), columnWidths()));
    // Called after the display has loaded, so the controls take the settings and the state that
    // the load has left.
    showSourceSettings();
    applySettings(m_display.settings());
    showLineState(m_display.state());
}

void CallerDisplayWindow::applySettings(const CallerSettings &settings)
{
    // While this is true, the toggled and textChanged signals fired by each setter are ignored.
    // Otherwise settingsEdited would send the display a mix, such as the new country together with
    // the old MSN rows.
    m_applying = true;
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
    m_prgpop->setChecked(CallerSettings::ticked(settings.prgpop));
    m_showmsg2box->setChecked(CallerSettings::ticked(settings.showmsg2box));
    m_showunknown->setChecked(CallerSettings::ticked(settings.showunknown));
    m_showdate->setChecked(CallerSettings::ticked(settings.showdate));
    m_showtime->setChecked(CallerSettings::ticked(settings.showtime));
    for (int k = 0; k < 10; ++k) {
        const CallerSettings::MsnRow &row = settings.msnRows[k];
        m_msnRows[k].msn->setText(row.msn);
        m_msnRows[k].label->setText(row.label);
        m_msnRows[k].toBox1->setChecked(CallerSettings::ticked(row.toBox1));
        m_msnRows[k].toBox2->setChecked(CallerSettings::ticked(row.toBox2));
    }
    m_applying = false;
}

void CallerDisplayWindow::settingsEdited()
{
    // Each edit hands the display a complete settings set built from the controls.
    if (!m_applying)
        m_display.setSettings(settingsFromControls());
}

CallerSettings CallerDisplayWindow::settingsFromControls() const
{
    // What no control shows (the box addresses, the message style) stays as
    // it is in force.
    CallerSettings settings = m_display.settings();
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
        const MsnRowControls &controls = m_msnRows[k];
        // MSN and label text are made single-line before they reach the display.
        settings.msnRows[k] = {.msn = singleLine(controls.msn->text()),
                               .label = singleLine(controls.label->text()),
                               .toBox1 = checkValue(controls.toBox1),
                               .toBox2 = checkValue(controls.toBox2)};
    }
    return settings;
}

void CallerDisplayWindow::showBoxNotes()
{
    QStringList notes;
    // Boxes 1 and 2, with empty notes skipped. When neither has a note, the label hides.
    for (int box : {1, 2}) {
        if (!m_display.boxNote(box).isEmpty())
            notes << m_display.boxNote(box);
    }
    // One line each, cut to the window's width; the tooltip has them whole.
    QStringList shown;
    for (const QString &note : std::as_const(notes))
        shown << m_boxNoteLabel->fontMetrics().elidedText(note, Qt::ElideRight, width() - 30);
    m_boxNoteLabel->setText(shown.join(u'\n'));
    m_boxNoteLabel->setToolTip(notes.join(u'\n'));
    m_boxNoteLabel->setVisible(!notes.isEmpty());
}

void CallerDisplayWindow::showLastCall(const QString &calltext)
{
    m_lastCallText = calltext;
    // std::exchange reports whether an update is already waiting, so several calls in one pass of
    // the event loop become a single update with the latest text. For two callShown signals in a
    // row, the first schedules the update and the second only replaces m_lastCallText, so the
    // field shows the second text.
    if (std::exchange(m_lastCallPending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a call arriving after this point schedules an update of its own.
        m_lastCallPending = false;
        m_lastonbox->setText(m_lastCallText);
        // Where the text begins: who calls and from where, not the date at its end.
        m_lastonbox->setCursorPosition(0);
    });
}

void CallerDisplayWindow::showPopup(const QString &calltext, const CallNotice &notice)
{
    // The choice counts from the next call on, saved or not, as the others here.
    const auto how = PcNotice(m_pcNotice->currentData().toInt());
    // Window shows only the popup, Notification only the desktop notification, and Both shows the
    // two.
    if (how != PcNotice::Notification)
        CallPopup::showCall(calltext);
    if (how == PcNotice::Window)
        return;
    // Only a notification-only call is kept for onNoticeFailed; in the other cases the popup
    // already shows it.
    if (how == PcNotice::Notification) {
        m_noticeOnlyText = calltext;
        m_noticeOnlyCaller = notice.callernr;
    }
    QStringList body;
    // The number goes into the body only when a name is known. After it come the origin, if any,
    // then the MSN text with the time.
    if (!notice.callername.isEmpty())
        body << notice.callernr;
    if (!notice.origin.isEmpty())
        body << notice.origin;
    body << u"an %1 um %2"_s.arg(notice.msntext, notice.timeText);
    QList<DesktopNotifications::Action> actions{{u"default"_s, u"Anrufliste öffnen"_s}};
    // The phone book action is offered only when the call has a number to enter.
    if (notice.hasNumber())
        actions.append({u"telefonbuch"_s, u"Ins Telefonbuch …"_s});
    // Keyed by the caller number, which comes back in onNoticeAction and onNoticeFailed. It is
    // shown for as long as a popup lives.
    m_platform.notifications.notify(u"Anruf von %1"_s.arg(notice.caller()), body.join(u'\n'), actions, notice.callernr,
                                    CallPopup::LifeMs);
}

void CallerDisplayWindow::onNoticeAction(const QString &callernr, const QString &actionKey)
{
    // The action keys are those that showPopup offers.
    if (actionKey == u"default"_s) {
        // The user asked for the list: the window takes the keyboard.
        restoreInFront(this);
    } else if (actionKey == u"telefonbuch"_s) {
        // showPhoneBookEditor makes the editor when needed, so m_putname is set before startEntry.
        showPhoneBookEditor();
        m_putname->startEntry(callernr);
    }
}

void CallerDisplayWindow::onNoticeFailed(const QString &callernr)
{
    // A call meant for the desktop's notification alone is never lost: the
    // popup window shows it instead.
    if (callernr != m_noticeOnlyCaller || m_noticeOnlyText.isEmpty())
        return;
    CallPopup::showCall(std::exchange(m_noticeOnlyText, QString()));
}

void CallerDisplayWindow::showLineState(const LineState &state)
{
    m_lineStateLabel->setText(state.text());
    // The reason goes to the label's tooltip and, when not empty, becomes a third line of the tray
    // icon's tooltip.
    m_lineStateLabel->setToolTip(state.reason);
    QString tip = u"Fernpult\n"_s + state.text();
    if (!state.reason.isEmpty())
        tip += u"\n"_s + state.reason;
    m_platform.notificationIcon.setToolTip(tip);
}

bool CallerDisplayWindow::saveColumnWidths()
{
    return ColumnWidthsFile::SaveColumnWidths(m_programDirectory.file(FileNames::ColumnWidths), columnWidths());
}

std::array<int, 5> CallerDisplayWindow::columnWidths() const
{
    // Pixels times 15 give twips: a 100-pixel column is saved as 1500.
    std::array<int, 5> twips{};
    for (int column = 0; column < 5; ++column)
        twips[column] = m_grid->columnWidth(column) * 15;
    return twips;
}

void CallerDisplayWindow::setColumnWidths(const std::array<int, 5> &twips)
{
    // Twips back into pixels through Twips::toPixels, one entry for each of the five columns.
    for (int column = 0; column < 5; ++column)
        m_grid->setColumnWidth(column, Twips::toPixels(twips[column]));
}

void CallerDisplayWindow::onSaveIni()
{
    const auto error = [this](const QString &text) {
        m_platform.messageBoxes.show(MessageRequest::message(MessageRequest::Icon::Critical, u"Fehler"_s, text));
    };
    // The typed address is checked before anything is written, so an invalid one leaves both files
    // untouched.
    const std::optional<EquipmentSettings> equipment = typedEquipment();
    if (!equipment) {
        error(u"Die Adresse der Anrufquelle „%1“ ist ungültig. Bitte geben Sie den Namen oder die IP-Adresse des "
              u"Geräts ein, bei Bedarf mit dem Port (z. B. 192.168.178.1:1012). Es wurde nichts gespeichert."_s.arg(
                  singleLine(m_sourceAddress->text())));
        m_sourceAddress->setFocus();
        return;
    }
    // Writes the settings in force, which settingsEdited has kept equal to the controls. The
    // caller settings go before the call source, so a source failure leaves them saved, as its
    // message says.
    if (!m_display.saveSettings()) {
        error(withWriteReason(
            u"Die Einstellungen der Anruferanzeige konnten nicht in die Datei "_s + FileNames::CallerSettings +
            u" geschrieben werden. Bitte prüfen Sie, ob das Programmverzeichnis beschreibbar ist. Die Änderungen "
            u"gelten bis zum "
            u"Programmende, sind aber nicht gespeichert."_s));
        return;
    }
    if (!m_equipment.save(*equipment)) {
        error(u"Die Anrufquelle konnte nicht in die Datei "_s + FileNames::Equipment +
              u" geschrieben werden. Bitte prüfen Sie, ob das Programmverzeichnis beschreibbar ist und ob die Datei "
              u"nur gültige INI-Zeilen enthält. Die übrigen Einstellungen der Anruferanzeige sind gespeichert."_s);
        return;
    }
    m_platform.messageBoxes.show(MessageRequest::message(MessageRequest::Icon::Information, u"Hinweis"_s,
                                                         u"Einstellungen wurden gespeichert!"_s));
}

void CallerDisplayWindow::onCallLogged(bool written)
{
    // One message per streak of failures: with the disk full, every call
    // would bring another box.
    if (written || m_callLogFailing) {
        m_callLogFailing = !written;
        return;
    }
    m_callLogFailing = true;
    // Not from within the poll, which must answer the line without waiting
    // for someone to close a box.
    QTimer::singleShot(0, this, [this] {
        m_platform.messageBoxes.show(MessageRequest::message(
            MessageRequest::Icon::Critical, u"Fehler"_s,
            u"Ein Anruf konnte nicht in das Anrufprotokoll "_s + FileNames::CallLog +
                u" geschrieben werden. Bitte prüfen Sie, ob "
                u"der Datenträger voll ist und ob das Programmverzeichnis beschreibbar ist. Die Anrufe stehen bis zum "
                u"Programmende in der Liste; diese Meldung erscheint erst wieder, wenn zwischendurch ein Anruf "
                u"geschrieben werden konnte."_s));
    });
}

void CallerDisplayWindow::showPhoneBookEditor()
{
    // One editor for the window's life: it is made on first use and afterwards only brought to the
    // front. A new one is made if the QPointer has gone null.
    if (!m_putname)
        m_putname = new PhoneBookEditor(m_programDirectory, m_platform.messageBoxes);
    showInFront(m_putname);
}

void CallerDisplayWindow::onGridDoubleClicked(const QModelIndex &index)
{
    // A row whose first cell is empty opens nothing.
    if (m_display.calls().cellText(index.row(), 0).isEmpty())
        return;
    showPhoneBookEditor();
}

void CallerDisplayWindow::bringUp()
{
    // A call comes while the user may be typing elsewhere: the list shows, the keys stay where they go.
    raiseWithoutFocus(this);
}

void CallerDisplayWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the close keeps the window alive. The title bar's close button only hides it, just
    // as Abbrechen does.
    event->ignore();
    hide();
}
