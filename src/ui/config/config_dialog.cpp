// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/config_dialog.h"

#include "core/box/box_address.h"
#include "core/files/file_names.h"
#include "core/platform/message_boxes.h"
#include "core/program/autostart_entry.h"
#include "ui/common/screen_centre.h"
#include "ui/common/single_line.h"
#include "ui/common/window_building.h"
#include "ui/common/write_failure.h"
#include "ui/config/agreement_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shown by save when the address field is empty.
const QString IpRequired =
    u"Sie müssen zumindest eine gültige IP Adresse im Format xxx.xxx.xxx.xxx (z.B. 192.168.0.1) eingeben!"_s;
// Shown by mayClose on a first run, when no settings file has been written yet.
const QString IpRequiredAtFirstRun =
    u"Sie müssen zumindest eine gültige IP Adresse im Format xxx.xxx.xxx.xxx (z.B. 192.168.0.1) eingeben und "
    u"speichern!"_s;
// Passed through withWriteReason, so the system's reason for the failed write follows this text.
const QString WriteFailed = u"Die Einstellungen konnten nicht in die Datei "_s + FileNames::Config +
                            u" geschrieben werden. Bitte prüfen Sie, ob das Programmverzeichnis beschreibbar ist. Die "
                            u"Änderungen sind noch nicht "
                            u"gespeichert."_s;

// Shown after config.ini has already been written, so only the box types are reported as lost; no
// system reason is added.
const QString EquipmentWriteFailed = u"Die Box-Typen konnten nicht in die Datei "_s + FileNames::Equipment +
                                     u" geschrieben werden. Bitte prüfen Sie, ob das Programmverzeichnis beschreibbar "
                                     u"ist und ob die Datei nur gültige INI-Zeilen enthält. Die übrigen Einstellungen "
                                     u"sind gespeichert."_s;

QString shownPath(const QString &value)
{
    // The file's marker for an absent path becomes an empty field rather than being shown as text.
    return value == ConfigFile::NotGiven ? QString() : value;
}

} // namespace

