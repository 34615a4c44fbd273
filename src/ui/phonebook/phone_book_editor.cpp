// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/phonebook/phone_book_editor.h"

#include "core/callerid/naming/phone_book_file.h"
#include "core/files/file_names.h"
#include "core/platform/message_boxes.h"
#include "ui/common/screen_centre.h"
#include "ui/common/single_line.h"
#include "ui/common/text_room.h"
#include "ui/common/twips.h"
#include "ui/common/window_building.h"
#include "ui/common/window_flags.h"
#include "ui/common/write_failure.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// All questions here use the question icon and the title "Hinweis", and pass
// MessageRequest::Answer::No as the preset answer; every caller acts only on an explicit Yes.
MessageRequest question(const QString &text)
{
    return MessageRequest::question(MessageRequest::Icon::Question, MessageRequest::Answer::No, u"Hinweis"_s, text);
}

} // namespace

PhoneBookEditor::PhoneBookEditor(const ProgramDirectory &programDirectory, MessageBoxes &messageBoxes, QWidget *parent)
    : QWidget(parent, WindowFlags::fixedCloseOnly(Qt::Window)), m_programDirectory(programDirectory),
      m_messageBoxes(messageBoxes)
{
    setObjectName(u"putname"_s);
    centreOnFirstShow(this);
    // Every close goes through closeEvent first, and only a close it accepts deletes the window;
    // an ignored close keeps the window and all its state.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Telefonbuch bearbeiten"_s);
    // The window measures 8985 x 6915 twips with its single border and title bar.
    setFixedSize(Twips::size(8895, 6510));

    m_numberLabel =
        WindowBuilding::placed(new QLabel(u"Telefonnummer:"_s, this), u"Label2"_s, Twips::rect(120, 165, 1335, 255));
    m_numberField = WindowBuilding::placed(new QLineEdit(this), u"Text2"_s, Twips::rect(1500, 120, 2760, 315));
    m_nameLabel = WindowBuilding::placed(new QLabel(u"Name:"_s, this), u"Label3"_s, Twips::rect(120, 600, 1335, 255));
    m_nameField = WindowBuilding::placed(new QLineEdit(this), u"Text3"_s, Twips::rect(1500, 555, 2760, 315));

    m_saveButton =
        WindowBuilding::button(this, u"Command1"_s, u"Änderungen speichern"_s, Twips::rect(120, 1080, 3015, 375));
    m_takeOutButton = WindowBuilding::button(this, u"Command5"_s, u"<<"_s, Twips::rect(3240, 1080, 1020, 375));
    m_cancelButton = WindowBuilding::button(this, u"Command2"_s, u"Abbrechen"_s, Twips::rect(120, 1560, 3015, 375));
    m_addButton = WindowBuilding::button(this, u"Command4"_s, u">>"_s, Twips::rect(3240, 1560, 1020, 375));

    m_entryList = WindowBuilding::placed(new QListWidget(this), u"List1"_s, Twips::rect(4440, 120, 4335, 6270));
    // With sorting off, the rows keep file order plus added entries at the end, and saveClicked
    // writes them back in exactly that row order.
    m_entryList->setSortingEnabled(false);
    m_entryList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Entries are one line each: without measuring every item a book of a
    // million entries opens in a fraction of a second instead of many.
    m_entryList->setUniformItemSizes(true);
    TextRoom::makeRoom(this);
    // No value means the file could not be read: the list then starts empty, and
    // m_phoneBookUnreadable stops every later save, so this empty list can never replace the
    // entries on disk.
    const std::optional<QStringList> entries = PhoneBookFile::LoadPhoneBook(phoneBookPath());
    m_phoneBookUnreadable = !entries;
    m_entryList->addItems(entries.value_or(QStringList()));

    connect(m_addButton, &QPushButton::clicked, this, &PhoneBookEditor::addClicked);
    connect(m_takeOutButton, &QPushButton::clicked, this, &PhoneBookEditor::takeOutClicked);
    connect(m_saveButton, &QPushButton::clicked, this, &PhoneBookEditor::saveClicked);
    // Cancel goes through close(), so closeEvent asks before the changes are dropped.
    connect(m_cancelButton, &QPushButton::clicked, this, &PhoneBookEditor::close);
}

QString PhoneBookEditor::phoneBookPath() const
{
    return m_programDirectory.file(FileNames::PhoneBook);
}

// The list line is the number, one blank, then the name, each passed through singleLine; for
// example "0301234" and "Taxi" give "0301234 Taxi". takeOutClicked splits such a line again at its
// first blank.
QString PhoneBookEditor::fieldsItem() const
{
    return singleLine(m_numberField->text()) + u' ' + singleLine(m_nameField->text());
}

void PhoneBookEditor::addClicked()
{
    // Both fields are tested after singleLine. On success the taken-out entry, if any, is back in
    // the list, so m_entrypending is cleared.
    if (!singleLine(m_nameField->text()).isEmpty() && !singleLine(m_numberField->text()).isEmpty()) {
        m_entryList->addItem(fieldsItem());
        m_entrypending = false;
        m_messageBoxes.show(
            MessageRequest::message(MessageRequest::Icon::Information, u"Hinweis"_s,
                                    u"Der Eintrag "_s + fieldsItem() + u" wurde der Liste hinzugefügt"_s));
    } else {
        m_messageBoxes.show(MessageRequest::message(
            MessageRequest::Icon::Critical, u"Fehler"_s,
            u"Eintrag nicht komplett! Bitte geben Sie sowohl Telefonnummer als auch Namen an."_s));
    }
    // The fields are cleared after a refusal as well as after an add.
    m_numberField->clear();
    m_nameField->clear();
}

