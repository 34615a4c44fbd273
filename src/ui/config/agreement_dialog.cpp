// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/agreement_dialog.h"

#include "core/platform/notification_icon.h"
#include "core/platform/program_exit.h"
#include "ui/common/screen_centre.h"
#include "ui/common/window_building.h"
#include "ui/common/window_flags.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The close box is the only title-bar button and the size is fixed. The configuration dialog is
// held through a QPointer, so weiterClicked skips it if it has been deleted in the meantime.
AgreementDialog::AgreementDialog(Platform &platform, QWidget *configDialog, QWidget *parent)
    : QWidget(parent, WindowFlags::fixedCloseOnly(Qt::Dialog)), m_platform(platform), m_configDialog(configDialog)
{
    setObjectName(u"agreement"_s);
    centreOnFirstShow(this);
    setWindowTitle(u"HINWEIS"_s);

    m_disclaimer = WindowBuilding::named(new QLabel(disclaimerText(), this), u"Label1"_s);
    m_disclaimer->setTextFormat(Qt::PlainText);
    m_disclaimer->setWordWrap(true);
    // The width is fixed and the text wraps. Together with the fixed-size layout constraint below,
    // the window's height follows the number of wrapped lines.
    m_disclaimer->setFixedWidth(440);

    m_agreeCheck = WindowBuilding::named(new QCheckBox(u"Ich bin damit einverstanden"_s, this), u"Check1"_s);

    m_weiterButton = WindowBuilding::named(new QPushButton(u"Weiter"_s, this), u"Command1"_s);
    // Stays disabled until the tick box is ticked; checkToggled keeps the two in step, and
    // unticking disables it again.
    m_weiterButton->setEnabled(false);
    m_beendenButton = WindowBuilding::named(new QPushButton(u"Beenden"_s, this), u"Command2"_s);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_weiterButton);
    buttons->addWidget(m_beendenButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_disclaimer);
    layout->addWidget(m_agreeCheck, 0, Qt::AlignLeft);
    layout->addLayout(buttons);

    connect(m_agreeCheck, &QCheckBox::toggled, this, &AgreementDialog::checkToggled);
    connect(m_weiterButton, &QPushButton::clicked, this, &AgreementDialog::weiterClicked);
    connect(m_beendenButton, &QPushButton::clicked, this, &AgreementDialog::beendenClicked);
}

// Static, so the text can be had without building the window.
QString AgreementDialog::disclaimerText()
{
    return u"Sie verwenden dieses Programm zum ersten Mal, deshalb müssen Sie folgender Vereinbarung zustimmen, um "
           u"das Programm verwenden zu können:"_s +
           QString(149, u' ') +
           u"Die Benutzung dieses Programms erfolgt auf eigene Gefahr. Der Autor übernimmt keine Gewährleistung und "
           u"haftet nicht für Schäden an Dreambox, PC oder Daten, die durch den Einsatz der Software entstehen."_s;
}

void AgreementDialog::closeEvent(QCloseEvent *event)
{
    // Closing the disclaimer declines it: otherwise the disabled, unseen
    // configuration dialog would be left with no way on.
    event->ignore();
    // The ignored event keeps the window open; the program itself ends through endNow instead.
    beendenClicked();
}

void AgreementDialog::checkToggled(bool checked)
{
    m_weiterButton->setEnabled(checked);
}

void AgreementDialog::weiterClicked()
{
    hide();
    // This must be set before showNormal below. ConfigDialog::setVisible refuses to show the
    // dialog while accepted() is still false.
    m_accepted = true;
    if (m_configDialog) {
        // Undoes ConfigDialog::load: that left the dialog unseen and called setEnabled(false).
        m_configDialog->showNormal();
        m_configDialog->setEnabled(true);
        m_configDialog->activateWindow();
    }
}

void AgreementDialog::beendenClicked()
{
    // The notification icon is removed first, then the program ends at once.
    m_platform.notificationIcon.remove();
    m_platform.programExit.endNow();
}