ConfigDialog::ConfigDialog(const ProgramDirectory &programDirectory, Platform &platform,
                           EquipmentSettingsStore &equipment, Hooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Window), m_programDirectory(programDirectory), m_platform(platform), m_equipment(equipment),
      m_hooks(std::move(hooks))
{
    // WA_DeleteOnClose means an accepted close deletes the object; save relies on this when it
    // guards itself with a QPointer. load must come after buildControls, because it fills the
    // controls.
    setObjectName(u"config"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Konfiguration"_s);
    centreOnFirstShow(this);
    buildControls();
    load();
}

ConfigDialog::~ConfigDialog() = default;

void ConfigDialog::buildControls()
{
    // Three columns: a right-aligned caption, the field, and an optional browse button. addRow
    // captures row by reference and moves it down one line per call.
    auto *grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString &caption, QWidget *field, QWidget *button) {
        auto *label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
    };
    auto lineEdit = [this](const QString &name) {
        auto *edit = WindowBuilding::named(new QLineEdit(this), name);
        edit->setMinimumWidth(280);
        return edit;
    };
    const QString executables = u"Ausführbare Datei"_s;
    const QString executablePatterns = u"*.exe;*.com"_s;

    m_boxAddress = lineEdit(u"Text1"_s);
    // Each box's type beside its address; box 2's address is kept by the
    // caller display's settings.
    m_box1Type = boxTypeChoice(u"cboBox1Typ"_s);
    // Box 1's address and type share one grid cell, so the address field takes the stretch and the
    // type choice keeps its own width.
    auto *box1 = new QWidget(this);
    auto *box1Layout = new QHBoxLayout(box1);
    box1Layout->setContentsMargins(0, 0, 0, 0);
    box1Layout->addWidget(m_boxAddress, 1);
    auto *typeLabel = new QLabel(u"Typ:"_s, box1);
    typeLabel->setBuddy(m_box1Type);
    box1Layout->addWidget(typeLabel);
    box1Layout->addWidget(m_box1Type);
    addRow(u"Dreambox IP:"_s, box1, nullptr);
    // Box 2's row holds only the type choice; a stretch keeps it at the left.
    m_box2Type = boxTypeChoice(u"cboBox2Typ"_s);
    auto *box2 = new QWidget(this);
    auto *box2Layout = new QHBoxLayout(box2);
    box2Layout->setContentsMargins(0, 0, 0, 0);
    box2Layout->addWidget(m_box2Type);
    box2Layout->addStretch();
    addRow(u"Typ der 2. Box:"_s, box2, nullptr);
    m_dreamEditPath = lineEdit(u"Text2"_s);
    addRow(u"Pfad zu DreamEdit:"_s, m_dreamEditPath,
           browseButton(u"Image1"_s, m_dreamEditPath,
                        {u"Bitte Pfad zu DreamEdit angeben"_s, u"DreamEdit"_s, u"dreamedit.exe"_s}));
    m_dreamboxEditPath = lineEdit(u"Text7"_s);
    addRow(u"Pfad zu DreamboxEdit:"_s, m_dreamboxEditPath,
           browseButton(u"Image6"_s, m_dreamboxEditPath,
                        {u"Bitte Pfad zu DreamboxEdit angeben"_s, u"DreamboxEdit"_s, u"dreamboxedit.exe"_s}));
    m_dreamUpPath = lineEdit(u"Text3"_s);
    addRow(
        u"Pfad zu DreamUp:"_s, m_dreamUpPath,
        browseButton(u"Image2"_s, m_dreamUpPath, {u"Bitte Pfad zu DreamUP angeben"_s, u"DreamUP"_s, u"dreamup.exe"_s}));
    m_dreamUpLanPath = lineEdit(u"Text4"_s);
    addRow(u"Pfad zu DreamUP LAN:"_s, m_dreamUpLanPath,
           browseButton(u"Image3"_s, m_dreamUpLanPath,
                        {u"Bitte Pfad zu DreamUP LAN angeben"_s, u"DreamUP LAN"_s, u"dreamuplan.exe"_s}));
    m_ftpClientPath = lineEdit(u"Text5"_s);
    addRow(u"Pfad zum FTP Client:"_s, m_ftpClientPath,
           browseButton(u"Image4"_s, m_ftpClientPath,
                        {u"Bitte Pfad zum FTP Client angeben"_s, executables, executablePatterns}));
    m_telnetClientPath = lineEdit(u"Text6"_s);
    addRow(u"Pfad zum Telnet Client:"_s, m_telnetClientPath,
           browseButton(u"Image5"_s, m_telnetClientPath,
                        {u"Bitte Pfad zum Telnet Client angeben"_s, executables, executablePatterns}));

    // Neither button starts checked. load picks "Nein" on a first run; otherwise fillFields checks
    // exactly one of the two. Both end up in the same parent widget, so they exclude each other.
    m_callerDisplayAtStart = WindowBuilding::named(new QRadioButton(u"Ja"_s, this), u"Option1"_s);
    m_noCallerDisplayAtStart = WindowBuilding::named(new QRadioButton(u"Nein"_s, this), u"Option2"_s);
    auto *options = new QWidget(this);
    auto *optionsLayout = new QHBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addWidget(m_callerDisplayAtStart);
    optionsLayout->addWidget(m_noCallerDisplayAtStart);
    optionsLayout->addStretch();
    addRow(u"Anruferanzeige beim Start:"_s, options, nullptr);

    // Takes effect at once, as the desktop's own autostart settings do: the
    // entry is the desktop's, not part of config.ini.
    m_autostart = WindowBuilding::named(new QCheckBox(u"Beim Anmelden starten"_s, this), u"autostart"_s);
    m_autostart->setToolTip(u"Startet Fernpult bei der Anmeldung am Desktop in den Infobereich. Wirkt sofort."_s);
    // Put in the field column with no caption, so it lines up under the fields.
    grid->addWidget(m_autostart, row, 1, Qt::AlignLeft);
    ++row;

    m_callerDisplayButton =
        WindowBuilding::named(new QPushButton(u"Anruferanzeige konfigurieren"_s, this), u"Command3"_s);
    m_saveButton = WindowBuilding::named(new QPushButton(u"Speichern"_s, this), u"Command1"_s);
    m_cancelButton = WindowBuilding::named(new QPushButton(u"Abbrechen"_s, this), u"Command2"_s);

    auto *commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(m_saveButton);
    commands->addWidget(m_cancelButton);
    commands->addStretch();

    auto *layout = new QVBoxLayout(this);
    // The window takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(grid);
    layout->addWidget(m_callerDisplayButton, 0, Qt::AlignHCenter);
    layout->addLayout(commands);

    connect(m_saveButton, &QPushButton::clicked, this, &ConfigDialog::save);
    // Goes through closeEvent, so "Abbrechen" asks the same question as the close box.
    connect(m_cancelButton, &QPushButton::clicked, this, &ConfigDialog::close);
    // clicked rather than toggled: setChecked in load and in onAutostartClicked does not emit
    // clicked, so setting the state from code never writes or removes the entry.
    connect(m_autostart, &QCheckBox::clicked, this, &ConfigDialog::onAutostartClicked);
    connect(m_callerDisplayButton, &QPushButton::clicked, this, [this] {
        // Either hook may be left empty; an empty one is skipped.
        if (m_hooks.showCallerDisplay)
            m_hooks.showCallerDisplay();
    });
}

