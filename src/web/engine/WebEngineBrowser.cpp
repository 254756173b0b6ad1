#include "web/engine/WebEngineBrowser.h"

#include "web/WebInput.h"
#include "web/engine/DownloadShelf.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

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

} // namespace

WebEngineBrowser::WebEngineBrowser(QWidget *parent) : QWebEngineView(parent)
{
    m_downloads = new DownloadShelf(this);
    // A page may open another only when the user asks for it (a click): with one window for every
    // page, a window opened by a script on its own would take the page the user is reading.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    connect(page(), &QWebEnginePage::newWindowRequested, this, &WebEngineBrowser::openHere);
    // Every browser of the process shares the profile; each takes the downloads of its own page.
    connect(page()->profile(), &QWebEngineProfile::downloadRequested, this, &WebEngineBrowser::download);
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
    if (!history()->canGoBack())
        return false;
    back();
    return true;
}

void WebEngineBrowser::Stop()
{
    stop();
}

void WebEngineBrowser::setSize(int width, int height)
{
    resize(width, height);
}

void WebEngineBrowser::openHere(QWebEngineNewWindowRequest &request)
{
    // There are no other windows or tabs: the page opens here, as the next page of the history, like a
    // link followed in the page. Left unadopted, the browser drops the new window it had begun.
    if (request.requestedUrl().isValid() && !request.requestedUrl().isEmpty())
        load(request.requestedUrl());
}

void WebEngineBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    // The browser's own menu, less what speaks of tabs and windows this browser does not have (a link
    // opens here, as a click on it does), and less the page source: shown here, the browser would put
    // it in the page's own place in the history, and going back would skip the page.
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
    if (download->page() == page())
        m_downloads->add(download);
}

WebBrowserControl *WebEnginePlugin::createBrowser(QWidget *parent)
{
    return new WebEngineBrowser(parent);
}
