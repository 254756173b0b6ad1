#pragma once

#include "web/WebBrowser.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWebEngineView>

class BrowserPage;
class DownloadShelf;
class FindBar;
class QProgressBar;
class QWebEngineDownloadRequest;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;

// The browser area on Qt WebEngine. There is one view and no tabs: a page asked for in a new window
// opens here, as the next page of the history, and downloads are saved from here. A thin line along
// the top shows how far a page has loaded.
class WebEngineBrowser : public QWebEngineView, public WebBrowserControl
{
    Q_OBJECT
public:
    explicit WebEngineBrowser(QWidget *parent);
    // The download shelf goes first, while the pages its downloads came from are still there; it and
    // the find bar belong to the window, and go with the browser they serve.
    ~WebEngineBrowser() override;

    QWidget *widget() override { return this; }
    void Navigate(const QString &address) override;
    bool GoBack() override;
    bool GoForward() override;
    void Reload() override;
    void Stop() override;
    void ShowFindBar() override;
    void Escape() override;
    void setSize(int width, int height) override;
    QList<QWidget *> tabStops() const override;

protected:
    bool event(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    BrowserPage *currentPage() const;
    void showPage(BrowserPage *page);
    void openHere(QWebEngineNewWindowRequest &request);
    void download(QWebEngineDownloadRequest *download);
    void placeProgress();
    void settleDownloadFolder();
    static void hideDrawingSurfaces();

    // Shown over the browser, but a control of the window (see DownloadShelf).
    QPointer<DownloadShelf> m_downloads;
    // Shown over the browser, but a control of the window, as the shelf.
    QPointer<FindBar> m_findBar;
    QProgressBar *m_progress = nullptr;
    // The pages of the view, and those that were shown before a page that opened in a new window.
    QObject *m_pageOwner = nullptr;
    QWebEngineProfile *m_profile = nullptr;
    QList<QPointer<BrowserPage>> m_earlierPages;
    // The user's download folder was missing when the page's menu opened.
    bool m_downloadFolderMissing = false;
};

// The module's entry point, found by the program's module loader (ProgramModule).
class WebEnginePlugin : public QObject, public WebBrowserEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TarnivoWebBrowserEngine_iid)
    Q_INTERFACES(WebBrowserEngine)
public:
    WebBrowserControl *createBrowser(QWidget *parent) override;
};
