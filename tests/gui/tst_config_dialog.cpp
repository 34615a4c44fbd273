// SPDX-License-Identifier: GPL-3.0-or-later
#include "../unit/test_files.h"
#include "core/box/equipment_settings_store.h"
#include "core/program/autostart_entry.h"
#include "test_platform.h"
#include "ui/config/agreement_dialog.h"
#include "ui/config/config_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Icon = MessageRequest::Icon;
using Buttons = MessageRequest::Buttons;
using Answer = MessageRequest::Answer;

namespace {

const QString IpRequired =
    u"Sie müssen zumindest eine gültige IP Adresse im Format xxx.xxx.xxx.xxx (z.B. 192.168.0.1) eingeben!"_s;
const QString IpRequiredAtFirstRun = u"Sie müssen zumindest eine gültige IP Adresse im Format xxx.xxx.xxx.xxx "
                                     u"(z.B. 192.168.0.1) eingeben und speichern!"_s;

// Field names in the order of the lines of config.ini.
const QStringList FieldsInFileOrder = {u"Text1"_s, u"Text2"_s, u"Text7"_s, u"Text3"_s,
                                       u"Text4"_s, u"Text5"_s, u"Text6"_s};

QByteArray fileBytes(const QStringList &quotedValues)
{
    // Each value is wrapped in double quotes and ended by CR LF, as config.ini lines are read and
    // written. For example, {"a", "no"} gives "\"a\"\r\n\"no\"\r\n", and an empty list gives an
    // empty array. Values go through toLatin1, so only Latin-1 text round-trips byte for byte.
    QByteArray bytes;
    for (const QString &value : quotedValues)
        bytes += '"' + value.toLatin1() + "\"\r\n";
    return bytes;
}

void compareRequest(const MessageRequest &actual, Icon icon, Buttons buttons, Answer defaultButton,
                    const QString &title, const QString &text)
{
    // A failing QCOMPARE returns only from this helper, not from the calling test. The caller's
    // later checks still run, but the failure is recorded, so the test is still reported as
    // failed.
    QCOMPARE(actual.icon, icon);
    QCOMPARE(actual.buttons, buttons);
    QCOMPARE(actual.defaultButton, defaultButton);
    QCOMPARE(actual.title, title);
    QCOMPARE(actual.text, text);
}

// Ticks the box of the first run's agreement and goes on to the dialog.
void agree(ConfigDialog *dialog)
{
    // This needs a dialog opened without config.ini; otherwise agreementWindow() is null and the
    // QVERIFY leaves this helper early. The box is ticked before Command1 is pressed, the same
    // order firstRunWaitsBehindAgreement uses by mouse.
    AgreementDialog *window = dialog->agreementWindow();
    QVERIFY(window);
    window->findChild<QCheckBox *>(u"Check1"_s)->click();
    window->findChild<QPushButton *>(u"Command1"_s)->click();
    QVERIFY(dialog->isVisible());
}

} // namespace

class TestConfigDialog : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before, and cleanup after, every test function and every data row, so no
    // row sees files or counters left by another.
    void init();
    void cleanup();

    void firstRunWaitsBehindAgreement();
    void firstRunCannotBeCancelled_data();
    void firstRunCannotBeCancelled();
    void firstRunSaveCreatesFile();

    void loadsExistingFile_data();
    void loadsExistingFile();
    void saveWritesFieldsInFileOrder_data();
    void saveWritesFieldsInFileOrder();
    void emptyAddressIsRefused();
    void badAddressIsRefused_data();
    void badAddressIsRefused();
    void addressFormsAreSaved_data();
    void addressFormsAreSaved();
    void saveAnsweredNoKeepsDialog();
    void unchangedSaveKeepsNoMarkers();
    void failedWriteKeepsDialog_data();
    void failedWriteKeepsDialog();

    void cancel_data();
    void cancel();
    void browse_data();
    void browse();
    void callerDisplayButton();
    void boxTypesAreShownAndSaved();
    void boxTypesThatCannotBeWrittenAreReported();

    void autostartTickWritesUntickRemoves();
    void autostartShowsExistingEntry_data();
    void autostartShowsExistingEntry();
    void autostartFailureKeepsBox_data();
    void autostartFailureKeepsBox();

