#include "export/word/OfficeModule.h"

#include "common/ProgramFolder.h"
#include "common/ProgramModule.h"

#include <QGuiApplication>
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
    // The bridge's threads write to the office's pipe. A write to an office that has ended would
    // raise SIGPIPE, whose default ends the whole program and the user's sheet with it; ignored, the
    // write fails instead, and the bridge reports the office as gone.
    std::signal(SIGPIPE, SIG_IGN);
    QString error;
    auto *engine = ProgramModule::loadAs<OfficeEngine>(ProgramFolder::filePath(moduleFolder, kFileName),
                                                       "an office module", &error);
    if (!engine) {
        qWarning("Office module not available: %s", qPrintable(error));
        return nullptr;
    }
    return std::unique_ptr<WordApplication>(engine->createApplication(options));
}

} // namespace OfficeModule
