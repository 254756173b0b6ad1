#pragma once

#include <QString>

// Qt's own texts (message box buttons, the file dialog, the browser's menu)
// in the user's language, from the translations Qt ships for its modules.
namespace QtTranslations {

// Installs the translation of one Qt module ("qtbase", "qtwebengine") for the
// user's locale, once. Returns false when there is none: Qt's texts then stay
// in English, and nothing is said about it.
bool install(const QString &module);

} // namespace QtTranslations
