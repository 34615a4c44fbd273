// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

// Checks that installing the German Qt translations makes Qt's own widgets show German text.
// initTestCase installs them once on the application and requires the call to return 2. The other
// tests depend on that and then read strings that Qt itself supplies: the label of each standard
// dialog button, and entries of a line edit's built-in context menu.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(installGermanQtTranslations(*QCoreApplication::instance()), 2); }

    void standardButtonsSpeakGerman_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        // The button is kept as an int in the data table and cast back to
        // QDialogButtonBox::StandardButton, both to build the box and to look up its button.
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << "Abbrechen";
        QTest::newRow("yes") << int(QDialogButtonBox::Yes) << "&Ja";
        QTest::newRow("no") << int(QDialogButtonBox::No) << "&Nein";
        QTest::newRow("open") << int(QDialogButtonBox::Open) << "Öffnen";
    }
    void standardButtonsSpeakGerman()
    {
        QFETCH(int, button);
        QDialogButtonBox box{QDialogButtonBox::StandardButton(button)};
        QTEST(box.button(QDialogButtonBox::StandardButton(button))->text(), "text");
    }

    void textFieldMenuSpeaksGerman()
    {
        QLineEdit field;
        // The menu from createStandardContextMenu has no owner, so unique_ptr deletes it when the
        // test ends.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts; // without the shortcut after the tab
        for (QAction *action : menu->actions())
            texts << action->text().section(u'\t', 0, 0);
        // On failure, the message lists every entry joined with " | ", so the actual German
        // wording can be seen.
        QVERIFY2(texts.contains("&Rückgängig"), qPrintable(texts.join(" | ")));
        QVERIFY2(texts.contains("Alles auswählen"), qPrintable(texts.join(" | ")));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qt_translations.moc"
