// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// Qt's own texts (file dialog, standard buttons, the context menus of text
// fields and of the browser pane) in German, like the rest of the program.
// Debian ships them in qt6-translations-l10n; without that package they stay
// English. Returns how many catalogues were installed.
int installGermanQtTranslations(QCoreApplication &application);
