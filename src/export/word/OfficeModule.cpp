#include "export/word/OfficeModule.h"

#include "common/ProgramFolder.h"

#include <QGuiApplication>
#include <QHash>
#include <QLibrary>
#include <QtGlobal>

#include <csignal>
#include <unistd.h>

namespace OfficeModule {

namespace {

bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal")
        return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

OfficeOptions defaultOptions()
{
    OfficeOptions options;
    options.pipeName = QStringLiteral("tarnivo_office_%1").arg(getuid());
    options.headless = !hasDisplay();
    return options;
}

std::unique_ptr<WordApplication> create(const QString &moduleFolder, const OfficeOptions &options)
{
    // A module, once loaded, stays loaded: the office bridge keeps threads of its
    // own in there. The handles live as long as the program.
    static auto *loaded = new QHash<QString, TarnivoOfficeCreate>;
    const QString path = ProgramFolder::filePath(moduleFolder, kFileName);
    TarnivoOfficeCreate create = loaded->value(path);
    if (!create) {
        // The bridge's threads write to the office's pipe. A write to an office that has ended
        // would raise SIGPIPE, whose default ends the whole program and the user's sheet with it;
        // ignored, the write fails instead, and the bridge reports the office as gone.
        std::signal(SIGPIPE, SIG_IGN);
        QLibrary library(path);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        create = reinterpret_cast<TarnivoOfficeCreate>(library.resolve(kOfficeCreateSymbol));
        if (!create) {
            qWarning("Office module not available: %s", qPrintable(library.errorString()));
            return nullptr;
        }
        loaded->insert(path, create);
    }
    return std::unique_ptr<WordApplication>(create(&options, kOfficeInterfaceVersion));
}

} // namespace OfficeModule
