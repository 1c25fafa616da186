#pragma once

#include <QLocale>

namespace norvane {

// Installs the program's translation for `locale` (the desktop's language)
// and Qt's own for its standard buttons and choosers, where they exist. The
// program's texts are English: a locale that prefers English, or C, gets no
// translation, even when it names another language after English. True when
// the program's own translation was installed.
bool LoadTranslations(const QLocale& locale);

}  // namespace norvane