QWidget *ConfigDialog::browseButton(const QString &name, QLineEdit *field, const FileOpenRequest &request)
{
    auto *button = WindowBuilding::named(new QToolButton(this), name);
    button->setAutoRaise(true);
    button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setCursor(Qt::PointingHandCursor);
    // Every field names a program; the four tools are Windows programs that
    // may run through wine, so the dialog offers executables besides the
    // tool's own file name.
    FileOpenRequest programRequest = request;
    programRequest.executables = true;
    connect(button, &QToolButton::clicked, this, [this, field, programRequest] {
        const QString fileName = m_platform.messageBoxes.openFileName(programRequest);
        if (!fileName.isEmpty())
            field->setText(fileName);
    });
    return button;
}

QComboBox *ConfigDialog::boxTypeChoice(const QString &name)
{
    auto *choice = WindowBuilding::named(new QComboBox(this), name);
    // Each item carries the enum's int as its data. load and typedEquipment go by that data, not
    // by the index, so the order of the items does not matter.
    choice->addItem(u"Enigma1"_s, int(EquipmentSettings::BoxType::Enigma1));
    choice->addItem(u"Enigma2"_s, int(EquipmentSettings::BoxType::Enigma2));
    choice->setToolTip(u"Enigma1: ältere Dreambox-Software (/cgi-bin/…); Enigma2: OpenWebif (/web/…)"_s);
    return choice;
}

EquipmentSettings ConfigDialog::typedEquipment() const
{
    // Starts from the stored settings so that everything except the two box types is kept
    // unchanged. If no item is selected, currentData() is an invalid QVariant and toInt() gives 0.
    EquipmentSettings settings = m_equipment.settings();
    settings.box1 = EquipmentSettings::BoxType(m_box1Type->currentData().toInt());
    settings.box2 = EquipmentSettings::BoxType(m_box2Type->currentData().toInt());
    return settings;
}

AutostartEntry ConfigDialog::autostartEntry() const
{
    // Built anew for each use from XDG_CONFIG_HOME (empty when unset) and the home directory,
    // pointing at this program's own executable.
    return {AutostartEntry::folderFor(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath()),
            QCoreApplication::applicationFilePath()};
}

