/*
 * Builds the reminders window and connects it to a ReminderScheduler that keeps the reminder lines
 * and decides when each one is due. A new reminder is checked by ReminderInput, turned into a line
 * by ReminderLine and appended to the scheduler. Each linesChanged signal from the scheduler
 * rebuilds the list, the count label and the progress animation, and it calls the countChanged
 * callback. When a reminder is due, the browser pane opens the box's message form with the text,
 * and a 300 ms timer later brings the pane back to the start page. A 10 ms timer moves the
 * progress bar only while the window is visible and at least one reminder exists.
 */
#include "ui/reminders/erinnerung.h"

#include "core/box/box_request.h"
#include "core/platform/browser.h"
#include "core/platform/clock.h"
#include "core/platform/message_boxes.h"
#include "core/platform/platform.h"
#include "core/reminders/reminder_input.h"
#include "core/reminders/reminder_line.h"
#include "core/reminders/reminder_scheduler.h"
#include "core/reminders/reminder_status.h"
#include "ui/common/screen_centre.h"
#include "ui/common/twips.h"
#include "ui/common/window_building.h"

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

// The combo is read-only and starts with nothing chosen (index -1), so addClicked treats the time
// as not chosen until the user picks an entry.
QComboBox *picker(QWidget *parent, const QString &name, const QStringList &entries, const QRect &geometry)
{
    auto *combo = WindowBuilding::placed(new QComboBox(parent), name, geometry);
    combo->setEditable(false);
    combo->addItems(entries);
    combo->setCurrentIndex(-1);
    return combo;
}

} // namespace

