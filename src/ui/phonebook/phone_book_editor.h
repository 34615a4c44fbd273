// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/files/program_directory.h"

#include <QWidget>

class MessageBoxes;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The phone book editor. It works on a copy of the phone book in its list and
// rewrites the file only on "Änderungen speichern". Deletes itself when it
// closes, so every opening reads the file anew.
class PhoneBookEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhoneBookEditor)

public:
    PhoneBookEditor(const ProgramDirectory &programDirectory, MessageBoxes &messageBoxes, QWidget *parent = nullptr);

    // A new entry for number: the number in its field, the name's field
    // empty and ready for the keyboard.
    void startEntry(const QString &number);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addClicked();
    void takeOutClicked();
    void saveClicked();
    QString fieldsItem() const;
    QString phoneBookPath() const;

    ProgramDirectory m_programDirectory;
    MessageBoxes &m_messageBoxes;
    // An entry was taken out with "<<" and lives only in the two fields.
    bool m_entrypending = false;
    // Set by a successful save just before it closes, so the closing asks nothing.
    bool m_savedclose = false;
    bool m_phoneBookUnreadable = false;

    QLabel *m_numberLabel = nullptr;
    QLineEdit *m_numberField = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_nameField = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_takeOutButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_addButton = nullptr;
    QListWidget *m_entryList = nullptr;
};