void ConfigDialog::onAutostartClicked(bool checked)
{
    const AutostartEntry entry = autostartEntry();
    const AutostartEntry::Result result = checked ? entry.enable() : entry.disable();
    if (!result.done) {
        const QString path = QDir::toNativeSeparators(entry.filePath());
        const QString text =
            (checked ? u"Der Eintrag für den Start beim Anmelden konnte nicht in die Datei %1 geschrieben werden."_s
                     : u"Der Eintrag für den Start beim Anmelden (Datei %1) konnte nicht entfernt werden."_s)
                .arg(path) +
            u"\n\nGrund: "_s + result.reason;
        m_platform.messageBoxes.show(MessageRequest::message(MessageRequest::Icon::Critical, u"Fehler"_s, text));
    }
    // After either outcome the tick box is set from the entry's real state, so a failed write or
    // removal does not leave it showing the wished-for state.
    m_autostart->setChecked(entry.state() == AutostartEntry::State::Enabled);
}

void ConfigDialog::load()
{
    // Autostart and the box types are set before the first-run branch, so they are shown in both
    // cases.
    m_autostart->setChecked(autostartEntry().state() == AutostartEntry::State::Enabled);
    m_box1Type->setCurrentIndex(m_box1Type->findData(int(m_equipment.settings().box1)));
    m_box2Type->setCurrentIndex(m_box2Type->findData(int(m_equipment.settings().box2)));
    // No config.ini means a first run. The address and path fields stay empty, "Nein" is
    // preselected, and the caller-display button is hidden.
    if (!m_programDirectory.hasFile(FileNames::Config)) {
        m_callerDisplayButton->hide();
        m_firstRun = true;
        m_noCallerDisplayAtStart->setChecked(true);
        // The dialog is passed as the agreement's configDialog, with no parent. The agreement is a
        // separate top-level window, owned here and destroyed with the dialog.
        m_agreement = std::make_unique<AgreementDialog>(m_platform, this);
        setEnabled(false);
        m_agreement->show();
        return;
    }
    m_firstRun = false;
    // An unreadable file gives no value; the fields are then filled from default ConfigValues.
    const std::optional<ConfigValues> values = ConfigFile::ReadConfigFile(m_programDirectory.file(FileNames::Config));
    fillFields(values.value_or(ConfigValues{}));
}

void ConfigDialog::setVisible(bool visible)
{
    // Until the agreement is accepted it is the only window to be seen: a
    // window manager shows a window at full size whatever state it was given
    // before its first show, and the dialog would cover the agreement's tick
    // box. "Weiter" shows the dialog.
    if (visible && m_agreement && !m_agreement->accepted())
        return;
    // Hiding always passes. Showing passes when there is no agreement (not a first run) or once it
    // has been accepted.
    QWidget::setVisible(visible);
}

void ConfigDialog::fillFields(const ConfigValues &values)
{
    m_boxAddress->setText(values.boxip);
    m_dreamEditPath->setText(shownPath(values.dreamedit_path));
    m_dreamboxEditPath->setText(shownPath(values.dreamboxedit_path));
    m_dreamUpPath->setText(shownPath(values.dreamup_path));
    m_dreamUpLanPath->setText(shownPath(values.dreamuplan_path));
    m_ftpClientPath->setText(shownPath(values.ftp_path));
    m_telnetClientPath->setText(shownPath(values.telnet_path));
    if (values.callerDisplayAtStart())
        m_callerDisplayAtStart->setChecked(true);
    else
        m_noCallerDisplayAtStart->setChecked(true);
}

// Every text is reduced by singleLine, the same as the address checks in save.
ConfigValues ConfigDialog::fieldValues() const
{
    ConfigValues values;
    values.boxip = singleLine(m_boxAddress->text());
    values.dreamedit_path = singleLine(m_dreamEditPath->text());
    values.dreamboxedit_path = singleLine(m_dreamboxEditPath->text());
    values.dreamup_path = singleLine(m_dreamUpPath->text());
    values.dreamuplan_path = singleLine(m_dreamUpLanPath->text());
    values.ftp_path = singleLine(m_ftpClientPath->text());
    values.telnet_path = singleLine(m_telnetClientPath->text());
    // The caller-display setting is stored as "yes" or as the file's not-given marker.
    values.capi_at_start = m_callerDisplayAtStart->isChecked() ? u"yes"_s : ConfigFile::NotGiven.toString();
    return values;
}