void PhoneBookEditor::takeOutClicked()
{
    // A taken-out entry exists only in the fields, and taking out another one would overwrite
    // them. Any answer but Yes leaves the fields and the list as they are.
    if (m_entrypending) {
        const QString text = u"Der Eintrag "_s + fieldsItem() +
                             u" wurde nicht gespeichert. Wenn Sie fortfahren wird der Eintrag gelöscht. Eintrag "
                             u"wirklich löschen?"_s;
        if (m_messageBoxes.show(question(text)) != MessageRequest::Answer::Yes)
            return;
    }

    const QList<QListWidgetItem *> selected = m_entryList->selectedItems();
    // A selected item with empty text counts as no selection.
    if (selected.isEmpty() || selected.first()->text().isEmpty()) {
        m_messageBoxes.show(MessageRequest::message(MessageRequest::Icon::Information, u"Hinweis"_s,
                                                    u"Sie müssen einen Eintrag markieren!"_s));
        return;
    }

    m_entrypending = true;
    QListWidgetItem *item = selected.first();
    const QString text = item->text();
    // An item without a blank (only from a file edited by hand) is all number.
    const qsizetype blank = text.indexOf(u' ');
    m_numberField->setText(blank < 0 ? text : text.first(blank));
    m_nameField->setText(blank < 0 ? QString() : text.sliced(blank + 1));
    // takeItem hands the item over to the caller, so it is deleted here. The flag set above now
    // marks that its only copy is in the fields.
    delete m_entryList->takeItem(m_entryList->row(item));
    // Like the list box this replaces, nothing is selected after the removal.
    m_entryList->clearSelection();
    m_entryList->setCurrentRow(-1);
}

void PhoneBookEditor::saveClicked()
{
    // This test looks at the raw field texts and not at singleLine, and a pending entry alone also
    // triggers the question, even with both fields emptied by hand.
    if (!m_numberField->text().isEmpty() || m_entrypending || !m_nameField->text().isEmpty()) {
        const QString text = u"Der Eintrag "_s + fieldsItem() +
                             u" wurde der Liste noch nicht hinzugefügt. Soll der Eintrag der Liste hinzugefügt und "
                             u"gepseichert werden?"_s;
        if (m_messageBoxes.show(question(text)) == MessageRequest::Answer::Yes)
            m_entryList->addItem(fieldsItem());
        // Taken into the list or dropped: either way the fields are done with,
        // and a save that fails below must not offer them a second time.
        m_numberField->clear();
        m_nameField->clear();
        m_entrypending = false;
    }

    QStringList items;
    items.reserve(m_entryList->count());
    for (int row = 0; row < m_entryList->count(); ++row)
        items.append(m_entryList->item(row)->text());
    // The check comes after the fields were handled: a Yes above has put their entry into the
    // list, and the window stays open with that list.
    if (m_phoneBookUnreadable) {
        // Saving the list shown would replace entries that could not be read.
        m_messageBoxes.show(MessageRequest::message(
            MessageRequest::Icon::Critical, u"Fehler"_s,
            u"Das Telefonbuch "_s + FileNames::PhoneBook +
                u" konnte beim Öffnen nicht gelesen werden. Es wird nicht gespeichert, damit keine Einträge verloren gehen."_s));
        return;
    }
    if (!PhoneBookFile::SavePhoneBook(phoneBookPath(), items)) {
        // The window stays open with its list, so that nothing typed is lost.
        m_messageBoxes.show(
            MessageRequest::message(MessageRequest::Icon::Critical, u"Fehler"_s,
                                    withWriteReason(u"Das Telefonbuch konnte nicht gespeichert werden. Die Datei "_s +
                                                    FileNames::PhoneBook + u" ist unverändert geblieben."_s)));
        return;
    }

    // Tells closeEvent that this close follows a successful save, so it accepts without asking.
    m_savedclose = true;
    hide();
    close();
}

void PhoneBookEditor::startEntry(const QString &number)
{
    // An entry taken out for editing lives only in the fields: it stays.
    if (m_entrypending)
        return;
    // The focus goes to the name field because the number is already filled in.
    m_numberField->setText(number);
    m_nameField->clear();
    m_nameField->setFocus();
}

void PhoneBookEditor::closeEvent(QCloseEvent *event)
{
    // The flag is reset at once, so only this one close goes through unasked.
    if (m_savedclose) {
        m_savedclose = false;
        event->accept();
        return;
    }
    // Asked on every other close, whether from Cancel or from the title bar, even when nothing has
    // changed.
    const MessageRequest::Answer answer =
        m_messageBoxes.show(question(u"Alle Änderungen gehen verloren. Wirklich beenden?"_s));
    if (answer == MessageRequest::Answer::Yes)
        event->accept();
    else
        event->ignore();
}
