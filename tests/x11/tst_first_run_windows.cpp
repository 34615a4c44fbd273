// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/config_file.h"
#include "core/box/equipment_settings_store.h"
#include "core/platform/platform.h"
#include "posted_events.h"
#include "recording_browser_pane.h"
#include "test_platform.h"
#include "top_level_windows.h"
#include "ui/config/agreement_dialog.h"
#include "ui/config/config_dialog.h"
#include "ui/main_window/main_window.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// How the X server sees the top-level window of that title: "IsViewable"
// when it is on the screen, "IsUnMapped" when minimised or hidden, empty
// when there is no such window.
QString mapState(const QString &title)
{
    QProcess xwininfo;
    xwininfo.start(u"xwininfo"_s, {u"-name"_s, title});
    if (!xwininfo.waitForFinished(10000) || xwininfo.exitCode() != 0)
        return {};
    for (const QString &line : QString::fromLocal8Bit(xwininfo.readAllStandardOutput()).split(u'\n')) {
        if (line.trimmed().startsWith(u"Map State:"))
            return line.section(u':', 1).trimmed();
    }
    return {};
}

// How far a window's middle, with the window manager's frame, lies from the
// middle of its screen's free area.
int offCentre(const QWidget *window)
{
    const QPoint offset = window->frameGeometry().center() - window->screen()->availableGeometry().center();
    return offset.manhattanLength();
}

} // namespace

// The windows of a first run as a window manager shows them.
class TestFirstRunWindows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestPlatform> m_doubles;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<EquipmentSettingsStore> m_equipment;
    RecordingBrowserPane m_pane;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("needs an X server: run through with_x_server.sh");
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_doubles = std::make_unique<TestPlatform>();
        m_platform = std::make_unique<Platform>(m_doubles->platform());
        m_equipment = std::make_unique<EquipmentSettingsStore>(m_dir->filePath(u"fernpult.ini"_s));
    }

    void cleanup() { deleteTopLevels({u"config"_s}); }

    void onlyTheAgreementIsSeenUntilAccepted()
    {
        MainWindow window(ProgramDirectory(m_dir->path()), *m_platform, m_pane, *m_equipment);
        window.startUp({});

        auto *agreementWindow = qobject_cast<AgreementDialog *>(findTopLevel(u"agreement"_s));
        QVERIFY(agreementWindow);
        QVERIFY(QTest::qWaitForWindowExposed(agreementWindow));
        QTRY_COMPARE(mapState(u"HINWEIS"_s), u"IsViewable"_s);
        // Whatever else the start showed, the window manager maps before a
        // window shown after it: once that one is on the screen, the dialog
        // would be too.
        QVERIFY(deliverPostedEvents());
        {
            QWidget later;
            later.setWindowTitle(u"Fernpult-Test danach"_s);
            later.resize(100, 50);
            later.show();
            QTRY_COMPARE(mapState(u"Fernpult-Test danach"_s), u"IsViewable"_s);
        }
        QVERIFY2(mapState(u"Konfiguration"_s) != u"IsViewable"_s, "the configuration dialog is on the screen");

        agreementWindow->findChild<QCheckBox *>(u"Check1"_s)->click();
        agreementWindow->findChild<QPushButton *>(u"Command1"_s)->click();
        QWidget *dialog = findTopLevel(u"config"_s);
        QVERIFY(dialog);
        QTRY_COMPARE(mapState(u"Konfiguration"_s), u"IsViewable"_s);
        QTRY_COMPARE(mapState(u"HINWEIS"_s) == u"IsViewable"_s, false);
        QVERIFY(dialog->isEnabled());
        QTRY_VERIFY2(offCentre(dialog) <= 2, qPrintable(u"%1 px off the middle"_s.arg(offCentre(dialog))));
    }

    void configurationOpensCentred()
    {
        ConfigValues values;
        values.boxip = u"192.168.0.10"_s;
        QVERIFY(ConfigFile::WriteConfigFile(m_dir->filePath(u"config.ini"_s), values, false));
        auto *dialog = new ConfigDialog(ProgramDirectory(m_dir->path()), *m_platform, *m_equipment, {});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTRY_COMPARE(mapState(u"Konfiguration"_s), u"IsViewable"_s);
        QTRY_VERIFY2(offCentre(dialog) <= 2, qPrintable(u"%1 px off the middle"_s.arg(offCentre(dialog))));
        const QRect free = dialog->screen()->availableGeometry();
        QVERIFY(free.contains(dialog->frameGeometry()));
    }
};

QTEST_MAIN(TestFirstRunWindows)
#include "tst_first_run_windows.moc"
