#include "web/BrowserModule.h"

#include "common/ProgramFolder.h"
#include "common/ProgramModule.h"
#include "gui/QtTranslations.h"
#include "platform/Platform.h"
#include "web/WebTesting.h"
#include "web/WebWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QOpenGLContext>

#include <unistd.h>

namespace WebLookup {

namespace {

QString &moduleFolderOverride()
{
    static QString folder;
    return folder;
}

// Stands in for the browser when the module is missing or broken: it says so and ignores every request.
class UnavailableBrowser : public QLabel, public WebBrowserControl
{
public:
    UnavailableBrowser(const QString &reason, QWidget *parent) : QLabel(parent)
    {
        setText(QStringLiteral("无法载入网页浏览组件，不能显示网页。\n%1").arg(reason));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setFrameShape(QFrame::StyledPanel);
    }

    QWidget *widget() override { return this; }
    void Navigate(const QString &) override {}
    bool GoBack() override { return false; }
    bool GoForward() override { return false; }
    void Reload() override {}
    void Stop() override {}
    void ShowFindBar() override {}
    void Escape() override {}
    void setSize(int width, int height) override { resize(width, height); }
    QList<QWidget *> tabStops() const override { return {}; }
};

QOpenGLContext *shareContext = nullptr;

void dropShareContext()
{
    if (QOpenGLContext::globalShareContext() == shareContext)
        Platform::setGlobalShareContext(nullptr);
    delete shareContext;
    shareContext = nullptr;
}

// Qt WebEngine draws through OpenGL contexts shared with the application's. Usually that is asked
// for with Qt::AA_ShareOpenGLContexts before the QApplication exists, which makes every start create
// a context (some 80 ms on a software renderer) for a window that is seldom opened. The shared
// context only has to exist before the first browser creates its own, so it is made here, once,
// just before the module loads; without it the browser crashes on X11.
void shareOpenGLContexts()
{
    if (QOpenGLContext::globalShareContext())
        return;
    shareContext = new QOpenGLContext;
    shareContext->setFormat(QSurfaceFormat::defaultFormat());
    // Where there is no OpenGL (offscreen) creation fails and the browser draws without the GPU.
    shareContext->create();
    Platform::setGlobalShareContext(shareContext);
    qAddPostRoutine(dropShareContext);
    // Qt::AA_ShareOpenGLContexts itself stays unset: set now, with the application running, it only
    // earns a warning, and nothing here reads it once the shared context exists.
}

WebBrowserEngine *loadEngine(QString *error)
{
    // Once loaded, the module stays: a browser engine cannot be unloaded from a running process.
    static WebBrowserEngine *engine = nullptr;
    if (engine)
        return engine;
    // Already done by main() at the start; done again for a process that did not.
    settleChromiumFlags();
    shareOpenGLContexts();
    const QString folder = moduleFolderOverride().isEmpty() ? ProgramFolder::current() : moduleFolderOverride();
    engine = ProgramModule::loadAs<WebBrowserEngine>(ProgramFolder::filePath(folder, kBrowserModuleName),
                                                     "a browser module", error);
    // The browser's own menu and pages in the user's language.
    if (engine)
        QtTranslations::install(QStringLiteral("qtwebengine"));
    return engine;
}

} // namespace

QByteArray chromiumFlags(const QByteArray &existing, bool runningAsRoot)
{
    const QByteArray noSandbox = QByteArrayLiteral("--no-sandbox");
    if (!runningAsRoot || existing.split(' ').contains(noSandbox))
        return existing;
    return existing.trimmed().isEmpty() ? noSandbox : existing + ' ' + noSandbox;
}

void settleChromiumFlags()
{
    const QByteArray flags = chromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), geteuid() == 0);
    if (!flags.isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

WebBrowserControl *createBrowser(QWidget *parent)
{
    QString error;
    if (WebBrowserEngine *engine = loadEngine(&error))
        return engine->createBrowser(parent);
    qWarning("Web window: %s", qPrintable(error));
    return new UnavailableBrowser(error, parent);
}

namespace Testing {

void setModuleFolder(const QString &folder)
{
    moduleFolderOverride() = folder;
}

} // namespace Testing

} // namespace WebLookup
