// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording_browser.h"
#include "test_platform.h"
#include "ui/dialogs/about_dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The PATH value under this key is started as the command line exactly as given, as the first and
// last rows expect.
const QString InfoKey = u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s;
// The MSINFO value under this key names a directory, and MSINFO32.EXE inside it is what gets
// started. The tests only reach this when the first key has no PATH value.
const QString LocationKey = u"SOFTWARE\\Microsoft\\Shared Tools Location"_s;
} // namespace

// Each test builds a fresh fake platform and browser pane in init() and opens the dialog through
// open(). The fakes record starts, message boxes and opened addresses, so the checks read those
// records instead of real effects.
class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void captions();
    void webSiteLink();
    void contactLink();
    void systemInfo_data();
    void systemInfo();
    void closing_data();
    void closing();

private:
    AboutDialog *open();
    // A missing control, or a dialog that is already gone, stops the whole run with qFatal. This
    // way a renamed object name fails loudly instead of dereferencing null.
    template <typename T> T *child(const QString &name) const
    {
        T *widget = m_about ? m_about->findChild<T *>(name) : nullptr;
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QString text(const QString &name) const { return child<QLabel>(name)->text(); }
    // Delivers pending deleteLater requests so a dialog that deletes itself on close is really
    // gone before the next check.
    void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<TestPlatform> m_test;
    std::unique_ptr<RecordingBrowser> m_pane;
    // A QPointer turns null once the dialog deletes itself, which lets the tests check for
    // self-deletion. It also makes the delete in cleanup() harmless on null.
    QPointer<AboutDialog> m_about;
    // Counts calls of the callback handed to the dialog. webSiteLink expects exactly one, the
    // other tests none.
    int m_mainWindowShown = 0;
};

void TestAboutBox::init()
{
    m_test = std::make_unique<TestPlatform>();
    m_pane = std::make_unique<RecordingBrowser>();
    m_mainWindowShown = 0;
}

void TestAboutBox::cleanup()
{
    // The dialog is destroyed first, before the pane and platform it was built from are reset.
    delete m_about.data();
    m_pane.reset();
    m_test.reset();
}

AboutDialog *TestAboutBox::open()
{
    Platform platform = m_test->platform();
    // The callback is the only way the test sees the dialog bring up the main window.
    m_about = new AboutDialog(platform, *m_pane, [this] { ++m_mainWindowShown; });
    m_about->show();
    return m_about;
}

