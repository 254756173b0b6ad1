#include "gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSet>
#include <QTranslator>

namespace QtTranslations {

bool install(const QString &module)
{
    static QSet<QString> installed;
    if (installed.contains(module))
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    // The locale's UI languages in turn (zh_CN, then zh, ...), as Qt names its files.
    if (!translator->load(QLocale(), module, QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed.insert(module);
    return true;
}

} // namespace QtTranslations
