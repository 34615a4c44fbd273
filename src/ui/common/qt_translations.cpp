// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

int installGermanQtTranslations(QCoreApplication &application)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    int installed = 0;
    // qt_de covers Qt's base modules; the web engine's menus have a catalogue of their own.
    for (const QString &catalogue : {u"qt_de"_s, u"qtwebengine_de"_s}) {
        auto *translator = new QTranslator(&application);
        if (translator->load(catalogue, folder) && QCoreApplication::installTranslator(translator))
            ++installed;
        else
            delete translator;
    }
    return installed;
}