private:
    // Builds the dialog on the temporary directory with hooks that count saves and caller-display
    // requests, then shows it. Must run after init().
    ConfigDialog *open();
    // Callers wrap this in QVERIFY, so a failed open or a short write stops the test instead of
    // leaving a wrong file.
    [[nodiscard]] bool writeConfig(const QByteArray &bytes);
    // A missing file yields "<missing>" rather than an empty array. Comparisons against expected
    // content then fail visibly, and no test can pass on an absent file.
    QByteArray readConfig() const;
    QString configPath() const { return m_dir->filePath(u"config.ini"_s); }
    QString autostartFolder() const { return m_dir->filePath(u"xdg-config/autostart"_s); }
    // The path lies under XDG_CONFIG_HOME, which init points into the temporary directory.
    QString autostartPath() const { return autostartFolder() + u"/de.fernpult.Fernpult.desktop"_s; }
    template <typename T> T *child(const QString &name) const
    {
        // qFatal ends the whole test run, not just the current test, when the control is absent or
        // the dialog is already gone. A test that expects the dialog to be deleted must check
        // m_dialog before calling child().
        T *widget = m_dialog ? m_dialog->findChild<T *>(name) : nullptr;
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    // QTest::mouseClick presses and releases like a user, so clicked and toggled fire.
    // QAbstractButton covers push, radio, tool buttons and check boxes alike.
    void click(const QString &name) const { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
    void setField(const QString &name, const QString &text) const { child<QLineEdit>(name)->setText(text); }
    // Only DeferredDelete events are delivered. This lets a dialog that called deleteLater
    // actually die, so the QPointer m_dialog turns null. Without this step, a dialog that closed
    // itself would still look alive.
    void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestPlatform> m_test;
    std::unique_ptr<EquipmentSettingsStore> m_equipment;
    // QPointer resets itself to null when the dialog deletes itself, which the tests use to tell
    // "closed and gone" from "still open".
    QPointer<ConfigDialog> m_dialog;
    // These count calls of the saved and showCallerDisplay hooks. m_dialogOpenWhenSaved records
    // whether the dialog was still visible at the moment the saved hook ran.
    int m_savedCount = 0;
    int m_callerDisplayCount = 0;
    bool m_dialogOpenWhenSaved = false;
};

void TestConfigDialog::init()
{
    // Each run gets a new, empty directory, so no config.ini exists until a test writes one.
    m_dir = std::make_unique<QTemporaryDir>();
    m_equipment = std::make_unique<EquipmentSettingsStore>(m_dir->filePath(u"fernpult.ini"_s));
    QVERIFY(m_dir->isValid());
    m_test = std::make_unique<TestPlatform>();
    // Never the desktop's own autostart folder of the machine running the tests.
    qputenv("XDG_CONFIG_HOME", m_dir->filePath(u"xdg-config"_s).toUtf8());
    // The hooks capture this object, which lives across all tests, so the counters must be zeroed
    // for each row.
    m_savedCount = 0;
    m_callerDisplayCount = 0;
    m_dialogOpenWhenSaved = false;
}

void TestConfigDialog::cleanup()
{
    // Deleting a null pointer does nothing, which covers tests where the dialog already deleted
    // itself. The dialog is removed before the TestPlatform it was opened with.
    delete m_dialog.data();
    m_test.reset();
    // autostartFailureKeepsBox can leave the autostart folder without write permission. Owner
    // rights are restored first, or removing the temporary directory could not delete the entries
    // inside it.
    if (QFileInfo::exists(autostartFolder()))
        QFile::setPermissions(autostartFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
    qunsetenv("XDG_CONFIG_HOME");
}

ConfigDialog *TestConfigDialog::open()
{
    Platform platform = m_test->platform();
    ConfigDialog::Hooks hooks;
    // The visibility is recorded inside the hook, so saveWritesFieldsInFileOrder can prove the
    // hook ran while the dialog was still shown, not after it hid.
    hooks.saved = [this] {
        ++m_savedCount;
        m_dialogOpenWhenSaved = m_dialog && m_dialog->isVisible();
    };
    hooks.showCallerDisplay = [this] { ++m_callerDisplayCount; };
    // The equipment store passed here is the same object the tests later query, so box types saved
    // by the dialog can be read back from m_equipment.
    m_dialog = new ConfigDialog(ProgramDirectory(m_dir->path()), platform, *m_equipment, hooks);
    m_dialog->show();
    return m_dialog;
}

bool TestConfigDialog::writeConfig(const QByteArray &bytes)
{
    QFile file(configPath());
    // WriteOnly truncates, so any earlier, longer file is replaced whole. The result is true only
    // if every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray TestConfigDialog::readConfig() const
{
    QFile file(configPath());
    // This reads the file as raw bytes, so quoting and CR LF endings are compared exactly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// With no config.ini, the dialog counts as a first run and opens behind the agreement window.
void TestConfigDialog::firstRunWaitsBehindAgreement()
{
    open();
    AgreementDialog *window = m_dialog->agreementWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->isEnabled());
    // Only the agreement is to be seen, also when the dialog is asked to show.
    QVERIFY(!m_dialog->isVisible());
    // A second show() must not bypass the agreement: the dialog stays hidden and disabled.
    m_dialog->show();
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(!m_dialog->isEnabled());
    QVERIFY(m_dialog->firstRun());
    // isVisible() is false for every child of a hidden dialog. isVisibleTo(m_dialog) instead tells
    // whether Command3 would appear once the dialog shows, and on a first run it would not.
    QVERIFY(!child<QPushButton>(u"Command3"_s)->isVisibleTo(m_dialog));
    // Option2 is preselected, matching the "no" the first save writes as the eighth line.
    QVERIFY(child<QRadioButton>(u"Option2"_s)->isChecked());
    QVERIFY(!child<QRadioButton>(u"Option1"_s)->isChecked());
    for (const QString &name : FieldsInFileOrder)
        QVERIFY2(child<QLineEdit>(name)->text().isEmpty(), qPrintable(name));
    QVERIFY(m_test->messageBoxes.shown.isEmpty());

    // "Weiter" hands over to the dialog.
    QTest::mouseClick(window->findChild<QCheckBox *>(u"Check1"_s), Qt::LeftButton);
    // After the tick, Command1 hides the agreement and enables and shows the dialog, not
    // minimized.
    QTest::mouseClick(window->findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QVERIFY(!m_dialog->isMinimized());
    QVERIFY(m_dialog->isEnabled());
    QVERIFY(m_dialog->isVisible());
}

void TestConfigDialog::firstRunCannotBeCancelled_data()
{
    // Each row picks one of two ways to try leaving the dialog on a first run.
    QTest::addColumn<bool>("viaCloseBox");
    QTest::newRow("Abbrechen") << false;
    QTest::newRow("close box") << true;
}

void TestConfigDialog::firstRunCannotBeCancelled()
{
    QFETCH(bool, viaCloseBox);
    open();
    agree(m_dialog);
    // A valid address is typed but not saved. The refusal still comes, with the first-run wording
    // "eingeben und speichern", because nothing has been saved yet.
    setField(u"Text1"_s, u"192.168.0.1"_s);
    if (viaCloseBox)
        QVERIFY(!m_dialog->close());
    else
        click(u"Command2"_s);
    // Pending deletes are flushed so that a dialog which had called deleteLater would show up as
    // null below.
    processDeletes();

    QVERIFY(m_dialog);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_test->messageBoxes.shown.size(), 1);
    compareRequest(m_test->messageBoxes.shown.first(), Icon::Information, Buttons::Ok, Answer::Ok, u"Fehler"_s,
                   IpRequiredAtFirstRun);
    QCOMPARE(child<QLineEdit>(u"Text1"_s)->text(), u"192.168.0.1"_s);
    // Neither route writes a file or ends the program; endCount stays 0.
    QVERIFY(!QFile::exists(configPath()));
    QCOMPARE(m_test->programExit.endCount, 0);
}

void TestConfigDialog::firstRunSaveCreatesFile()
{
    // Empty path fields are written as "no", and the default Option2 gives "no" on the eighth
    // line, eight lines in all.
    open();
    agree(m_dialog);
    setField(u"Text1"_s, u"192.168.0.1"_s);
    click(u"Command1"_s);
    processDeletes();

    QCOMPARE(readConfig(), QByteArray("\"192.168.0.1\"\r\n"
                                      "\"no\"\r\n"
                                      "\"no\"\r\n"
                                      "\"no\"\r\n"
                                      "\"no\"\r\n"
                                      "\"no\"\r\n"
                                      "\"no\"\r\n"
                                      "\"no\"\r\n"));
    QCOMPARE(m_savedCount, 1);
    // After the save, the dialog has deleted itself once pending deletes are delivered.
    QVERIFY(!m_dialog);
}

void TestConfigDialog::loadsExistingFile_data()
{
    // Each row pairs raw file bytes with the texts expected in the seven fields, in file order,
    // and with the state of Option1.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expectedFields"); // in file order
    QTest::addColumn<bool>("expectedJa");

    QTest::newRow("all given, yes") << fileBytes({u"192.168.0.1"_s, u"C:\\de.exe"_s, u"C:\\dbe.exe"_s, u"C:\\up.exe"_s,
                                                  u"C:\\uplan.exe"_s, u"C:\\ftp.exe"_s, u"C:\\telnet.exe"_s, u"yes"_s})
                                    << QStringList{u"192.168.0.1"_s,   u"C:\\de.exe"_s,    u"C:\\dbe.exe"_s,
                                                   u"C:\\up.exe"_s,    u"C:\\uplan.exe"_s, u"C:\\ftp.exe"_s,
                                                   u"C:\\telnet.exe"_s}
                                    << true;
    // A line that is exactly "no" is shown as an empty field; any other value is shown as written.
    QTest::newRow("no markers shown empty")
        << fileBytes({u"dreambox"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"C:\\putty.exe"_s, u"no"_s})
        << QStringList{u"dreambox"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"C:\\putty.exe"_s} << false;
    // Only lowercase "yes" on the eighth line ticks Option1.
    QTest::newRow("Yes in capitals is off")
        << fileBytes({u"10.0.0.2"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"Yes"_s})
        << QStringList{u"10.0.0.2"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s} << false;
    // Values are not trimmed. "no " with a trailing blank, or "no" inside a longer path, is kept
    // as text, not treated as empty.
    QTest::newRow("blanks kept, no inside a value kept")
        << fileBytes({u" box "_s, u"no "_s, u"C:\\no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"yes"_s})
        << QStringList{u" box "_s, u"no "_s, u"C:\\no"_s, u""_s, u""_s, u""_s, u""_s} << true;
    // Lines beyond the eighth are ignored on reading.
    QTest::newRow("ten lines read like eight")
        << fileBytes({u"1.2.3.4"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"yes"_s, u"x"_s, u"y"_s})
        << QStringList{u"1.2.3.4"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s} << true;
    // A two-line file fills only the first two fields. The missing eighth line counts as not
    // "yes".
    QTest::newRow("short file, missing line 8 is off")
        << fileBytes({u"1.2.3.4"_s, u"a"_s}) << QStringList{u"1.2.3.4"_s, u"a"_s, u""_s, u""_s, u""_s, u""_s, u""_s}
        << false;
}

void TestConfigDialog::loadsExistingFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expectedFields);
    QFETCH(bool, expectedJa);
    QVERIFY(writeConfig(file));
    open();

    // An existing config.ini means no first run and no agreement window, and Command3 is offered.
    QVERIFY(!m_dialog->firstRun());
    QVERIFY(!m_dialog->agreementWindow());
    QVERIFY(m_dialog->isEnabled());
    QVERIFY(!m_dialog->isMinimized());
    QVERIFY(child<QPushButton>(u"Command3"_s)->isVisible());
    QStringList fields;
    for (const QString &name : FieldsInFileOrder)
        fields.append(child<QLineEdit>(name)->text());
    QCOMPARE(fields, expectedFields);
    QCOMPARE(child<QRadioButton>(u"Option1"_s)->isChecked(), expectedJa);
    QCOMPARE(child<QRadioButton>(u"Option2"_s)->isChecked(), !expectedJa);
    // Opening must leave the file byte-identical, so loading never rewrites it.
    QCOMPARE(readConfig(), file);
}

void TestConfigDialog::saveWritesFieldsInFileOrder_data()
{
    // Each row gives the seven field texts in file order, the Ja/Nein choice and the exact bytes
    // expected after saving.
    QTest::addColumn<QStringList>("fields"); // in file order
    QTest::addColumn<bool>("ja");
    QTest::addColumn<QByteArray>("expectedFile");

    QTest::newRow("every field distinct")
        << QStringList{u"192.168.0.1"_s,   u"C:\\de.exe"_s,  u"C:\\dbe.exe"_s,   u"C:\\up.exe"_s,
                       u"C:\\uplan.exe"_s, u"C:\\ftp.exe"_s, u"C:\\telnet.exe"_s}
        << true
        << QByteArray("\"192.168.0.1\"\r\n"
                      "\"C:\\de.exe\"\r\n"
                      "\"C:\\dbe.exe\"\r\n"
                      "\"C:\\up.exe\"\r\n"
                      "\"C:\\uplan.exe\"\r\n"
                      "\"C:\\ftp.exe\"\r\n"
                      "\"C:\\telnet.exe\"\r\n"
                      "\"yes\"\r\n");
    // Empty fields are written as the marker "no"; filled ones are written as given.
    QTest::newRow("only a telnet client")
        << QStringList{u"192.168.0.1"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"C:\\WINDOWS\\telnet.exe"_s} << true
        << QByteArray("\"192.168.0.1\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"C:\\WINDOWS\\telnet.exe\"\r\n"
                      "\"yes\"\r\n");
    QTest::newRow("ipv6 address with port, Nein")
        << QStringList{u"[fd00::1]:8080"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s} << false
        << QByteArray("\"[fd00::1]:8080\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n");
    QTest::newRow("pasted line break does not split a line")
        << QStringList{u"192.168.0.1\r\n"_s, u"C:\\a\nb.exe"_s, u""_s, u""_s, u""_s, u""_s, u""_s} << false
        << QByteArray("\"192.168.0.1\"\r\n"
                      "\"C:\\ab.exe\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n"
                      "\"no\"\r\n");
}

void TestConfigDialog::saveWritesFieldsInFileOrder()
{
    QFETCH(QStringList, fields);
    QFETCH(bool, ja);
    QFETCH(QByteArray, expectedFile);
    // An old, longer file is replaced whole.
    QVERIFY(
        writeConfig(fileBytes({u"alt"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"yes"_s, u"x"_s, u"y"_s})));
    open();
    // FieldsInFileOrder maps each position in the row to its line edit.
    for (qsizetype i = 0; i < fields.size(); ++i)
        setField(FieldsInFileOrder.at(i), fields.at(i));
    click(ja ? u"Option1"_s : u"Option2"_s);

    int savedCountAtHinweis = -1;
    // The message box hook notes the saved count when the "Hinweis" box appears. Expecting 0 means
    // the saved hook runs only after that notice has been shown.
    m_test->messageBoxes.onShow = [&](const MessageRequest &request) {
        if (request.title == u"Hinweis")
            savedCountAtHinweis = m_savedCount;
    };
    click(u"Command1"_s);
    QCOMPARE(savedCountAtHinweis, 0);
    // The first box asks whether to save, with Yes as the default; the second confirms the save.
    QCOMPARE(m_test->messageBoxes.shown.size(), 2);
    compareRequest(m_test->messageBoxes.shown.at(0), Icon::Question, Buttons::YesNo, Answer::Yes,
                   u"Wirklich speichern?"_s, u"Möchten Sie die Änderungen wirklich speichern?"_s);
    compareRequest(m_test->messageBoxes.shown.at(1), Icon::Information, Buttons::Ok, Answer::Ok, u"Hinweis"_s,
                   u"Änderungen wurden gespeichert"_s);
    QCOMPARE(readConfig(), expectedFile);
    QCOMPARE(m_savedCount, 1);
    // The saved hook ran while the dialog was still visible. Only afterwards does the dialog hide
    // and delete itself.
    QVERIFY(m_dialogOpenWhenSaved);
    QVERIFY(!m_dialog || !m_dialog->isVisible());
    processDeletes();
    QVERIFY(!m_dialog);
}

void TestConfigDialog::emptyAddressIsRefused()
{
    // An existing file is written first, so the test can show that a refusal leaves it untouched.
    QVERIFY(writeConfig(fileBytes({u"192.168.0.1"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s})));
    open();
    setField(u"Text1"_s, QString());
    setField(u"Text2"_s, u"C:\\de.exe"_s);
    click(u"Command1"_s);
    processDeletes();

    // An empty address is refused before the question whether to save, so exactly one box appears.
    // The other edits stay in the form.
    QCOMPARE(m_test->messageBoxes.shown.size(), 1);
    compareRequest(m_test->messageBoxes.shown.first(), Icon::Information, Buttons::Ok, Answer::Ok, u"Fehler"_s,
                   IpRequired);
    QVERIFY(m_dialog && m_dialog->isVisible());
    QCOMPARE(child<QLineEdit>(u"Text2"_s)->text(), u"C:\\de.exe"_s);
    QCOMPARE(readConfig(), QByteArray("\"192.168.0.1\"\r\n"
                                      "\"no\"\r\n"
                                      "\"no\"\r\n"
                                      "\"no\"\r\n"
                                      "\"no\"\r\n"
                                      "\"no\"\r\n"
                                      "\"no\"\r\n"
                                      "\"no\"\r\n"));
    QCOMPARE(m_savedCount, 0);
}

void TestConfigDialog::badAddressIsRefused_data()
{
    QTest::addColumn<QString>("address");
    // "named" is a piece of text the error message must contain. asksForIpv4 tells whether the
    // message must also show the xxx.xxx.xxx.xxx format hint.
    QTest::addColumn<QString>("named"); // what the message must name
    QTest::addColumn<bool>("asksForIpv4");

    QTest::newRow("program path after the port")
        << u"127.0.0.1:34457/usr/bin/xclock"_s << u"„/usr/bin/xclock“"_s << false;
    QTest::newRow("single blank") << u" "_s << u"Leerzeichen"_s << false;
    QTest::newRow("scheme") << u"http://dm7025"_s << u"ohne http://"_s << false;
    QTest::newRow("ipv6 without brackets") << u"fd00::1"_s << u"eckige Klammern"_s << false;
    QTest::newRow("bad character in a name") << u"dm7025;reboot"_s << u"„;“"_s << false;
    QTest::newRow("port out of range") << u"dm7025:70000"_s << u"„70000“"_s << false;
    // This is the only row where the message must include the IPv4 format hint.
    QTest::newRow("ipv4 number too large") << u"192.168.0.256"_s << u"„256“"_s << true;
}

void TestConfigDialog::badAddressIsRefused()
{
    QFETCH(QString, address);
    QFETCH(QString, named);
    QFETCH(bool, asksForIpv4);
    const QByteArray before =
        fileBytes({u"192.168.0.1"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s});
    QVERIFY(writeConfig(before));
    open();
    setField(u"Text1"_s, address);
    click(u"Command1"_s);
    processDeletes();

    // Refused before the question whether to save.
    QCOMPARE(m_test->messageBoxes.shown.size(), 1);
    const MessageRequest shown = m_test->messageBoxes.shown.first();
    QCOMPARE(shown.icon, Icon::Information);
    QCOMPARE(shown.title, u"Fehler"_s);
    QVERIFY2(shown.text.contains(named), qPrintable(shown.text));
    // The comparison is exact, so the format hint must also be absent from the message in every
    // row marked false.
    QCOMPARE(shown.text.contains(u"xxx.xxx.xxx.xxx"_s), asksForIpv4);
    QVERIFY(m_dialog && m_dialog->isVisible());
    QCOMPARE(child<QLineEdit>(u"Text1"_s)->text(), address);
    QCOMPARE(readConfig(), before);
    QCOMPARE(m_savedCount, 0);
}

void TestConfigDialog::addressFormsAreSaved_data()
{
    QTest::addColumn<QString>("address");

    // Each form below must pass the address check and be written unchanged as the first line.
    QTest::newRow("host name") << u"dm7025.fritz.box"_s;
    QTest::newRow("ipv4 with port") << u"192.168.178.20:8080"_s;
    QTest::newRow("ipv6 in brackets") << u"[fd00::20]"_s;
    QTest::newRow("user and password") << u"root:dreambox@192.168.0.5"_s;
}

void TestConfigDialog::addressFormsAreSaved()
{
    QFETCH(QString, address);
    open();
    // These saves run on a first run, so the agreement is passed first and the file is created
    // new.
    agree(m_dialog);
    setField(u"Text1"_s, address);
    click(u"Command1"_s);

    QCOMPARE(m_test->messageBoxes.shown.size(), 2);
    QCOMPARE(m_test->messageBoxes.shown.at(1).text, u"Änderungen wurden gespeichert"_s);
    // Only the first line is checked; it holds the address quoted and ended by CR LF.
    QVERIFY(readConfig().startsWith('"' + address.toLatin1() + "\"\r\n"));
    QCOMPARE(m_savedCount, 1);
}

void TestConfigDialog::saveAnsweredNoKeepsDialog()
{
    const QByteArray before =
        fileBytes({u"192.168.0.1"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s});
    QVERIFY(writeConfig(before));
    open();
    setField(u"Text1"_s, u"192.168.0.99"_s);
    // The scripted No answers the save question, so nothing is written and the dialog stays with
    // its edits.
    m_test->messageBoxes.setNextAnswer(Answer::No);
    click(u"Command1"_s);
    processDeletes();

    QCOMPARE(m_test->messageBoxes.shown.size(), 1);
    QCOMPARE(m_test->messageBoxes.shown.first().title, u"Wirklich speichern?"_s);
    QVERIFY(m_dialog && m_dialog->isVisible());
    QCOMPARE(child<QLineEdit>(u"Text1"_s)->text(), u"192.168.0.99"_s);
    QCOMPARE(readConfig(), before);
    QCOMPARE(m_savedCount, 0);
}

// Saving without any edit must reproduce the file byte for byte. "no" markers and "yes" round-trip
// through the empty fields and the radio buttons.
void TestConfigDialog::unchangedSaveKeepsNoMarkers()
{
    const QByteArray file =
        fileBytes({u"192.168.0.1"_s, u"C:\\de.exe"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"C:\\t.exe"_s, u"yes"_s});
    QVERIFY(writeConfig(file));
    open();
    click(u"Command1"_s);
    QCOMPARE(readConfig(), file);
    QCOMPARE(m_savedCount, 1);
}

void TestConfigDialog::failedWriteKeepsDialog_data()
{
    // Two ways to make the write fail: remove the whole program directory, or put a non-empty
    // directory where config.ini was.
    QTest::addColumn<bool>("replaceByDirectory");
    QTest::newRow("program directory gone") << false;
    QTest::newRow("config.ini became a directory") << true;
}

void TestConfigDialog::failedWriteKeepsDialog()
{
    QFETCH(bool, replaceByDirectory);
    QVERIFY(writeConfig(fileBytes({u"192.168.0.1"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s})));
    open();
    setField(u"Text1"_s, u"192.168.0.2"_s);
    if (replaceByDirectory) {
        QVERIFY(QFile::remove(configPath()));
        QVERIFY(QDir().mkdir(configPath()));
        // A file inside keeps the directory that replaces config.ini non-empty.
        QVERIFY(QFile(QDir(configPath()).filePath(u"inhalt"_s)).open(QIODevice::WriteOnly));
    } else {
        // This removes the temporary directory itself. cleanup's existence check on the autostart
        // folder copes with it being gone.
        QVERIFY(QDir(m_dir->path()).removeRecursively());
    }
    click(u"Command1"_s);
    processDeletes();

    // The question is answered Yes, then the failure is reported as a critical box naming
    // config.ini. The saved hook is not called and the dialog stays open.
    QCOMPARE(m_test->messageBoxes.shown.size(), 2);
    QCOMPARE(m_test->messageBoxes.shown.at(0).title, u"Wirklich speichern?"_s);
    const MessageRequest &failure = m_test->messageBoxes.shown.at(1);
    QCOMPARE(failure.icon, Icon::Critical);
    QCOMPARE(failure.buttons, Buttons::Ok);
    QCOMPARE(failure.title, u"Fehler"_s);
    QVERIFY(failure.text.contains(u"config.ini"));
    QCOMPARE(m_savedCount, 0);
    QVERIFY(m_dialog && m_dialog->isVisible());
    QCOMPARE(child<QLineEdit>(u"Text1"_s)->text(), u"192.168.0.2"_s);
    // In the "gone" row the write must not have recreated anything at that path.
    QCOMPARE(QFileInfo(configPath()).isDir(), replaceByDirectory);
}

void TestConfigDialog::cancel_data()
{
    QTest::addColumn<bool>("viaCloseBox");
    // All four combinations of route (Abbrechen or close box) and answer (Ja or Nein).
    QTest::addColumn<bool>("yes");
    QTest::newRow("Abbrechen, Ja") << false << true;
    QTest::newRow("Abbrechen, Nein") << false << false;
    QTest::newRow("close box, Ja") << true << true;
    QTest::newRow("close box, Nein") << true << false;
}

void TestConfigDialog::cancel()
{
    QFETCH(bool, viaCloseBox);
    QFETCH(bool, yes);
    const QByteArray before =
        fileBytes({u"192.168.0.1"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"yes"_s});
    QVERIFY(writeConfig(before));
    open();
    // The address and the radio choice are both changed, so there are edits to lose.
    setField(u"Text1"_s, u"10.0.0.1"_s);
    click(u"Option2"_s);
    m_test->messageBoxes.setNextAnswer(yes ? Answer::Yes : Answer::No);
    if (viaCloseBox)
        m_dialog->close();
    else
        click(u"Command2"_s);
    processDeletes();

    QCOMPARE(m_test->messageBoxes.shown.size(), 1);
    // The warning is critical with Nein as the default. Neither answer writes config.ini or calls
    // the saved hook.
    compareRequest(m_test->messageBoxes.shown.first(), Icon::Critical, Buttons::YesNo, Answer::No, u"Achtung!"_s,
                   u"Alle Änderungen gehen verloren, wirklich schließen ?"_s);
    QCOMPARE(readConfig(), before);
    QCOMPARE(m_savedCount, 0);
    if (yes) {
        QVERIFY(!m_dialog);
    } else {
        QVERIFY(m_dialog && m_dialog->isVisible());
        QCOMPARE(child<QLineEdit>(u"Text1"_s)->text(), u"10.0.0.1"_s);
    }
}

void TestConfigDialog::browse_data()
{
    // Each row links a browse button to the field it fills, and gives the expected file dialog
    // title and filter.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("Image1") << u"Image1"_s << u"Text2"_s << u"Bitte Pfad zu DreamEdit angeben"_s << u"DreamEdit"_s
                            << u"dreamedit.exe"_s;
    // Image6 fills Text7, whose line in the file comes third, right after Text2.
    QTest::newRow("Image6") << u"Image6"_s << u"Text7"_s << u"Bitte Pfad zu DreamboxEdit angeben"_s << u"DreamboxEdit"_s
                            << u"dreamboxedit.exe"_s;
    QTest::newRow("Image2") << u"Image2"_s << u"Text3"_s << u"Bitte Pfad zu DreamUP angeben"_s << u"DreamUP"_s
                            << u"dreamup.exe"_s;
    QTest::newRow("Image3") << u"Image3"_s << u"Text4"_s << u"Bitte Pfad zu DreamUP LAN angeben"_s << u"DreamUP LAN"_s
                            << u"dreamuplan.exe"_s;
    QTest::newRow("Image4") << u"Image4"_s << u"Text5"_s << u"Bitte Pfad zum FTP Client angeben"_s
                            << u"Ausführbare Datei"_s << u"*.exe;*.com"_s;
    QTest::newRow("Image5") << u"Image5"_s << u"Text6"_s << u"Bitte Pfad zum Telnet Client angeben"_s
                            << u"Ausführbare Datei"_s << u"*.exe;*.com"_s;
}

void TestConfigDialog::browse()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, pattern);
    QVERIFY(writeConfig(fileBytes({u"192.168.0.1"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s})));
    open();
    QVERIFY(child<QToolButton>(button)->isVisible());

    // Only one file name is scripted, so the first click gets it and the second gets none, as if
    // cancelled.
    m_test->messageBoxes.setNextFileName(u"/opt/tools/Gewählt.exe"_s);
    click(button);
    click(button); // cancelled: no file name scripted
    // Both clicks open a file request with the same title, filter and executables flag.
    QCOMPARE(m_test->messageBoxes.fileRequests.size(), 2);
    for (const FileOpenRequest &request : std::as_const(m_test->messageBoxes.fileRequests)) {
        QCOMPARE(request.title, title);
        QCOMPARE(request.filterDescription, description);
        QCOMPARE(request.filterPattern, pattern);
        QVERIFY(request.executables);
    }
    for (const QString &name : FieldsInFileOrder)
        QCOMPARE(child<QLineEdit>(name)->text(), name == field      ? u"/opt/tools/Gewählt.exe"_s
                                                 : name == u"Text1" ? u"192.168.0.1"_s
                                                                    : QString());
    // Browsing never shows a message box.
    QVERIFY(m_test->messageBoxes.shown.isEmpty());
}

void TestConfigDialog::callerDisplayButton()
{
    QVERIFY(writeConfig(fileBytes({u"192.168.0.1"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s})));
    open();
    // Command3 only calls the showCallerDisplay hook; the dialog stays open.
    click(u"Command3"_s);
    QCOMPARE(m_callerDisplayCount, 1);
    QVERIFY(m_dialog && m_dialog->isVisible());
}

void TestConfigDialog::boxTypesAreShownAndSaved()
{
    QVERIFY(writeConfig(fileBytes({u"192.168.0.1"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s})));
    // The store is seeded before opening, so the combo boxes must show the saved types.
    QVERIFY(m_equipment->save({.callSource = EquipmentSettings::CallSource::Ncid,
                               .address = u"127.0.0.1"_s,
                               .box1 = EquipmentSettings::BoxType::Enigma1,
                               .box2 = EquipmentSettings::BoxType::Enigma2}));
    open();
    auto *box1 = child<QComboBox>(u"cboBox1Typ"_s);
    auto *box2 = child<QComboBox>(u"cboBox2Typ"_s);
    QCOMPARE(box1->currentText(), u"Enigma1"_s);
    QCOMPARE(box2->currentText(), u"Enigma2"_s);

    box1->setCurrentIndex(box1->findText(u"Enigma2"_s));
    box2->setCurrentIndex(box2->findText(u"Enigma1"_s));
    // Saving writes the swapped types through the same store. The INI holds lowercase values,
    // while the combo boxes show capitalised names.
    click(u"Command1"_s);
    QCOMPARE(m_test->messageBoxes.shown.size(), 2);
    QCOMPARE(m_test->messageBoxes.shown.at(1).title, u"Hinweis"_s);
    QCOMPARE(m_equipment->boxType(1), EquipmentSettings::BoxType::Enigma2);
    QCOMPARE(m_equipment->boxType(2), EquipmentSettings::BoxType::Enigma1);
    const QSettings saved(m_dir->filePath(u"fernpult.ini"_s), QSettings::IniFormat);
    QCOMPARE(saved.value(u"Box1/Typ"_s).toString(), u"enigma2"_s);
    QCOMPARE(saved.value(u"Box2/Typ"_s).toString(), u"enigma1"_s);
    // The call source is the caller display's to change, and stays.
    QCOMPARE(saved.value(u"Anrufquelle/Art"_s).toString(), u"ncid"_s);
    QCOMPARE(saved.value(u"Anrufquelle/Adresse"_s).toString(), u"127.0.0.1"_s);
}

void TestConfigDialog::boxTypesThatCannotBeWrittenAreReported()
{
    QVERIFY(writeConfig(fileBytes({u"192.168.0.1"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s})));
    // A line that is no INI: the file is the user's to mend and is not rewritten.
    QFile equipment(m_dir->filePath(u"fernpult.ini"_s));
    QVERIFY(equipment.open(QIODevice::WriteOnly));
    QVERIFY(equipment.write("[Box1\nTyp=enigma1\n") > 0);
    equipment.close();
    open();
    auto *box1 = child<QComboBox>(u"cboBox1Typ"_s);
    box1->setCurrentIndex(box1->findText(u"Enigma2"_s));
    setField(u"Text1"_s, u"192.168.0.2"_s);
    // The save must report a "Fehler" box naming fernpult.ini, keep Enigma1 in the store and leave
    // the broken file byte-identical.
    click(u"Command1"_s);

    QCOMPARE(m_test->messageBoxes.shown.size(), 2);
    const MessageRequest &failure = m_test->messageBoxes.shown.at(1);
    QCOMPARE(failure.title, u"Fehler"_s);
    QVERIFY(failure.text.contains(u"fernpult.ini"));
    QCOMPARE(m_equipment->boxType(1), EquipmentSettings::BoxType::Enigma1);
    // The QFile closed above is reopened read-only to compare its bytes.
    QVERIFY(equipment.open(QIODevice::ReadOnly));
    QCOMPARE(equipment.readAll(), QByteArray("[Box1\nTyp=enigma1\n"));
    // config.ini is written all the same, and the dialog's work is done.
    QVERIFY(readConfig().startsWith("\"192.168.0.2\""));
    // The saved hook still runs once, because config.ini was written.
    QCOMPARE(m_savedCount, 1);
}

void TestConfigDialog::autostartTickWritesUntickRemoves()
{
    const QByteArray config =
        fileBytes({u"192.168.0.1"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s});
    QVERIFY(writeConfig(config));
    open();
    // The box starts unticked because there is no entry yet.
    auto *autostart = child<QCheckBox>(u"autostart"_s);
    QVERIFY(autostart->isVisible());
    QCOMPARE(autostart->text(), u"Beim Anmelden starten"_s);
    QVERIFY(!autostart->isChecked());

    // A click writes the entry at once. Its bytes must equal AutostartEntry::text for the running
    // executable, with an unquoted Exec line.
    QTest::mouseClick(autostart, Qt::LeftButton);
    QVERIFY(autostart->isChecked());
    QFile entry(autostartPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray written = entry.readAll();
    entry.close();
    QCOMPARE(written, AutostartEntry::text(QCoreApplication::applicationFilePath()));
    QVERIFY(written.contains("\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + '\n'));
    // At once, without the question whether to save, and config.ini stays.
    QVERIFY(m_test->messageBoxes.shown.isEmpty());
    QCOMPARE(readConfig(), config);
    QCOMPARE(m_savedCount, 0);

    // The next opening shows the entry.
    m_test->messageBoxes.setNextAnswer(Answer::Yes);
    m_dialog->close();
    processDeletes();
    QVERIFY(!m_dialog);
    open();
    autostart = child<QCheckBox>(u"autostart"_s);
    // Reopening reads the entry just written and shows the box ticked.
    QVERIFY(autostart->isChecked());

    // Another program's entry beside ours is not touched.
    QFile other(autostartFolder() + u"/anderes.desktop"_s);
    QVERIFY(other.open(QIODevice::WriteOnly));
    QVERIFY(other.write("[Desktop Entry]\nType=Application\nExec=anderes\n") > 0);
    other.close();
    // Unticking removes only our own .desktop file and leaves anderes.desktop in place.
    QTest::mouseClick(autostart, Qt::LeftButton);
    QVERIFY(!autostart->isChecked());
    QVERIFY(!QFileInfo::exists(autostartPath()));
    QVERIFY(QFileInfo::exists(other.fileName()));
    QCOMPARE(m_test->messageBoxes.shown.size(), 1); // the question of the close above
}

void TestConfigDialog::autostartShowsExistingEntry_data()
{
    // Each row gives the bytes of an entry at our path, or none, the expected box state, and
    // whether to open as a first run without config.ini.
    QTest::addColumn<QByteArray>("entry"); // "<program>" stands for the running executable
    QTest::addColumn<bool>("expectedTicked");
    QTest::addColumn<bool>("firstRun");

    // This entry quotes the path in its Exec line, unlike the entry the dialog writes, and the
    // "ours" rows expect it to count as ours.
    const QByteArray ours = "[Desktop Entry]\nType=Application\nName=Fernpult\nExec=\"<program>\"\n";
    QTest::newRow("none") << QByteArray() << false << false;
    QTest::newRow("ours") << ours << true << false;
    QTest::newRow("ours, first run") << ours << true << true;
    // Entries switched off by X-GNOME-Autostart-enabled=false or marked Hidden=true show the box
    // unticked.
    QTest::newRow("switched off") << ours + "X-GNOME-Autostart-enabled=false\n" << false << false;
    QTest::newRow("hidden") << ours + "Hidden=true\n" << false << false;
    QTest::newRow("another program's") << QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/bin/anderes\n")
                                       << false << false;
}

void TestConfigDialog::autostartShowsExistingEntry()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, expectedTicked);
    QFETCH(bool, firstRun);
    if (!firstRun)
        QVERIFY(
            writeConfig(fileBytes({u"192.168.0.1"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s})));
    // The placeholder is swapped for the real executable path, so the entry names this test
    // binary.
    entry.replace("<program>", QCoreApplication::applicationFilePath().toUtf8());
    if (!entry.isEmpty()) {
        QVERIFY(QDir().mkpath(autostartFolder()));
        QFile file(autostartPath());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size());
    }
    open();
    if (firstRun)
        agree(m_dialog);
    QCOMPARE(child<QCheckBox>(u"autostart"_s)->isChecked(), expectedTicked);
    QVERIFY(m_test->messageBoxes.shown.isEmpty());
    // Showing the state never creates, changes or removes the entry file.
    QCOMPARE(QFileInfo::exists(autostartPath()), !entry.isEmpty());
}

void TestConfigDialog::autostartFailureKeepsBox_data()
{
    // obstacle picks how writing or removing the entry fails. "ticked" is the box state before the
    // click, and expectedText is how the message must begin.
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<bool>("ticked"); // the box before the click
    QTest::addColumn<QString>("expectedText");

    const QString notWritten = u"Der Eintrag für den Start beim Anmelden konnte nicht in die Datei "_s;
    QTest::newRow("autostart is a file") << u"file"_s << false << notWritten;
    QTest::newRow("disk full") << u"full"_s << false << notWritten;
    QTest::newRow("another program's entry") << u"foreign"_s << false << notWritten;
    // Only this row starts ticked, so its click tries to remove an entry from a folder without
    // write permission.
    QTest::newRow("folder read-only, untick")
        << u"read-only"_s << true << u"Der Eintrag für den Start beim Anmelden (Datei "_s;
}

void TestConfigDialog::autostartFailureKeepsBox()
{
    QFETCH(QString, obstacle);
    QFETCH(bool, ticked);
    QFETCH(QString, expectedText);
    // root can remove files from a read-only folder, so that row would not fail and is skipped.
    if (obstacle == u"read-only" && geteuid() == 0)
        QSKIP("root removes files from a read-only folder");
    QVERIFY(writeConfig(fileBytes({u"192.168.0.1"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s, u"no"_s})));
    // Only the parent of the autostart folder is created here, so the "file" row can put a regular
    // file where the folder should be.
    QVERIFY(QDir().mkpath(QFileInfo(autostartFolder()).path()));
    QByteArray before;
    if (obstacle == u"file") {
        before = "kein Ordner";
        QFile file(autostartFolder());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
    } else {
        QVERIFY(QDir().mkpath(autostartFolder()));
        if (obstacle == u"foreign")
            before = "[Desktop Entry]\nType=Application\nExec=/usr/bin/anderes\n";
        // The read-only row seeds our own entry, so the box opens ticked and the click tries to
        // remove it.
        if (ticked)
            before = AutostartEntry::text(QCoreApplication::applicationFilePath());
        if (!before.isEmpty()) {
            QFile file(autostartPath());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
        }
        if (obstacle == u"read-only")
            QVERIFY(QFile::setPermissions(autostartFolder(), QFile::ReadOwner | QFile::ExeOwner));
    }
    open();
    auto *autostart = child<QCheckBox>(u"autostart"_s);
    QCOMPARE(autostart->isChecked(), ticked);

    {
        // The braces end the limit's lifetime right after the click, so only that click runs under
        // it.
        std::optional<FileSizeLimit> limit;
        if (obstacle == u"full") {
            limit.emplace(16);
            QVERIFY(limit->isSet());
        }
        QTest::mouseClick(autostart, Qt::LeftButton);
    }

    // A failure leaves the box as it was before the click.
    QCOMPARE(autostart->isChecked(), ticked);
    QCOMPARE(m_test->messageBoxes.shown.size(), 1);
    const MessageRequest &failure = m_test->messageBoxes.shown.first();
    QCOMPARE(failure.icon, Icon::Critical);
    QCOMPARE(failure.buttons, Buttons::Ok);
    QCOMPARE(failure.title, u"Fehler"_s);
    QVERIFY2(failure.text.startsWith(expectedText), qPrintable(failure.text));
    QVERIFY2(failure.text.contains(autostartPath()), qPrintable(failure.text));
    // The system's reason (or why the file is left alone) after the message.
    const qsizetype reasonAt = failure.text.indexOf(u"\n\nGrund: "_s);
    QVERIFY2(reasonAt > 0 && failure.text.size() > reasonAt + 9, qPrintable(failure.text));

    // Nothing half written, nothing removed.
    QFile file(obstacle == u"file" ? autostartFolder() : autostartPath());
    // With nothing seeded, the failed write must leave no entry and no other file, hidden ones
    // included, in the autostart folder.
    if (before.isEmpty()) {
        QVERIFY(!file.exists());
        QCOMPARE(QDir(autostartFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    // The first 15 bytes are the quoted address plus CR LF (1 + 11 + 1 + 2), showing config.ini is
    // still as written.
    QCOMPARE(readConfig().left(15), QByteArray("\"192.168.0.1\"\r\n"));
    QCOMPARE(m_savedCount, 0);
}

// QTEST_MAIN builds the application object and runs every private slot, with each data row in
// turn. The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestConfigDialog)
#include "tst_config_dialog.moc"