void ConfigDialog::save()
{
    MessageBoxes &boxes = m_platform.messageBoxes;
    // An empty address gets its own message before BoxAddress::check reports any other problem.
    if (singleLine(m_boxAddress->text()).isEmpty()) {
        boxes.show(MessageRequest::message(MessageRequest::Icon::Information, u"Fehler"_s, IpRequired));
        return;
    }
    // Every request to the box is joined from this address: whatever else
    // came with it would ride along in each of them.
    if (const BoxAddress::Checked checked = BoxAddress::check(singleLine(m_boxAddress->text())); !checked.address) {
        boxes.show(MessageRequest::message(MessageRequest::Icon::Information, u"Fehler"_s, checked.problem));
        return;
    }
    // Yes is the default answer. Any other answer, including closing the box, returns with nothing
    // written.
    if (boxes.show(MessageRequest::question(
            MessageRequest::Icon::Question, MessageRequest::Answer::Yes, u"Wirklich speichern?"_s,
            u"Möchten Sie die Änderungen wirklich speichern?"_s)) != MessageRequest::Answer::Yes)
        return;
    // The radio state is passed again beside the values, as well as being encoded in
    // capi_at_start.
    if (!ConfigFile::WriteConfigFile(m_programDirectory.file(FileNames::Config), fieldValues(),
                                     m_callerDisplayAtStart->isChecked())) {
        boxes.show(MessageRequest::message(MessageRequest::Icon::Critical, u"Fehler"_s, withWriteReason(WriteFailed)));
        return;
    }
    // config.ini is written: the dialog's work is done even when the box
    // types could not be, and the user hears which part is missing.
    if (m_equipment.save(typedEquipment()))
        boxes.show(MessageRequest::message(MessageRequest::Icon::Information, u"Hinweis"_s,
                                           u"Änderungen wurden gespeichert"_s));
    else
        boxes.show(MessageRequest::message(MessageRequest::Icon::Critical, u"Fehler"_s, EquipmentWriteFailed));
    // The settings file now exists, so firstRun() already reports false when the saved hook runs.
    m_firstRun = false;

    // The saved hook may delete this dialog, for example by closing it, which WA_DeleteOnClose
    // turns into a delete. The QPointer is then null, and no member may be touched.
    const QPointer<ConfigDialog> self(this);
    if (m_hooks.saved)
        m_hooks.saved();
    if (!self)
        return;
    // Lets the closeEvent of this close pass without asking whether changes should be lost.
    m_closeApproved = true;
    close();
}

bool ConfigDialog::mayClose()
{
    if (m_closeApproved)
        return true;
    MessageBoxes &boxes = m_platform.messageBoxes;
    // On a first run the dialog cannot be left until a save has succeeded; the agreement's
    // "Beenden" is the way out.
    if (m_firstRun) {
        boxes.show(MessageRequest::message(MessageRequest::Icon::Information, u"Fehler"_s, IpRequiredAtFirstRun));
        return false;
    }
    // No is the default answer, so only an explicit Yes discards the changes.
    return boxes.show(MessageRequest::question(
               MessageRequest::Icon::Critical, MessageRequest::Answer::No, u"Achtung!"_s,
               u"Alle Änderungen gehen verloren, wirklich schließen ?"_s)) == MessageRequest::Answer::Yes;
}

void ConfigDialog::closeEvent(QCloseEvent *event)
{
    // The close box asks like "Abbrechen", so that typed changes are not lost
    // unasked and a first run cannot slip away without a settings file.
    if (mayClose()) {
        // Later close events then pass without asking again.
        m_closeApproved = true;
        event->accept();
    } else {
        event->ignore();
    }
}
