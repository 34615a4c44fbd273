// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/windows1252.h"
#include "scripted_message_boxes.h"
#include "system_reason.h"
#include "ui/phonebook/phone_book_editor.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

using namespace Qt::StringLiterals;

using Answer = MessageRequest::Answer;
using Icon = MessageRequest::Icon;

// Test fixture: each test writes rufmon-nrl.txt into a fresh temporary directory, opens a
// PhoneBookEditor on that directory, drives its controls by object name, then checks the list
// items, the message requests recorded in m_boxes and the exact bytes of the file.
class TestPhoneBookEditor : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so no test sees another test's file or
    // recorded messages.
    void init();
    // Runs after every test; m_editor is a QPointer, so it is null if the editor already deleted
    // itself, and deleting null does nothing.
    void cleanup();

    void layout();
    void missingPhoneBookIsCreated();
    void add_data();
    void add();
    void takeOut_data();
    void takeOut();
    void takeOutNeedsASelection_data();
    void takeOutNeedsASelection();
    void secondTakeOutAsks_data();
    void secondTakeOutAsks();
    void changeEntry();
    void saveWithFields_data();
    void saveWithFields();
    void saveWithNothingPending();
    void pastedLineBreaksStayInOneEntry_data();
    void pastedLineBreaksStayInOneEntry();
    void closeAsks_data();
    void closeAsks();
    void failedSaveKeepsWindow();
    void unreadablePhoneBookIsNeverOverwritten();

private:
    // Exactly one question was asked: Yes/No with No preselected, title "Hinweis".
    void verifyOneQuestion(const QString &text);
    QString bookPath() const { return m_dir->filePath(u"rufmon-nrl.txt"_s); }
    // Callers must check the result, usually with QVERIFY, because a failed write would make every
    // later comparison meaningless.
    [[nodiscard]] bool writeBook(const QStringList &lines) const;
    // Returns "<missing>" when the file cannot be opened, so a missing file is told apart from an
    // empty one.
    QByteArray readBook() const;
    static QByteArray fileBytes(const QStringList &lines);
    PhoneBookEditor *open();
    QStringList items() const;
    void select(const QString &text) const;
    void click(const char *button) const;
    // Text2 is the telephone number field and Text3 the name field, as the layout test checks
    // through their labels.
    QLineEdit *number() const { return child<QLineEdit>(u"Text2"_s); }
    QLineEdit *name() const { return child<QLineEdit>(u"Text3"_s); }
    // The editor deletes itself later on close; flushing deferred deletes destroys it now, so a
    // null QPointer means the window was closed and gone.
    bool closed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_editor.isNull();
    }
    // Aborts the whole run with qFatal when the editor is gone or the control is missing, rather
    // than handing a null pointer to the test.
    template <typename T> T *child(const QString &objectName) const
    {
        T *widget = m_editor ? m_editor->findChild<T *>(objectName) : nullptr;
        if (!widget)
            qFatal("no control %s", qPrintable(objectName));
        return widget;
    }

    // Recreated in init(); destroying the old QTemporaryDir removes the previous test's directory
    // and file.
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedMessageBoxes m_boxes;
    // QPointer turns null once the editor is deleted, which closed() and cleanup() rely on.
    QPointer<PhoneBookEditor> m_editor;
};

void TestPhoneBookEditor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_boxes = ScriptedMessageBoxes();
}

void TestPhoneBookEditor::cleanup()
{
    delete m_editor.data();
}

// Every line, the last one included, ends in CR LF and is encoded as Windows-1252; for example
// {"a", ""} gives "a\r\n\r\n".
QByteArray TestPhoneBookEditor::fileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += Windows1252::encode(line) + "\r\n";
    return bytes;
}

