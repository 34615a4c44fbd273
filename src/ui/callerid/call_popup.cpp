// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/callerid/call_popup.h"

#include "core/platform/system_timer_source.h"
#include "core/platform/timer.h"
#include "ui/common/bring_to_front.h"
#include "ui/common/screen_centre.h"
#include "ui/common/twips.h"
#include "ui/common/window_building.h"
#include "ui/common/window_flags.h"

#include <QLabel>

using namespace Qt::StringLiterals;

QPointer<CallPopup> CallPopup::s_loaded;
TimerSource *CallPopup::s_timers = nullptr;

void CallPopup::setTimerSource(TimerSource *timers)
{
    s_timers = timers;
}

CallPopup::CallPopup(const QString &popuptext) : QWidget(nullptr, WindowFlags::closeOnly(Qt::Tool))
{
    setObjectName(u"Form3"_s);
    centreOnFirstShow(this);
    setWindowTitle(u"Anruf"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Twips::size(8970, 975));

    // The label fills the window inside its margin.
    const int margin = Twips::toPixels(120);
    m_callText = WindowBuilding::placed(new QLabel(this), u"Label1"_s,
                                        QRect(margin, margin, width() - 2 * margin, height() - margin));
    QFont font(u"Arial"_s);
    font.setPointSizeF(9.75);
    font.setBold(true);
    m_callText->setFont(font);
    // The text comes from the line and the phone book: a name such as "<b>"
    // or "&lt;" is shown as written, never read as markup.
    m_callText->setTextFormat(Qt::PlainText);
    // The window keeps its size; a call text longer than a line wraps inside
    // it instead of running off its edge.
    m_callText->setWordWrap(true);
    m_callText->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    TimerSource &timers = s_timers ? *s_timers : SystemTimerSource::shared();
    m_closeTimer = WindowBuilding::named(timers.createTimer(this), u"Timer1"_s);
    connect(m_closeTimer, &Timer::timeout, this, &QWidget::close);
    showText(popuptext);
}

void CallPopup::showText(const QString &popuptext)
{
    m_callText->setText(labelText(popuptext));
    m_closeTimer->start(LifeMs);
}

QString CallPopup::labelText(const QString &popuptext)
{
    // "%0A" typed into a label, a name or an area breaks the line here, as it
    // does on the box.
    return QString(popuptext).replace(u"%0A"_s, u"\n"_s);
}

CallPopup *CallPopup::showCall(const QString &popuptext)
{
    if (s_loaded)
        s_loaded->showText(popuptext);
    else
        s_loaded = new CallPopup(popuptext);
    s_loaded->raiseWindow();
    return s_loaded;
}

void CallPopup::raiseWindow()
{
    raiseWithoutFocus(this);
}
