#include "web/engine/WebEngineBrowser.h"

#include "web/WebInput.h"
#include "web/engine/BrowserPage.h"
#include "web/engine/DownloadShelf.h"
#include "web/engine/FindBar.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QProgressBar>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWindow>

namespace {

// Shown in place of a page for a text that is no address at all.
const QString kNotAnAddressTitle = QStringLiteral("无法打开网址");
const QString kNotAnAddressText = QStringLiteral("“%1”不是有效的网址，无法打开。");

QString notAnAddressPage(const QString &address)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h2>%1</h2><p>%2</p></body></html>")
        .arg(kNotAnAddressTitle, kNotAnAddressText.arg(address.toHtmlEscaped()));
}

// How many pages shown before a page that opened in a new window are kept for going back to.
constexpr qsizetype kEarlierPagesKept = 8;
// The height of the line that shows a page loading.
constexpr int kProgressHeight = 3;

} // namespace

WebEngineBrowser::WebEngineBrowser(QWidget *parent) : QWebEngineView(parent)
{
    // The pages go before their profile: children are deleted in the order they were made.
    m_pageOwner = new QObject(this);
    m_profile = new QWebEngineProfile(this);
    showPage(new BrowserPage(m_profile, m_pageOwner));
    m_downloads = new DownloadShelf(this);
    m_findBar = new FindBar(this);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("loadProgress"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->hide();
    connect(this, &QWebEngineView::loadStarted, this, [this] {
        m_progress->setValue(0);
        placeProgress();
        m_progress->show();
        m_progress->raise();
    });
    connect(this, &QWebEngineView::loadProgress, m_progress, &QProgressBar::setValue);
    connect(this, &QWebEngineView::loadFinished, m_progress, &QWidget::hide);

    settleDownloadFolder();
    // Each browser has a profile of its own (off the record, as the default one), so that every download
    // it hears of is one of its own pages', and one that comes in after its window closed goes with the
    // profile. The engine cannot be asked which page a download came from: once that page is gone, the
    // question itself ends the process (Qt 6.4).
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &WebEngineBrowser::download);
}

WebEngineBrowser::~WebEngineBrowser()
{
    delete m_downloads.data();
    delete m_findBar.data();
}

void WebEngineBrowser::settleDownloadFolder()
{
    // The engine picks a folder of its own for a kept page before asking us (the usual download folder,
    // made when it is missing); it is given ours, which exists, so that it makes none.
    m_profile->setDownloadPath(DownloadShelf::folder());
}

BrowserPage *WebEngineBrowser::currentPage() const
{
    return static_cast<BrowserPage *>(page());
}

void WebEngineBrowser::showPage(BrowserPage *shown)
{
    connect(shown, &QWebEnginePage::newWindowRequested, this, &WebEngineBrowser::openHere, Qt::UniqueConnection);
    setPage(shown);
}

void WebEngineBrowser::Navigate(const QString &address)
{
    // Read like an address bar: "www.zol.com.cn" opens http://www.zol.com.cn/, and an address that
    // cannot be reached gets the browser's own error page. A blank text opens the empty page; a text
    // that is no address ("foo bar"), or one of a scheme the box does not open, gets a page that says so.
    if (const std::optional<QUrl> url = WebInput::addressToOpen(address))
        load(*url);
    else
        setHtml(notAnAddressPage(address));
}

bool WebEngineBrowser::GoBack()
{
    // back() on the first page does nothing and says nothing, so ask the history first.
    if (history()->canGoBack()) {
        back();
        return true;
    }
    // The first page of one that opened in a new window: back to the page it came from.
    while (!m_earlierPages.isEmpty()) {
        const QPointer<BrowserPage> earlier = m_earlierPages.takeLast();
        if (!earlier)
            continue;
        BrowserPage *left = currentPage();
        earlier->setLifecycleState(QWebEnginePage::LifecycleState::Active);
        showPage(earlier);
        left->deleteLater();
        return true;
    }
    return false;
}

bool WebEngineBrowser::GoForward()
{
    if (!history()->canGoForward())
        return false;
    forward();
    return true;
}

void WebEngineBrowser::Reload()
{
    // On our page for a page whose process ended, the page that was lost is loaded again.
    const QUrl lost = currentPage()->lostAddress();
    if (lost.isValid() && !lost.isEmpty())
        load(lost);
    else
        reload();
}