bool TestPhoneBookEditor::writeBook(const QStringList &lines) const
{
    const QByteArray bytes = fileBytes(lines);
    QFile file(bookPath());
    // True only if the file opened and every byte was written; the file closes when it goes out of
    // scope.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray TestPhoneBookEditor::readBook() const
{
    QFile file(bookPath());
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

PhoneBookEditor *TestPhoneBookEditor::open()
{
    // The temporary directory serves as the program directory, so the editor reads and writes
    // bookPath(); the message requests it shows land in m_boxes.shown for the tests to inspect.
    m_editor = new PhoneBookEditor(ProgramDirectory(m_dir->path()), m_boxes);
    m_editor->show();
    return m_editor;
}

QStringList TestPhoneBookEditor::items() const
{
    auto *list = child<QListWidget>(u"List1"_s);
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

void TestPhoneBookEditor::select(const QString &text) const
{
    auto *list = child<QListWidget>(u"List1"_s);
    // Exact match, so QString() selects an empty line; the first of several equal items is taken.
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        qFatal("no item %s", qPrintable(text));
    list->setCurrentItem(found.first());
}

void TestPhoneBookEditor::click(const char *button) const
{
    // A real mouse click, so the button's clicked signal fires as it would for a user.
    QTest::mouseClick(child<QPushButton>(QString::fromLatin1(button)), Qt::LeftButton);
}

// Checks a fixed-size, non-modal top-level window without minimize or maximize buttons, the
// captions, and that the list keeps the file's order and empty lines without asking anything.
void TestPhoneBookEditor::layout()
{
    QVERIFY(writeBook({u"089* München"_s, QString(), u"0891234 Anna Maria Schmidt"_s}));
    open();
    QCOMPARE(m_editor->windowTitle(), u"Telefonbuch bearbeiten"_s);
    QCOMPARE(m_editor->minimumSize(), m_editor->maximumSize());
    QCOMPARE(m_editor->windowType(), Qt::Window);
    QVERIFY(!(m_editor->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(m_editor->windowModality(), Qt::NonModal);

    QCOMPARE(child<QLabel>(u"Label2"_s)->text(), u"Telefonnummer:"_s);
    QCOMPARE(child<QLabel>(u"Label3"_s)->text(), u"Name:"_s);
    QCOMPARE(child<QPushButton>(u"Command1"_s)->text(), u"Änderungen speichern"_s);
    QCOMPARE(child<QPushButton>(u"Command5"_s)->text(), u"<<"_s);
    QCOMPARE(child<QPushButton>(u"Command2"_s)->text(), u"Abbrechen"_s);
    QCOMPARE(child<QPushButton>(u"Command4"_s)->text(), u">>"_s);
    QVERIFY(number()->text().isEmpty());
    QVERIFY(name()->text().isEmpty());

    // Fields top left, buttons below them, the list over the right half.
    const QRect list = child<QListWidget>(u"List1"_s)->geometry();
    // The list may start up to 10 pixels left of the window's middle, which allows for margins.
    QVERIFY(list.left() >= m_editor->width() / 2 - 10);
    // The list takes more than nine tenths of the window height.
    QVERIFY(list.height() > m_editor->height() * 9 / 10);
    QVERIFY(number()->geometry().top() < name()->geometry().top());
    QVERIFY(name()->geometry().bottom() < child<QPushButton>(u"Command1"_s)->geometry().top());
    QVERIFY(child<QPushButton>(u"Command1"_s)->geometry().bottom() <
            child<QPushButton>(u"Command2"_s)->geometry().top());
    QVERIFY(child<QPushButton>(u"Command1"_s)->geometry().right() <
            child<QPushButton>(u"Command5"_s)->geometry().left());
    QVERIFY(child<QPushButton>(u"Command2"_s)->geometry().right() <
            child<QPushButton>(u"Command4"_s)->geometry().left());

    QCOMPARE(items(), QStringList({u"089* München"_s, QString(), u"0891234 Anna Maria Schmidt"_s}));
    QVERIFY(!child<QListWidget>(u"List1"_s)->isSortingEnabled());
    QVERIFY(m_boxes.shown.isEmpty());
}

void TestPhoneBookEditor::missingPhoneBookIsCreated()
{
    open();
    QVERIFY(items().isEmpty());
    // Opening without a file creates an empty one: readBook() returns empty bytes, not
    // "<missing>".
    QCOMPARE(readBook(), QByteArray());
}

// Both fields need some text, but it is not trimmed, so blanks alone are accepted.
void TestPhoneBookEditor::add_data()
{
    QTest::addColumn<QString>("typedNumber");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("both") << u"0891234"_s << u"Anna Maria"_s << true;
    QTest::newRow("only a number") << u"0891234"_s << QString() << false;
    QTest::newRow("only a name") << QString() << u"Anna"_s << false;
    QTest::newRow("nothing") << QString() << QString() << false;
    QTest::newRow("blanks count as text") << u" "_s << u"  "_s << true;
    QTest::newRow("blank inside the number") << u"089 1234"_s << u"Bernd"_s << true;
}

// ">>" (Command4) appends "number name" to the list or rejects the entry; either way one Ok box
// appears, the fields are cleared and the file stays untouched until a save.
void TestPhoneBookEditor::add()
{
    QFETCH(QString, typedNumber);
    QFETCH(QString, typedName);
    QFETCH(bool, accepted);

    QVERIFY(writeBook({u"030* Berlin"_s}));
    open();
    QTest::keyClicks(number(), typedNumber);
    QTest::keyClicks(name(), typedName);
    click("Command4");

    QCOMPARE(m_boxes.shown.size(), 1);
    const MessageRequest &shown = m_boxes.shown.first();
    // The text the editor builds from the fields, for example "0891234 Anna Maria".
    const QString item = typedNumber + u' ' + typedName;
    if (accepted) {
        QCOMPARE(items(), QStringList({u"030* Berlin"_s, item}));
        QCOMPARE(shown.icon, Icon::Information);
        QCOMPARE(shown.title, u"Hinweis"_s);
        QCOMPARE(shown.text, u"Der Eintrag "_s + item + u" wurde der Liste hinzugefügt"_s);
    } else {
        QCOMPARE(items(), QStringList({u"030* Berlin"_s}));
        QCOMPARE(shown.icon, Icon::Critical);
        QCOMPARE(shown.title, u"Fehler"_s);
        QCOMPARE(shown.text, u"Eintrag nicht komplett! Bitte geben Sie sowohl Telefonnummer als auch Namen an."_s);
    }
    QCOMPARE(shown.buttons, MessageRequest::Buttons::Ok);
    QVERIFY(number()->text().isEmpty());
    QVERIFY(name()->text().isEmpty());
    QCOMPARE(readBook(), QByteArray("030* Berlin\r\n"));
}

// The item is split at its first blank: the number comes before it and everything after it, blanks
// included, becomes the name. "0891234" without a blank is all number, and " Anna" gives an empty
// number.
void TestPhoneBookEditor::takeOut_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expectedNumber");
    QTest::addColumn<QString>("expectedName");

    QTest::newRow("name with blanks") << u"0891234 Anna Maria  Schmidt "_s << u"0891234"_s << u"Anna Maria  Schmidt "_s;
    QTest::newRow("empty name") << u"0891234 "_s << u"0891234"_s << QString();
    QTest::newRow("no blank") << u"0891234"_s << u"0891234"_s << QString();
    QTest::newRow("leading blank") << u" Anna"_s << QString() << u"Anna"_s;
}

// "<<" (Command5) moves the selected item into the fields, removes it from the list and leaves
// nothing selected, without a message.
void TestPhoneBookEditor::takeOut()
{
    QFETCH(QString, item);
    QFETCH(QString, expectedNumber);
    QFETCH(QString, expectedName);

    QVERIFY(writeBook({u"030* Berlin"_s, item, u"040* Hamburg"_s}));
    open();
    select(item);
    click("Command5");

    QVERIFY(m_boxes.shown.isEmpty());
    QCOMPARE(number()->text(), expectedNumber);
    QCOMPARE(name()->text(), expectedName);
    QCOMPARE(items(), QStringList({u"030* Berlin"_s, u"040* Hamburg"_s}));
    QVERIFY(child<QListWidget>(u"List1"_s)->selectedItems().isEmpty());
}

void TestPhoneBookEditor::takeOutNeedsASelection_data()
{
    QTest::addColumn<bool>("selectEmptyItem");
    QTest::newRow("nothing selected") << false;
    QTest::newRow("empty item selected") << true;
}

// With no selection, or with an empty line selected, "<<" only shows a notice and leaves both the
// list and the typed field alone.
void TestPhoneBookEditor::takeOutNeedsASelection()
{
    QFETCH(bool, selectEmptyItem);

    const QStringList book = {u"030* Berlin"_s, QString(), u"040* Hamburg"_s};
    QVERIFY(writeBook(book));
    open();
    if (selectEmptyItem)
        select(QString());
    QTest::keyClicks(number(), u"089"_s);
    click("Command5");

    QCOMPARE(m_boxes.shown.size(), 1);
    QCOMPARE(m_boxes.shown.first().icon, Icon::Information);
    QCOMPARE(m_boxes.shown.first().title, u"Hinweis"_s);
    QCOMPARE(m_boxes.shown.first().text, u"Sie müssen einen Eintrag markieren!"_s);
    QCOMPARE(items(), book);
    QCOMPARE(number()->text(), u"089"_s);

    // Nothing became pending: saving with empty fields asks nothing.
    number()->clear();
    click("Command1");
    // Still one request: the save asked no question, and the file is rewritten with the same
    // bytes.
    QCOMPARE(m_boxes.shown.size(), 1);
    QVERIFY(closed());
    QCOMPARE(readBook(), QByteArray("030* Berlin\r\n\r\n040* Hamburg\r\n"));
}

void TestPhoneBookEditor::secondTakeOutAsks_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Ja") << Answer::Yes;
    QTest::newRow("Nein") << Answer::No;
}

// A second "<<" while an entry taken out earlier is still pending asks whether to drop it. Yes
// replaces the fields with the new entry and the first one is lost; No keeps the old fields and
// the newly selected item stays in the list.
void TestPhoneBookEditor::secondTakeOutAsks()
{
    QFETCH(Answer, answer);

    QVERIFY(writeBook({u"0891 Anna"_s, u"0892 Bernd"_s, u"0893 Clara"_s}));
    open();
    select(u"0891 Anna"_s);
    click("Command5");
    select(u"0892 Bernd"_s);
    m_boxes.setNextAnswer(answer);
    click("Command5");

    verifyOneQuestion(u"Der Eintrag 0891 Anna wurde nicht gespeichert. Wenn Sie fortfahren wird der Eintrag "
                      u"gelöscht. Eintrag wirklich löschen?"_s);
    // A failed QCOMPARE inside verifyOneQuestion returns only from the helper, so the test must
    // stop here itself.
    if (QTest::currentTestFailed())
        return;
    if (answer == Answer::Yes) {
        QCOMPARE(number()->text(), u"0892"_s);
        QCOMPARE(name()->text(), u"Bernd"_s);
        QCOMPARE(items(), QStringList({u"0893 Clara"_s}));
    } else {
        QCOMPARE(number()->text(), u"0891"_s);
        QCOMPARE(name()->text(), u"Anna"_s);
        QCOMPARE(items(), QStringList({u"0892 Bernd"_s, u"0893 Clara"_s}));
    }
}

// Taking out, editing and adding again puts the changed entry at the end of the list and leaves
// nothing pending; the save writes ü as the single byte \xfc.
void TestPhoneBookEditor::changeEntry()
{
    QVERIFY(writeBook({u"0891 Anna"_s, u"0892 Bernd"_s, u"0893 Clara"_s}));
    open();
    select(u"0891 Anna"_s);
    click("Command5");
    name()->clear();
    QTest::keyClicks(name(), u"Anna M"_s);
    name()->insert(u"üller"_s); // keyClicks() types ASCII only
    click("Command4");
    QCOMPARE(items(), QStringList({u"0892 Bernd"_s, u"0893 Clara"_s, u"0891 Anna Müller"_s}));
    QCOMPARE(m_boxes.shown.last().text, u"Der Eintrag 0891 Anna Müller wurde der Liste hinzugefügt"_s);

    // Nothing pending any more: the save asks nothing and closes.
    click("Command1");
    QCOMPARE(m_boxes.shown.size(), 1);
    QVERIFY(closed());
    QCOMPARE(readBook(), QByteArray("0892 Bernd\r\n0893 Clara\r\n0891 Anna M\xfc"
                                    "ller\r\n"));
}

void TestPhoneBookEditor::saveWithFields_data()
{
    QTest::addColumn<bool>("takeOut");
    QTest::addColumn<QString>("typedNumber");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QByteArray>("saved");

    // "<clear>" in typedNumber means both fields are emptied instead of typed into. With Yes the
    // fields' text is appended, so emptied fields yield a line with a single blank.
    QTest::newRow("taken out, Nein: deleted")
        << true << QString() << QString() << Answer::No << QByteArray("0892 Bernd\r\n");
    QTest::newRow("taken out, Ja: at the end")
        << true << QString() << QString() << Answer::Yes << QByteArray("0892 Bernd\r\n0891 Anna\r\n");
    QTest::newRow("taken out and emptied, Ja: a lone blank")
        << true << u"<clear>"_s << QString() << Answer::Yes << QByteArray("0892 Bernd\r\n \r\n");
    QTest::newRow("only a name typed, Ja: as typed")
        << false << QString() << u"Clara"_s << Answer::Yes << QByteArray("0891 Anna\r\n0892 Bernd\r\n Clara\r\n");
    QTest::newRow("only a number typed, Nein")
        << false << u"0893"_s << QString() << Answer::No << QByteArray("0891 Anna\r\n0892 Bernd\r\n");
}

// Saving with text in the fields asks exactly once; either answer closes the window and writes the
// list, and Yes first adds "number name" at the end.
void TestPhoneBookEditor::saveWithFields()
{
    QFETCH(bool, takeOut);
    QFETCH(QString, typedNumber);
    QFETCH(QString, typedName);
    QFETCH(Answer, answer);
    QFETCH(QByteArray, saved);

    QVERIFY(writeBook({u"0891 Anna"_s, u"0892 Bernd"_s}));
    open();
    if (takeOut) {
        select(u"0891 Anna"_s);
        click("Command5");
    }
    if (typedNumber == u"<clear>"_s) {
        number()->clear();
        name()->clear();
    } else {
        QTest::keyClicks(number(), typedNumber);
        QTest::keyClicks(name(), typedName);
    }
    // The question quotes the fields the same way, for example "0891 Anna" after a take-out, or "
    // Clara" when only a name was typed.
    const QString fields = number()->text() + u' ' + name()->text();
    m_boxes.setNextAnswer(answer);
    click("Command1");

    verifyOneQuestion(u"Der Eintrag "_s + fields +
                      u" wurde der Liste noch nicht hinzugefügt. Soll der Eintrag der Liste hinzugefügt "
                      u"und gepseichert werden?"_s);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(closed());
    QCOMPARE(readBook(), saved);
}

void TestPhoneBookEditor::pastedLineBreaksStayInOneEntry_data()
{
    QTest::addColumn<bool>("addFirst"); // ">>", or the save takes the fields in
    QTest::newRow("added, then saved") << true;
    QTest::newRow("taken in by the save") << false;
}

// A line break pasted into a field would give the phone book a bogus entry.
void TestPhoneBookEditor::pastedLineBreaksStayInOneEntry()
{
    QFETCH(bool, addFirst);
    QVERIFY(writeBook({u"030* Berlin"_s}));
    open();
    // setText bypasses the keyboard, so the CR and LF really reach the fields; the expected file
    // shows them dropped: "089\r\n1" becomes "0891" and "Buero\n0" becomes "Buero0".
    number()->setText(u"089\r\n1"_s);
    name()->setText(u"Buero\n0"_s);
    if (addFirst)
        click("Command4");
    else
        m_boxes.setNextAnswer(MessageRequest::Answer::Yes);
    click("Command1");
    QVERIFY(closed());
    QCOMPARE(readBook(), QByteArray("030* Berlin\r\n0891 Buero0\r\n"));
}

void TestPhoneBookEditor::saveWithNothingPending()
{
    // CR endings and an empty line: the save writes every item back with CR LF.
    QFile file(bookPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Bare CR separators: "\r\r" yields an empty line between the two entries, and the last line
    // has no ending.
    const QByteArray bytes = "0891 Anna\r\r0892 Bernd";
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    open();
    QCOMPARE(items(), QStringList({u"0891 Anna"_s, QString(), u"0892 Bernd"_s}));
    click("Command1");
    QVERIFY(m_boxes.shown.isEmpty());
    // The window is already hidden, while its deletion still waits in the event queue.
    QVERIFY(m_editor && !m_editor->isVisible());
    QVERIFY(closed());
    QCOMPARE(readBook(), QByteArray("0891 Anna\r\n\r\n0892 Bernd\r\n"));
}

void TestPhoneBookEditor::closeAsks_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Abbrechen, Nein") << true << Answer::No;
    QTest::newRow("Abbrechen, Ja") << true << Answer::Yes;
    QTest::newRow("close box, Nein") << false << Answer::No;
    QTest::newRow("close box, Ja") << false << Answer::Yes;
}

// The Abbrechen button (Command2) and the window's close box ask the same question while an entry
// is pending, and neither writes the file. No keeps the window, list and fields, and the entry
// stays pending; Yes closes without saving.
void TestPhoneBookEditor::closeAsks()
{
    QFETCH(bool, byButton);
    QFETCH(Answer, answer);

    const QStringList book = {u"0891 Anna"_s, u"0892 Bernd"_s};
    QVERIFY(writeBook(book));
    open();
    select(u"0891 Anna"_s);
    click("Command5");
    QTest::keyClicks(number(), u"5"_s);
    m_boxes.setNextAnswer(answer);
    if (byButton)
        click("Command2");
    else
        m_editor->close();

    verifyOneQuestion(u"Alle Änderungen gehen verloren. Wirklich beenden?"_s);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readBook(), QByteArray("0891 Anna\r\n0892 Bernd\r\n"));

    if (answer == Answer::No) {
        QVERIFY(!closed());
        QVERIFY(m_editor->isVisible());
        QCOMPARE(items(), QStringList({u"0892 Bernd"_s}));
        // The typed "5" is appended to the taken-out "0891".
        QCOMPARE(number()->text(), u"08915"_s);
        QCOMPARE(name()->text(), u"Anna"_s);
        // Still pending: a second "<<" asks first.
        select(u"0892 Bernd"_s);
        click("Command5");
        QCOMPARE(m_boxes.shown.size(), 2);
        QVERIFY(m_boxes.shown.last().text.startsWith(u"Der Eintrag 08915 Anna wurde nicht gespeichert."_s));
        return;
    }
    QVERIFY(closed());
    // Reopening shows the file unchanged and empty fields, so nothing from the discarded session
    // survives.
    open();
    QCOMPARE(items(), book);
    QVERIFY(number()->text().isEmpty());
}

// Moving the directory away makes the save fail with ENOENT. The first request is the question,
// answered Yes, and the second is the error. The window stays, the fields' entry has been added to
// the list and the fields are empty.
void TestPhoneBookEditor::failedSaveKeepsWindow()
{
    QVERIFY(writeBook({u"0891 Anna"_s}));
    open();
    QTest::keyClicks(number(), u"0892"_s);
    QTest::keyClicks(name(), u"Bernd"_s);
    // The program directory goes away under the open editor.
    const QString away = m_dir->path() + u"-weg"_s;
    QVERIFY(QDir().rename(m_dir->path(), away));
    m_boxes.setNextAnswer(Answer::Yes);
    click("Command1");

    QCOMPARE(m_boxes.shown.size(), 2);
    const MessageRequest &error = m_boxes.shown.last();
    QCOMPARE(error.icon, Icon::Critical);
    QCOMPARE(error.buttons, MessageRequest::Buttons::Ok);
    QCOMPARE(error.title, u"Fehler"_s);
    // The system's reason follows, in the language of the locale.
    QCOMPARE(error.text.section(u"\n\nGrund: "_s, 0, 0),
             u"Das Telefonbuch konnte nicht gespeichert werden. Die Datei rufmon-nrl.txt ist unverändert geblieben."_s);
    // section(separator, 1) returns everything after the first separator, which is the system's
    // text for ENOENT.
    QCOMPARE(error.text.section(u"\n\nGrund: "_s, 1), systemReason(ENOENT));
    QVERIFY(!closed());
    QVERIFY(m_editor->isVisible());
    QCOMPARE(items(), QStringList({u"0891 Anna"_s, u"0892 Bernd"_s}));
    QVERIFY(number()->text().isEmpty());

    // Once the directory is back, saving again writes the list and asks nothing more.
    QVERIFY(QDir().rename(away, m_dir->path()));
    click("Command1");
    // Still two requests: with empty fields the second save asks nothing.
    QCOMPARE(m_boxes.shown.size(), 2);
    QVERIFY(closed());
    QCOMPARE(readBook(), QByteArray("0891 Anna\r\n0892 Bernd\r\n"));
}

// A directory where the phone book should be cannot be read as a file. The editor opens with an
// empty list, the save reports an error mentioning "nicht gelesen" and keeps the window, and the
// directory is left in place.
void TestPhoneBookEditor::unreadablePhoneBookIsNeverOverwritten()
{
    QVERIFY(QDir().mkpath(bookPath()));
    open();
    QVERIFY(items().isEmpty());
    QTest::keyClicks(number(), u"0892"_s);
    QTest::keyClicks(name(), u"Bernd"_s);
    click("Command4");
    click("Command1");
    QCOMPARE(m_boxes.shown.last().title, u"Fehler"_s);
    QVERIFY(m_boxes.shown.last().text.contains(u"nicht gelesen"_s));
    QVERIFY(!closed());
    QVERIFY(QFileInfo(bookPath()).isDir());
}

void TestPhoneBookEditor::verifyOneQuestion(const QString &text)
{
    QCOMPARE(m_boxes.shown.size(), 1);
    const MessageRequest &asked = m_boxes.shown.first();
    QCOMPARE(asked.icon, Icon::Question);
    QCOMPARE(asked.buttons, MessageRequest::Buttons::YesNo);
    QCOMPARE(asked.defaultButton, Answer::No);
    QCOMPARE(asked.title, u"Hinweis"_s);
    QCOMPARE(asked.text, text);
}

// Generates main(), which creates the application object and runs each private slot as a test.
QTEST_MAIN(TestPhoneBookEditor)
#include "tst_phone_book_editor.moc"
