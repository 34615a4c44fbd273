// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/about_dialog.h"

#include "core/platform/message_boxes.h"
#include "core/program/maker_info.h"
#include "core/program/system_info_starter.h"
#include "core/program/version.h"
#include "ui/common/screen_centre.h"
#include "ui/common/window_building.h"
#include "ui/common/window_flags.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Every text label is made here: it gets its object name from WindowBuilding::named and plain-text
// format, so a '<' in a maker text shows as written instead of being read as rich-text markup.
QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *result = WindowBuilding::named(new QLabel(text, parent), name);
    result->setTextFormat(Qt::PlainText);
    return result;
}

// Looks like a link but is an ordinary label with only blue text and a hand cursor. The click
// itself is caught by AboutDialog::eventFilter, which buildControls installs on the two labels
// made here.
QLabel *linkLabel(const QString &name, const QString &text, QWidget *parent)
{
    QLabel *result = label(name, text, parent);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    result->setPalette(palette);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}

} // namespace

// The showMainWindow callback may be empty; webSiteClicked checks it before calling.
AboutDialog::AboutDialog(Platform &platform, Browser &pane, std::function<void()> showMainWindow, QWidget *parent)
    : QDialog(parent, WindowFlags::fixedCloseOnly(Qt::Dialog)), m_platform(platform), m_pane(pane),
      m_showMainWindow(std::move(showMainWindow))
{
    setObjectName(u"frmAbout"_s);
    centreOnFirstShow(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal, so the main window stays usable while the box is open.
    setModal(false);
    buildControls();
    setWindowTitle(u"Info zu "_s + MakerInfo::title());
}

void AboutDialog::buildControls()
{
    auto *picIcon = WindowBuilding::named(new QLabel(this), u"picIcon"_s);
    // Falls back to the style's computer icon when the application has no window icon, so the
    // picture slot is never empty.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                           : QApplication::windowIcon();
    picIcon->setPixmap(icon.pixmap(32, 32));
    picIcon->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    QLabel *lblTitle = label(u"lblTitle"_s, MakerInfo::title(), this);
    QFont titleFont = lblTitle->font();
    // 1.5 times the default size: a 9 pt font becomes 13.5 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    QLabel *lblVersion = label(u"lblVersion"_s, u"Version "_s + Version::text(), this);
    QLabel *lblDescription = label(u"lblDescription"_s, u"Updates für dieses Programm unter"_s, this);
    m_webSiteLink = linkLabel(u"Label1"_s, MakerInfo::webSite(), this);
    QLabel *contactLabel = label(u"Label2"_s, u"Kontakt: "_s, this);
    m_contactLink = linkLabel(u"Label3"_s, MakerInfo::contactAddress(), this);

    auto *line1 = WindowBuilding::named(new QFrame(this), u"Line1"_s);
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);

    QLabel *lblDisclaimer = label(u"lblDisclaimer"_s, MakerInfo::notice(), this);
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QLabel *trademarkLabel =
        label(u"Label4"_s, u"Dreambox ist ein eingetragenes Warenzeichen der Dream Multimedia TV GmbH"_s, this);

    // Default button: Enter triggers OK, whose accept hides the dialog and, with WA_DeleteOnClose
    // set, also deletes it.
    m_okButton = WindowBuilding::named(new QPushButton(u"OK"_s, this), u"cmdOK"_s);
    m_okButton->setDefault(true);
    m_sysInfoButton = WindowBuilding::named(new QPushButton(u"&Systeminfo..."_s, this), u"cmdSysInfo"_s);

    auto *contact = new QHBoxLayout;
    contact->setSpacing(0);
    contact->addWidget(contactLabel);
    contact->addWidget(m_contactLink);
    contact->addStretch();

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_sysInfoButton);
    buttons->addStretch();

    // Three columns: the icon in 0, the texts in 1 with at least 300 px, the buttons in 2.
    // SetFixedSize pins the dialog to the layout's size hint, so it cannot be resized.
    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setColumnMinimumWidth(1, 300);
    grid->addWidget(picIcon, 0, 0, 2, 1);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblVersion, 1, 1);
    grid->addWidget(lblDescription, 2, 1);
    grid->addWidget(m_webSiteLink, 3, 1);
    grid->addLayout(contact, 4, 1);
    // The separator and the trademark line span all three columns; the disclaimer takes columns 0
    // and 1 so the buttons sit beside it in column 2.
    grid->addWidget(line1, 5, 0, 1, 3);
    grid->addWidget(lblDisclaimer, 6, 0, 1, 2);
    grid->addLayout(buttons, 6, 2);
    grid->addWidget(trademarkLabel, 7, 0, 1, 3);

    // Without these filters clicks on the two link labels would go nowhere; eventFilter turns them
    // into webSiteClicked and contactClicked.
    m_webSiteLink->installEventFilter(this);
    m_contactLink->installEventFilter(this);
    connect(m_okButton, &QPushButton::clicked, this, &AboutDialog::accept);
    connect(m_sysInfoButton, &QPushButton::clicked, this, &AboutDialog::sysInfoClicked);
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release counts, as with a button click; press events and other buttons
    // pass on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_webSiteLink) {
            webSiteClicked();
            // Returning true consumes the release so the label does not process it further.
            return true;
        }
        if (watched == m_contactLink) {
            contactClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::webSiteClicked()
{
    m_pane.navigate(MakerInfo::webSite());
    // Hidden, not closed: WA_DeleteOnClose acts only on close, so the dialog object stays alive.
    hide();
    if (m_showMainWindow)
        m_showMainWindow();
}

void AboutDialog::contactClicked()
{
    // The mail link leaves the dialog open, unlike the web-site link.
    m_pane.navigate(u"mailto:"_s + MakerInfo::contactAddress());
}

void AboutDialog::sysInfoClicked()
{
    // StartSysInfo returns true once the program is started; only a failure leads to the message
    // box, which has no icon.
    if (SystemInfoStarter::StartSysInfo(m_platform.registry, m_platform.programStarter))
        return;
    m_platform.messageBoxes.show(MessageRequest::message(MessageRequest::Icon::None, MakerInfo::title(),
                                                         u"Systeminformationen sind momentan nicht verfügbar"_s));
}
