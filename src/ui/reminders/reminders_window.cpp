// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/reminders/reminders_window.h"

#include "core/box/box_request.h"
#include "core/platform/browser.h"
#include "core/platform/clock.h"
#include "core/platform/message_boxes.h"
#include "core/platform/platform.h"
#include "core/reminders/reminder_input.h"
#include "core/reminders/reminder_line.h"
#include "core/reminders/reminder_scheduler.h"
#include "core/reminders/reminder_status.h"
#include "ui/common/bring_to_front.h"
#include "ui/common/screen_centre.h"
#include "ui/common/text_room.h"
#include "ui/common/twips.h"
#include "ui/common/window_building.h"
#include "ui/common/window_flags.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Builds a non-editable combo box filled with the given entries and with index -1, so nothing is
// chosen yet; addClicked treats a picker as chosen only when currentIndex() is 0 or more.
QComboBox *picker(QWidget *parent, const QString &name, const QStringList &entries, const QRect &geometry)
{
    auto *combo = WindowBuilding::placed(new QComboBox(parent), name, geometry);
    combo->setEditable(false);
    combo->addItems(entries);
    combo->setCurrentIndex(-1);
    return combo;
}

} // namespace

// Both std::function callbacks and boxType may be empty; they are checked where they are used
// (boxAddress, onLinesChanged) rather than here.
RemindersWindow::RemindersWindow(Platform &platform, Browser &pane, std::function<QString()> boxip,
                                 std::function<void()> countChanged,
                                 std::function<EquipmentSettings::BoxType()> boxType, QWidget *parent)
    : QWidget(parent, WindowFlags::fixedCloseOnly(Qt::Window)), m_platform(platform), m_pane(pane),
      m_boxip(std::move(boxip)), m_countChanged(std::move(countChanged)), m_boxType(std::move(boxType))
{
    // Must run first: every widget pointer starts as nullptr, and the connect calls below need the
    // built widgets.
    buildWindow();

    // Parented to the window, so the scheduler lives exactly as long as the window and keeps
    // running while the window is hidden.
    m_scheduler = new ReminderScheduler(m_platform.clock, this);

    m_progressTimer = WindowBuilding::named(new QTimer(this), u"Timer3"_s);
    // Started only by updateProgress, and only while the window is visible and reminders are
    // waiting.
    m_progressTimer->setInterval(ReminderStatus::ProgressStepMs);

    m_returnTimer = WindowBuilding::named(new QTimer(this), u"Timer6"_s);
    // Ticks every 300 ms once onReminderDue starts it; onReturnTick stops it again after going
    // back to the start page, so each due reminder leads to one return.
    m_returnTimer->setInterval(300);

    // Connected before m_atClockTime is checked at the end of the constructor, so that check's
    // toggled signal already runs optionChosen and sets which pickers are enabled. Each switch
    // fires toggled on both buttons; optionChosen only reads the current state, so running it
    // twice does no harm.
    connect(m_atClockTime, &QRadioButton::toggled, this, &RemindersWindow::optionChosen);
    connect(m_inMinutes, &QRadioButton::toggled, this, &RemindersWindow::optionChosen);
    connect(m_addButton, &QPushButton::clicked, this, &RemindersWindow::addClicked);
    connect(m_takeBackButton, &QPushButton::clicked, this, &RemindersWindow::takeBackClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &RemindersWindow::hide);
    connect(m_scheduler, &ReminderScheduler::reminderDue, this, &RemindersWindow::onReminderDue);
    // Every change to the scheduler's lines goes through onLinesChanged, which rebuilds the list,
    // the count label and the progress bar.
    connect(m_scheduler, &ReminderScheduler::linesChanged, this, &RemindersWindow::onLinesChanged);
    connect(m_progressTimer, &QTimer::timeout, this, &RemindersWindow::onProgressTick);
    connect(m_returnTimer, &QTimer::timeout, this, &RemindersWindow::onReturnTick);

    // The first control in the tab order: chosen as soon as the window can be used.
    m_atClockTime->setChecked(true);
    // Filled here so the label is not empty before the first linesChanged arrives.
    m_countLabel->setText(ReminderStatus::countText(0));
}

