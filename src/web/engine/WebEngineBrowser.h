#pragma once

#include "web/WebBrowser.h"

#include <QObject>
#include <QWebEngineView>

class DownloadShelf;
class QWebEngineDownloadRequest;
class QWebEngineNewWindowRequest;

// The browser area on Qt WebEngine. There is one view and no tabs: a page asked for in a new window
// opens here, and downloads are saved from here.
class WebEngineBrowser : public QWebEngineView, public WebBrowserControl
{
    Q_OBJECT
public:
    explicit WebEngineBrowser(QWidget *parent);

    QWidget *widget() override { return this; }
    void Navigate(const QString &address) override;
    bool GoBack() override;
    void Stop() override;
    void setSize(int width, int height) override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void openHere(QWebEngineNewWindowRequest &request);
    void download(QWebEngineDownloadRequest *download);

    DownloadShelf *m_downloads = nullptr;
};

// The module's entry point, found by QPluginLoader.
class WebEnginePlugin : public QObject, public WebBrowserEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TarnivoWebBrowserEngine_iid)
    Q_INTERFACES(WebBrowserEngine)
public:
    WebBrowserControl *createBrowser(QWidget *parent) override;
};
