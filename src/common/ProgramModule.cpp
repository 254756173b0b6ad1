#include "common/ProgramModule.h"

#include <QPluginLoader>

namespace ProgramModule {

QObject *load(const QString &path, QString *error)
{
    QPluginLoader loader(path);
    loader.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    QObject *instance = loader.instance();
    if (!instance)
        *error = loader.errorString();
    return instance;
}

} // namespace ProgramModule