// All geometry is given in twips and converted by Twips, relative to the frame each widget sits
// in; the window has a fixed size and is centred the first time it is shown.
void RemindersWindow::buildWindow()
{
    setObjectName(u"erinnerung"_s);
    centreOnFirstShow(this);
    setWindowTitle(u"Erinnerungen"_s);
    setFixedSize(Twips::size(9885, 4935));

    auto *timeFrame = WindowBuilding::frame(this, u"Frame1"_s, u"Zeit"_s, Twips::rect(120, 120, 3855, 1215));
    m_atClockTime = WindowBuilding::placed(new QRadioButton(u"Erinnerung um"_s, timeFrame), u"Option1"_s,
                                           Twips::rect(120, 300, 1635, 255));
    m_hourPicker = picker(timeFrame, u"Combo2"_s, ReminderInput::hourEntries(), Twips::rect(1860, 255, 795, 315));
    auto *colon = WindowBuilding::placed(new QLabel(u":"_s, timeFrame), u"Label1"_s, Twips::rect(2700, 300, 120, 255));
    colon->setAlignment(Qt::AlignCenter);
    m_minutePicker = picker(timeFrame, u"Combo3"_s, ReminderInput::minuteEntries(), Twips::rect(2865, 255, 855, 315));
    m_inMinutes = WindowBuilding::placed(new QRadioButton(u"Erinnerung in"_s, timeFrame), u"Option2"_s,
                                         Twips::rect(120, 780, 1635, 255));
    m_minutesFromNowPicker =
        picker(timeFrame, u"Combo1"_s, ReminderInput::minutesFromNowEntries(), Twips::rect(1800, 735, 1920, 315));

    auto *textFrame = WindowBuilding::frame(this, u"Frame2"_s, u"Text"_s, Twips::rect(120, 1440, 3855, 2055));
    m_reminderText =
        WindowBuilding::placed(new QPlainTextEdit(textFrame), u"Text1"_s, Twips::rect(120, 300, 3615, 1635));
    // Tab moves on to the next control instead of inserting a tab character, so the tab order set
    // below also runs through the text box.
    m_reminderText->setTabChangesFocus(true);

    m_addButton = WindowBuilding::button(this, u"Command4"_s, u">>"_s, Twips::rect(4095, 1200, 615, 375));
    m_takeBackButton = WindowBuilding::button(this, u"Command5"_s, u"<<"_s, Twips::rect(4095, 1800, 615, 375));

    auto *listFrame =
        WindowBuilding::frame(this, u"Frame3"_s, u"Gespeicherte Erinnerungen"_s, Twips::rect(4830, 120, 4935, 3375));
    m_reminderList = WindowBuilding::placed(new QListWidget(listFrame), u"List1"_s, Twips::rect(120, 300, 4695, 2955));
    // takeBackClicked uses only the first selected item, and single selection keeps that
    // unambiguous.
    m_reminderList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Unsorted, so row n of the widget is always line n of the scheduler; takeBackClicked relies
    // on this for lines().at(row).
    m_reminderList->setSortingEnabled(false);

    auto *statusFrame = WindowBuilding::frame(this, u"Frame5"_s, u"Status"_s, Twips::rect(120, 3600, 9645, 735));
    m_progressBar =
        WindowBuilding::placed(new QProgressBar(statusFrame), u"ProgressBar1"_s, Twips::rect(120, 300, 3615, 300));
    // onProgressTick moves the value on within 0..100 through ReminderStatus::nextProgressValue;
    // updateProgress sets it back to 0 when no reminders are left.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_countLabel = WindowBuilding::placed(new QLabel(statusFrame), u"Label2"_s, Twips::rect(3960, 315, 5565, 255));

    m_closeButton = WindowBuilding::button(this, u"Command1"_s, u"Schließen"_s, Twips::rect(8280, 4440, 1485, 375));

    // The chain follows the visual layout: time options, then pickers, text, the two arrow
    // buttons, the list and Close.
    setTabOrder(m_atClockTime, m_inMinutes);
    setTabOrder(m_inMinutes, m_hourPicker);
    setTabOrder(m_hourPicker, m_minutePicker);
    setTabOrder(m_minutePicker, m_minutesFromNowPicker);
    setTabOrder(m_minutesFromNowPicker, m_reminderText);
    setTabOrder(m_reminderText, m_addButton);
    setTabOrder(m_addButton, m_takeBackButton);
    setTabOrder(m_takeBackButton, m_reminderList);
    setTabOrder(m_reminderList, m_closeButton);
    m_atClockTime->setFocus();
    TextRoom::makeRoom(this);
}

// The scheduler is the only store of reminders; the list widget is just a view that onLinesChanged
// rebuilds.
int RemindersWindow::count() const
{
    return m_scheduler->count();
}

void RemindersWindow::showWindow()
{
    showInFront(this);
}

void RemindersWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restarts the bar animation that hideEvent stopped, provided reminders are still waiting.
    updateProgress();
}

void RemindersWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nobody sees the bar move in a hidden window.
    m_progressTimer->stop();
}

// Disabled pickers keep their index; addClicked looks only at the pickers of the chosen mode, so a
// stale value there does no harm.
void RemindersWindow::optionChosen()
{
    const bool clockTime = m_atClockTime->isChecked();
    m_hourPicker->setEnabled(clockTime);
    m_minutePicker->setEnabled(clockTime);
    m_minutesFromNowPicker->setEnabled(!clockTime);
}