// boxip is held as a function and called at each navigation, so every navigation uses the address
// that holds at that moment. An empty function gives an empty address (boxAddress).
erinnerung::erinnerung(Platform &platform, Browser &pane, std::function<QString()> boxip,
                       std::function<void()> countChanged, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_platform(platform), m_pane(pane), m_boxip(std::move(boxip)), m_countChanged(std::move(countChanged))
{
    buildWindow();

    // The scheduler needs the window's controls only through the signals connected below, and it
    // is deleted together with the window.
    m_scheduler = new ReminderScheduler(m_platform.clock, this);

    m_timer3 = new QTimer(this);
    m_timer3->setObjectName(u"Timer3"_s);
    // The progress bar runs at 10 ms, but updateProgress and hideEvent keep this timer running
    // only while the window is shown and reminders exist.
    m_timer3->setInterval(10);

    m_timer6 = new QTimer(this);
    m_timer6->setObjectName(u"Timer6"_s);
    m_timer6->setInterval(300);

    connect(m_option1, &QRadioButton::toggled, this, &erinnerung::optionChosen);
    connect(m_option2, &QRadioButton::toggled, this, &erinnerung::optionChosen);
    connect(m_command4, &QPushButton::clicked, this, &erinnerung::addClicked);
    connect(m_command5, &QPushButton::clicked, this, &erinnerung::takeBackClicked);
    connect(m_command1, &QPushButton::clicked, this, &erinnerung::hide);
    connect(m_scheduler, &ReminderScheduler::reminderDue, this, &erinnerung::onReminderDue);
    connect(m_scheduler, &ReminderScheduler::linesChanged, this, &erinnerung::onLinesChanged);
    connect(m_timer3, &QTimer::timeout, this, &erinnerung::onProgressTick);
    // These are connected before option 1 is checked below, so that check already runs
    // optionChosen and enables the clock-time pickers while disabling the minutes picker.
    connect(m_timer6, &QTimer::timeout, this, &erinnerung::onReturnTick);

    // The first control in the tab order: chosen as soon as the window can be used.
    m_option1->setChecked(true);
    // The label starts with the text for zero. The list and the real count appear only once the
    // scheduler signals linesChanged.
    m_label2->setText(ReminderStatus::countText(0));
}

void erinnerung::buildWindow()
{
    setObjectName(u"erinnerung"_s);
    centreOnFirstShow(this);
    setWindowTitle(u"Erinnerungen"_s);
    setFixedSize(Twips::size(9885, 4935));

    auto *frame1 = WindowBuilding::frame(this, u"Frame1"_s, u"Zeit"_s, Twips::rect(120, 120, 3855, 1215));
    m_option1 = WindowBuilding::placed(new QRadioButton(u"Erinnerung um"_s, frame1), u"Option1"_s,
                                       Twips::rect(120, 300, 1635, 255));
    m_combo2 = picker(frame1, u"Combo2"_s, ReminderInput::hourEntries(), Twips::rect(1860, 255, 795, 315));
    auto *label1 = WindowBuilding::placed(new QLabel(u":"_s, frame1), u"Label1"_s, Twips::rect(2700, 300, 120, 255));
    label1->setAlignment(Qt::AlignCenter);
    m_combo3 = picker(frame1, u"Combo3"_s, ReminderInput::minuteEntries(), Twips::rect(2865, 255, 855, 315));
    m_option2 = WindowBuilding::placed(new QRadioButton(u"Erinnerung in"_s, frame1), u"Option2"_s,
                                       Twips::rect(120, 780, 1635, 255));
    m_combo1 = picker(frame1, u"Combo1"_s, ReminderInput::minutesFromNowEntries(), Twips::rect(1800, 735, 1920, 315));

    auto *frame2 = WindowBuilding::frame(this, u"Frame2"_s, u"Text"_s, Twips::rect(120, 1440, 3855, 2055));
    m_text1 = WindowBuilding::placed(new QPlainTextEdit(frame2), u"Text1"_s, Twips::rect(120, 300, 3615, 1635));
    // Tab moves the focus instead of typing a tab character, so the tab order below still works
    // from the text field.
    m_text1->setTabChangesFocus(true);

    m_command4 = WindowBuilding::button(this, u"Command4"_s, u">>"_s, Twips::rect(4095, 1200, 615, 375));
    m_command5 = WindowBuilding::button(this, u"Command5"_s, u"<<"_s, Twips::rect(4095, 1800, 615, 375));

    auto *frame3 =
        WindowBuilding::frame(this, u"Frame3"_s, u"Gespeicherte Erinnerungen"_s, Twips::rect(4830, 120, 4935, 3375));
    m_list1 = WindowBuilding::placed(new QListWidget(frame3), u"List1"_s, Twips::rect(120, 300, 4695, 2955));
    m_list1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list1->setSortingEnabled(false);

    auto *frame5 = WindowBuilding::frame(this, u"Frame5"_s, u"Status"_s, Twips::rect(120, 3600, 9645, 735));
    m_progressBar1 =
        WindowBuilding::placed(new QProgressBar(frame5), u"ProgressBar1"_s, Twips::rect(120, 300, 3615, 300));
    m_progressBar1->setRange(0, 100);
    m_progressBar1->setValue(0);
    m_progressBar1->setTextVisible(false);
    m_label2 = WindowBuilding::placed(new QLabel(frame5), u"Label2"_s, Twips::rect(3960, 315, 5565, 255));

    m_command1 = WindowBuilding::button(this, u"Command1"_s, u"Schließen"_s, Twips::rect(8280, 4440, 1485, 375));

    setTabOrder(m_option1, m_option2);
    setTabOrder(m_option2, m_combo2);
    setTabOrder(m_combo2, m_combo3);
    setTabOrder(m_combo3, m_combo1);
    setTabOrder(m_combo1, m_text1);
    setTabOrder(m_text1, m_command4);
    setTabOrder(m_command4, m_command5);
    setTabOrder(m_command5, m_list1);
    setTabOrder(m_list1, m_command1);
    m_option1->setFocus();
}

int erinnerung::count() const
{
    return m_scheduler->count();
}

void erinnerung::showWindow()
{
    show();
    raise();
    activateWindow();
}

void erinnerung::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The animation starts again on showing; hideEvent stops it.
    updateProgress();
}

void erinnerung::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nobody sees the bar move in a hidden window.
    m_timer3->stop();
}

void erinnerung::optionChosen()
{
    // Both radio buttons call this slot, so one switch runs it twice. It reads only the current
    // state, so both calls set the same result.
    const bool clockTime = m_option1->isChecked();
    m_combo2->setEnabled(clockTime);
    m_combo3->setEnabled(clockTime);
    m_combo1->setEnabled(!clockTime);
}