void TestAboutBox::captions()
{
    open();
    QCOMPARE(m_about->windowTitle(), u"Info zu Fernpult"_s);
    QCOMPARE(text(u"lblTitle"_s), u"Fernpult"_s);
    QCOMPARE(text(u"lblVersion"_s), u"Version 1.7.0"_s);
    QCOMPARE(text(u"lblDescription"_s), u"Updates für dieses Programm unter"_s);
    QCOMPARE(text(u"Label1"_s), u"http://www.fernpult.de"_s);
    QCOMPARE(text(u"Label2"_s), u"Kontakt: "_s);
    QCOMPARE(text(u"Label3"_s), u"kontakt@fernpult.de"_s);
    QCOMPARE(text(u"Label4"_s), u"Dreambox ist ein eingetragenes Warenzeichen der Dream Multimedia TV GmbH"_s);
    QCOMPARE(text(u"lblDisclaimer"_s), u"Fernpult von Fernpult-Team, www.fernpult.de"_s);
    QVERIFY(m_about->findChild<QLabel *>(u"picIcon"_s));
    QVERIFY(m_about->findChild<QWidget *>(u"Line1"_s));
    QCOMPARE(child<QLabel>(u"Label1"_s)->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(child<QLabel>(u"Label3"_s)->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(child<QPushButton>(u"cmdOK"_s)->text(), u"OK"_s);
    QVERIFY(child<QPushButton>(u"cmdOK"_s)->isDefault());
    QCOMPARE(child<QPushButton>(u"cmdSysInfo"_s)->text(), u"&Systeminfo..."_s);
    QVERIFY(!m_about->isModal());
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(m_about->minimumSize(), m_about->maximumSize());
}

void TestAboutBox::webSiteLink()
{
    open();
    // The web site click opens the address and hides the dialog without deleting it, since m_about
    // stays non-null. It also calls the callback once.
    QTest::mouseClick(child<QLabel>(u"Label1"_s), Qt::LeftButton);
    QCOMPARE(m_pane->addresses, QStringList{u"http://www.fernpult.de"_s});
    QVERIFY(m_about);
    QVERIFY(!m_about->isVisible());
    QCOMPARE(m_mainWindowShown, 1);
}

void TestAboutBox::contactLink()
{
    open();
    // Unlike the web site link, the mail link leaves the dialog open and does not call the
    // callback.
    QTest::mouseClick(child<QLabel>(u"Label3"_s), Qt::LeftButton);
    QCOMPARE(m_pane->addresses, QStringList{u"mailto:kontakt@fernpult.de"_s});
    QVERIFY(m_about && m_about->isVisible());
    QCOMPARE(m_mainWindowShown, 0);
}

void TestAboutBox::systemInfo_data()
{
    QTest::addColumn<QString>("pathValue");     // null: none
    QTest::addColumn<bool>("locationWithFile"); // second key names a directory holding MSINFO32.EXE
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<bool>("expectStarted");
    QTest::addColumn<bool>("expectMessage");

    QTest::newRow("registered program started") << u"/usr/bin/hardinfo"_s << false << true << true << false;
    QTest::newRow("second way") << QString() << true << true << true << false;
    QTest::newRow("nothing registered") << QString() << false << true << false << true;
    QTest::newRow("start fails") << u"/usr/bin/hardinfo"_s << false << false << true << true;
}

void TestAboutBox::systemInfo()
{
    QFETCH(QString, pathValue);
    QFETCH(bool, locationWithFile);
    QFETCH(bool, startSucceeds);
    QFETCH(bool, expectStarted);
    QFETCH(bool, expectMessage);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A null pathValue leaves the first key unset, so the second key or the message box decides
    // the outcome.
    if (!pathValue.isNull())
        m_test->registry.setText(Registry::Root::LocalMachine, InfoKey, u"PATH"_s, pathValue);
    if (locationWithFile) {
        m_test->registry.setText(Registry::Root::LocalMachine, LocationKey, u"MSINFO"_s, dir.path());
        // Only the file's presence in the named directory matters here, so it is created empty.
        QVERIFY(QFile(dir.filePath(u"MSINFO32.EXE"_s)).open(QIODevice::WriteOnly));
    }
    // Sets what the fake starter reports. The "start fails" row checks that a failed start both
    // records the attempt and shows the message.
    m_test->programStarter.result = startSucceeds;
    open();
    QTest::mouseClick(child<QPushButton>(u"cmdSysInfo"_s), Qt::LeftButton);

    QCOMPARE(m_test->programStarter.started.size(), expectStarted ? 1 : 0);
    if (expectStarted) {
        // Without a PATH value the command is the directory from the second key plus
        // "/MSINFO32.EXE".
        const QString expected = pathValue.isNull() ? dir.path() + u"/MSINFO32.EXE"_s : pathValue;
        QCOMPARE(m_test->programStarter.started.first().commandLine, expected);
        QCOMPARE(m_test->programStarter.started.first().hint, ProgramStarter::ShowHint::NormalWithFocus);
    }
    QCOMPARE(m_test->messageBoxes.shown.size(), expectMessage ? 1 : 0);
    if (expectMessage) {
        const MessageRequest &message = m_test->messageBoxes.shown.first();
        QCOMPARE(message.icon, MessageRequest::Icon::None);
        QCOMPARE(message.buttons, MessageRequest::Buttons::Ok);
        QCOMPARE(message.title, u"Fernpult"_s);
        QCOMPARE(message.text, u"Systeminformationen sind momentan nicht verfügbar"_s);
    }
    // Whether the start succeeded, failed or never happened, the dialog stays open.
    QVERIFY(m_about && m_about->isVisible());
}

void TestAboutBox::closing_data()
{
    QTest::addColumn<int>("key"); // 0: click on OK
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("OK") << 0;
}

void TestAboutBox::closing()
{
    QFETCH(int, key);
    open();
    if (key)
        QTest::keyClick(m_about.data(), Qt::Key(key));
    else
        QTest::mouseClick(child<QPushButton>(u"cmdOK"_s), Qt::LeftButton);
    // Each way of closing first hides the dialog. The later deferred deletes then destroy it,
    // which the null QPointer proves.
    QVERIFY(m_about && !m_about->isVisible());
    processDeletes();
    QVERIFY(!m_about);
    // Closing neither starts a program nor opens an address.
    QVERIFY(m_test->programStarter.started.isEmpty());
    QVERIFY(m_pane->addresses.isEmpty());
}

// Runs every private slot as a test, with init() before and cleanup() after each one, and runs
// each data-driven test once per row.
QTEST_MAIN(TestAboutBox)
#include "tst_about_box.moc"