QString RemindersWindow::typedText() const
{
    // Line breaks as a Windows text box hands them over, as the box expects them.
    return m_reminderText->toPlainText().replace(u'\n', u"\r\n"_s);
}

QString RemindersWindow::boxAddress(BoxRequest::Page page, const QString &text) const
{
    // Type and address are asked for at every sending, so changed settings apply to the next
    // reminder; with no callbacks the request goes to an Enigma1 box with an empty address.
    return BoxRequest::address(m_boxType ? m_boxType() : EquipmentSettings::BoxType::Enigma1, page,
                               m_boxip ? m_boxip() : QString(), text);
}

// Validation comes first. If ReminderInput::refusals returns anything, each refusal is shown in
// its own message box, one after the other, and nothing is added; two problems therefore mean two
// boxes.
void RemindersWindow::addClicked()
{
    const bool clockTime = m_atClockTime->isChecked();
    const bool timeChosen = clockTime ? m_hourPicker->currentIndex() >= 0 && m_minutePicker->currentIndex() >= 0
                                      : m_minutesFromNowPicker->currentIndex() >= 0;
    const QString text = typedText();
    const QStringList refusals = ReminderInput::refusals(timeChosen, text, count());
    if (!refusals.isEmpty()) {
        for (const QString &refusal : refusals) {
            m_platform.messageBoxes.show(
                MessageRequest::message(MessageRequest::Icon::Information, u"Fehler"_s, refusal));
        }
        return;
    }

    // Clock-time lines use the texts shown in the hour and minute pickers. Minutes-from-now lines
    // use the current clock time and the picker index plus one, so the third entry (index 2)
    // passes 3.
    const QString line =
        clockTime
            ? ReminderLine::atClockTime(m_hourPicker->currentText(), m_minutePicker->currentText(), text)
            : ReminderLine::inMinutes(m_platform.clock.now().time(), m_minutesFromNowPicker->currentIndex() + 1, text);
    // The list widget is not touched here; onLinesChanged rebuilds it from the scheduler.
    m_scheduler->append(line);

    // Reset to the first entry, not to -1, so the next reminder passes the time-chosen check
    // without a new pick.
    m_minutesFromNowPicker->setCurrentIndex(0);
    m_hourPicker->setCurrentIndex(0);
    m_minutePicker->setCurrentIndex(0);
    m_reminderText->clear();
}

// Puts a stored reminder back into the editor. It switches to clock-time mode, turns the stored
// \r\n back into \n (the reverse of typedText) and removes the line. The time itself is not
// restored into the pickers.
void RemindersWindow::takeBackClicked()
{
    const QList<QListWidgetItem *> selected = m_reminderList->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = m_reminderList->row(selected.first());
    m_atClockTime->setChecked(true);
    // Read before removeAt, since after removal the row no longer points at this line.
    m_reminderText->setPlainText(ReminderLine::reminderText(m_scheduler->lines().at(row)).replace(u"\r\n"_s, u"\n"_s));
    m_scheduler->removeAt(row);
}

void RemindersWindow::onReminderDue(const QString &message)
{
    // Shows the message on the box through the browser pane; the return timer then brings the pane
    // back to the start page.
    m_pane.navigate(boxAddress(BoxRequest::Page::Message, message));
    m_returnTimer->start();
}

void RemindersWindow::onReturnTick()
{
    // The flag starts true and is only ever cleared here, so the tick it skips is the first one
    // after construction.
    if (m_firstReturn) {
        m_firstReturn = false;
        return;
    }
    m_returnTimer->stop();
    m_pane.navigate(boxAddress(BoxRequest::Page::StartPage));
}

void RemindersWindow::onLinesChanged()
{
    const QStringList &lines = m_scheduler->lines();
    // A full rebuild, not an incremental update, so the widget always matches the scheduler's
    // order exactly.
    m_reminderList->clear();
    m_reminderList->addItems(lines);
    // As after the old slot rebuild, which walked the list: the last line stays selected.
    if (!lines.isEmpty())
        m_reminderList->setCurrentRow(static_cast<int>(lines.size()) - 1);
    m_countLabel->setText(ReminderStatus::countText(count()));
    updateProgress();
    // Lets the owner refresh whatever shows the reminder count; it is skipped when no callback was
    // given.
    if (m_countChanged)
        m_countChanged();
}

// Called from showEvent and onLinesChanged. With no reminders it stops the bar and empties it.
// Otherwise it starts the timer only if the window is visible and the timer is idle, because
// QTimer::start on a running timer would restart its interval.
void RemindersWindow::updateProgress()
{
    if (count() == 0) {
        m_progressTimer->stop();
        m_progressBar->setValue(0);
    } else if (isVisible() && !m_progressTimer->isActive()) {
        m_progressTimer->start();
    }
}

void RemindersWindow::onProgressTick()
{
    m_progressBar->setValue(ReminderStatus::nextProgressValue(m_progressBar->value()));
}