QString erinnerung::typedText() const
{
    // Line breaks as a Windows text box hands them over, as the box expects them.
    return m_text1->toPlainText().replace(u'\n', u"\r\n"_s);
}

QString erinnerung::boxAddress() const
{
    return m_boxip ? m_boxip() : QString();
}

void erinnerung::addClicked()
{
    const bool clockTime = m_option1->isChecked();
    // A clock time needs both the hour and the minute chosen; "in minutes" needs only its own
    // picker.
    const bool timeChosen =
        clockTime ? m_combo2->currentIndex() >= 0 && m_combo3->currentIndex() >= 0 : m_combo1->currentIndex() >= 0;
    const QString text = typedText();
    const QStringList refusals = ReminderInput::refusals(timeChosen, text, count());
    if (!refusals.isEmpty()) {
        // Every refusal is shown in its own box, one after another, and nothing is appended.
        for (const QString &refusal : refusals) {
            m_platform.messageBoxes.show(
                MessageRequest::message(MessageRequest::Icon::Information, u"Fehler"_s, refusal));
        }
        return;
    }

    const QString line =
        clockTime ? ReminderLine::atClockTime(m_combo2->currentText(), m_combo3->currentText(), text)
                  : ReminderLine::inMinutes(m_platform.clock.now().time(), m_combo1->currentIndex() + 1, text);
    m_scheduler->append(line);

    // The pickers go back to index 0 and not to -1, so the next add already counts a time as
    // chosen without a new pick.
    m_combo1->setCurrentIndex(0);
    m_combo2->setCurrentIndex(0);
    m_combo3->setCurrentIndex(0);
    m_text1->clear();
}

void erinnerung::takeBackClicked()
{
    const QList<QListWidgetItem *> selected = m_list1->selectedItems();
    if (selected.isEmpty())
        return;
    // The list row matches the index in the scheduler's lines, because onLinesChanged fills the
    // list from those lines in the same order and sorting is off.
    const int row = m_list1->row(selected.first());
    m_option1->setChecked(true);
    // Only the text comes back, with its CRLF line breaks turned back into the editor's "\n". The
    // time pickers keep whatever they show now.
    m_text1->setPlainText(ReminderLine::reminderText(m_scheduler->lines().at(row)).replace(u"\r\n"_s, u"\n"_s));
    m_scheduler->removeAt(row);
}

void erinnerung::onReminderDue(const QString &message)
{
    m_pane.navigate(BoxRequest::address(BoxRequest::Form::Message, boxAddress(), message));
    // If a second reminder falls due while the timer runs, start() restarts the 300 ms wait.
    m_timer6->start();
}

void erinnerung::onReturnTick()
{
    // m_firstReturn is cleared here and never set again in this file, so only the first return
    // skips one tick. Every later return happens on the first tick.
    if (m_firstReturn) {
        m_firstReturn = false;
        return;
    }
    m_timer6->stop();
    m_pane.navigate(BoxRequest::address(BoxRequest::Form::StartPage, boxAddress()));
}

void erinnerung::onLinesChanged()
{
    const QStringList &lines = m_scheduler->lines();
    m_list1->clear();
    m_list1->addItems(lines);
    // As after the old slot rebuild, which walked the list: the last line stays selected.
    if (!lines.isEmpty())
        m_list1->setCurrentRow(static_cast<int>(lines.size()) - 1);
    // The label and the bar follow the scheduler's count. The callback lets the owner update its
    // own display of the count.
    m_label2->setText(ReminderStatus::countText(count()));
    updateProgress();
    if (m_countChanged)
        m_countChanged();
}

void erinnerung::updateProgress()
{
    if (count() == 0) {
        m_timer3->stop();
        m_progressBar1->setValue(0);
    } else if (isVisible() && !m_timer3->isActive()) {
        m_timer3->start();
    }
}

void erinnerung::onProgressTick()
{
    // Each tick takes the next bar value from the current one, so the animation has no state apart
    // from the bar itself.
    m_progressBar1->setValue(ReminderStatus::nextProgressValue(m_progressBar1->value()));
}