void WebEngineBrowser::Stop()
{
    stop();
}

void WebEngineBrowser::ShowFindBar()
{
    if (m_findBar)
        m_findBar->open();
}

void WebEngineBrowser::Escape()
{
    if (m_findBar && m_findBar->isVisible())
        m_findBar->close();
    else
        stop();
}

bool WebEngineBrowser::event(QEvent *event)
{
    // A new drawing surface comes with each new page process.
    if (event->type() == QEvent::ChildAdded)
        QMetaObject::invokeMethod(this, &hideDrawingSurfaces, Qt::QueuedConnection);
    return QWebEngineView::event(event);
}

void WebEngineBrowser::hideDrawingSurfaces()
{
    // The engine draws a page in a window of its own that is never shown, and Qt counts it among the
    // program's top-level windows: a screen reader found an empty window called "Offscreen" beside
    // the program's own. Marked as a popup, which is never listed there, it is left out; it is never
    // shown, so nothing else reads the mark.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->inherits("QQuickWidgetOffscreenWindow") && window->type() != Qt::Popup)
            window->setFlags(window->flags() | Qt::Popup);
    }
}

void WebEngineBrowser::setSize(int width, int height)
{
    resize(width, height);
    placeProgress();
}

QList<QWidget *> WebEngineBrowser::tabStops() const
{
    // The page takes the keyboard through its inner widget.
    QWidget *page = const_cast<WebEngineBrowser *>(this);
    while (QWidget *inner = page->focusProxy())
        page = inner;
    QList<QWidget *> stops{page};
    if (m_findBar && m_findBar->isVisible()) {
        for (QWidget *control : m_findBar->findChildren<QWidget *>())
            stops << control;
    }
    if (m_downloads)
        stops << m_downloads->tabStops();
    stops.removeIf([](const QWidget *widget) {
        return !widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus);
    });
    return stops;
}

void WebEngineBrowser::placeProgress()
{
    m_progress->setGeometry(0, 0, width(), kProgressHeight);
}

void WebEngineBrowser::openHere(QWebEngineNewWindowRequest &request)
{
    // There are no other windows or tabs: the page opens here. The request itself is adopted, in a
    // page of its own, so that it goes as the site sent it (a form's method and body, the referrer) and
    // the engine's own rules for it hold; loading its address afresh would lose all of that. The page it
    // came from is kept, so that going back returns to it. Left unadopted, the new window is dropped.
    auto *opened = new BrowserPage(m_profile, m_pageOwner);
    BrowserPage *opener = currentPage();
    m_earlierPages.append(opener);
    request.openIn(opened);
    showPage(opened);
    // The page kept for going back is out of sight: frozen, it runs no scripts and shows no boxes (a
    // timer of its own would otherwise pop one up over the page the user reads). Back thaws it.
    if (!opener->isVisible())
        opener->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    while (m_earlierPages.size() > kEarlierPagesKept)
        delete m_earlierPages.takeFirst().data();
}

void WebEngineBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    // The browser's own menu, less what speaks of tabs and windows this browser does not have (a link
    // opens here, as a click on it does), and less the page source: shown here, the browser would put
    // it in the page's own place in the history, and going back would skip the page.
    settleDownloadFolder();
    m_downloadFolderMissing = !QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).exists();
    QMenu *menu = createStandardContextMenu();
    for (const QWebEnginePage::WebAction action :
         {QWebEnginePage::OpenLinkInNewTab, QWebEnginePage::OpenLinkInNewWindow,
          QWebEnginePage::OpenLinkInNewBackgroundTab, QWebEnginePage::ViewSource})
        menu->removeAction(pageAction(action));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void WebEngineBrowser::download(QWebEngineDownloadRequest *download)
{
    // To keep a page, the engine first makes the usual download folder when it is missing (it looks for
    // it on its own, before asking us where the page goes). The folder it just made, still empty, goes
    // again: no folder is made that the user did not make.
    if (download->isSavePageDownload() && m_downloadFolderMissing)
        QDir().rmdir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    // Pages kept for going back are frozen, so a download comes from the page in view, or from one
    // that was there when it was asked for.
    if (m_downloads)
        m_downloads->add(download, currentPage());
}

WebBrowserControl *WebEnginePlugin::createBrowser(QWidget *parent)
{
    return new WebEngineBrowser(parent);
}
