// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/executable_files_proxy.h"
#include "adapters/program_file_dialog.h"
#include "adapters/qt_message_boxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {
const FileOpenRequest TelnetRequest{u"Bitte Pfad zum Telnet Client angeben"_s, u"Ausführbare Datei"_s, u"*.exe;*.com"_s,
                                    true};
// Column of the dialog's tree view that holds the type text; programs read "Programm" there.
constexpr int TypeColumn = 2;
} // namespace

// The dialog the browse buttons show, on a folder with a console program, a
// Windows program without executable bit, a text file and a subfolder.
class TestProgramFileDialog : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and filled once in initTestCase().
    QTemporaryDir m_dir;

    // Every file gets the same shell-script content, so only the name and the permissions tell
    // them apart; a QVERIFY failure returns only from this helper.
    void writeFile(const QString &name, QFile::Permissions permissions)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        QVERIFY(file.setPermissions(permissions));
    }

    // Rows under the view's root, read through the view's model, so only what the current filter
    // lets through; sorted so the order of the file system listing does not matter; empty if the
    // view is not found.
    static QStringList listed(const QFileDialog &dialog)
    {
        const auto *view = dialog.findChild<QTreeView *>(u"treeView"_s);
        QStringList names;
        if (!view)
            return names;
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            names << model->index(row, 0, view->rootIndex()).data().toString();
        names.sort();
        return names;
    }

    // Returns an invalid index when no row has that name.
    static QModelIndex indexOf(const QTreeView &view, const QString &name)
    {
        const QAbstractItemModel *model = view.model();
        for (int row = 0; row < model->rowCount(view.rootIndex()); ++row)
            if (model->index(row, 0, view.rootIndex()).data().toString() == name)
                return model->index(row, 0, view.rootIndex());
        return {};
    }

    static QString typeOf(const QFileDialog &dialog, const QString &name)
    {
        const QModelIndex index = indexOf(*dialog.findChild<QTreeView *>(u"treeView"_s), name);
        return index.siblingAtColumn(TypeColumn).data().toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const auto readWrite = QFile::ReadOwner | QFile::WriteOwner;
        writeFile(u"telnet"_s, readWrite | QFile::ExeOwner);
        writeFile(u"DreamEdit.exe"_s, readWrite);
        writeFile(u"liesmich.txt"_s, readWrite);
        QVERIFY(QDir(m_dir.path()).mkdir(u"werkzeuge"_s));
    }

    // The Programme filter shows folders and programs only: telnet by its executable bit and
    // DreamEdit.exe by its extension, although it lacks the bit. The text file appears only under
    // Alle Dateien. QTRY_COMPARE waits because the directory is read asynchronously.
    void listsProgramsMarked()
    {
        ProgramFileDialog dialog(TelnetRequest);
        QCOMPARE(dialog.windowTitle(), TelnetRequest.title);
        QCOMPARE(dialog.nameFilters(),
                 QStringList({u"Programme (*)"_s, u"Ausführbare Datei (*.exe *.com)"_s, u"Alle Dateien (*)"_s}));
        QCOMPARE(dialog.selectedNameFilter(), u"Programme (*)"_s);
        dialog.setDirectory(m_dir.path());
        dialog.show();

        QTRY_COMPARE(listed(dialog), QStringList({u"DreamEdit.exe"_s, u"telnet"_s, u"werkzeuge"_s}));
        QCOMPARE(typeOf(dialog, u"telnet"_s), u"Programm"_s);
        QCOMPARE(typeOf(dialog, u"DreamEdit.exe"_s), u"Programm"_s);
        QVERIFY(typeOf(dialog, u"werkzeuge"_s) != u"Programm"_s);

        dialog.selectNameFilter(ProgramFileDialog::AllFilesFilter);
        QTRY_COMPARE(listed(dialog), QStringList({u"DreamEdit.exe"_s, u"liesmich.txt"_s, u"telnet"_s, u"werkzeuge"_s}));
        QCOMPARE(typeOf(dialog, u"telnet"_s), u"Programm"_s);
        QVERIFY(typeOf(dialog, u"liesmich.txt"_s) != u"Programm"_s);

        dialog.selectNameFilter(u"Ausführbare Datei (*.exe *.com)"_s);
        QTRY_COMPARE(listed(dialog), QStringList({u"DreamEdit.exe"_s, u"werkzeuge"_s}));

        dialog.selectNameFilter(ProgramFileDialog::ProgramsFilter);
        QTRY_COMPARE(listed(dialog), QStringList({u"DreamEdit.exe"_s, u"telnet"_s, u"werkzeuge"_s}));
    }

    void programsAreMarkedByIcon()
    {
        ProgramFileDialog dialog(TelnetRequest);
        dialog.setDirectory(m_dir.path());
        dialog.show();
        const auto *view = dialog.findChild<QTreeView *>(u"treeView"_s);
        QVERIFY(view);
        QTRY_COMPARE(listed(dialog).size(), 3);
        const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(view->model());
        QVERIFY(proxy);
        int marked = 0;
        for (int row = 0; row < proxy->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = proxy->index(row, 0, view->rootIndex());
            // The icon the proxy shows is compared with the source model's icon for the same row,
            // both rendered at 16 pixels.
            const QImage shown = index.data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
            const QImage plain = proxy->mapToSource(index).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
            QVERIFY(!shown.isNull());
            // The folder keeps the file system's icon, the programs get another.
            QCOMPARE(shown != plain, index.data().toString() != u"werkzeuge"_s);
            // The bool counts as 1 for each row whose icon differs.
            marked += shown != plain;
        }
        QCOMPARE(marked, 2);
    }

    // Without executables the dialog offers only the request's own filter and has no programs
    // proxy.
    void plainRequestKeepsItsOwnFilter()
    {
        FileOpenRequest request = TelnetRequest;
        request.executables = false;
        ProgramFileDialog dialog(request);
        QCOMPARE(dialog.nameFilters(), QStringList{u"Ausführbare Datei (*.exe *.com)"_s});
        QVERIFY(!dialog.programsProxy());
    }

    // openFileName runs the dialog modally, so a timer polls the active modal widget every 20 ms,
    // selects telnet once it is listed and accepts the dialog.
    void returnsTheChosenProgram()
    {
        const QString chosen = m_dir.filePath(u"telnet"_s);
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<ProgramFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (dialog->directory() != QDir(m_dir.path()))
                dialog->setDirectory(m_dir.path());
            // Chosen once the folder is read, as a user would; tried again
            // on the next tick until the dialog closes.
            if (!listed(*dialog).contains(u"telnet"_s))
                return;
            // A click on the program's line in the list the user sees.
            auto *view = dialog->findChild<QTreeView *>(u"treeView"_s);
            const QModelIndex row = indexOf(*view, u"telnet"_s);
            view->selectionModel()->setCurrentIndex(row,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            static_cast<QDialog *>(dialog)->accept(); // the file dialog's own check, as the open button does
        });
        answer.start();
        // Should the choice never take, the dialog closes empty-handed and the
        // comparison below fails instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<ProgramFileDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        guard.start(10000);
        QtMessageBoxes boxes;
        const QString answered = boxes.openFileName(TelnetRequest);
        answer.stop();
        guard.stop();
        QCOMPARE(answered, chosen);

        // Second run: rejecting the dialog makes openFileName return an empty string.
        QTimer cancel;
        cancel.setInterval(20);
        connect(&cancel, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<ProgramFileDialog *>(QApplication::activeModalWidget())) {
                cancel.stop();
                dialog->reject();
            }
        });
        cancel.start();
        QCOMPARE(boxes.openFileName(TelnetRequest), QString());
    }
};

QTEST_MAIN(TestProgramFileDialog)
#include "tst_program_file_dialog.moc"
