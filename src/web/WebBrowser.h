#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtPlugin>

class QWidget;

// The browser area of the web window: what the window asks of a browser and nothing more.
// The window reads nothing back from it and handles none of its events.
class WebBrowserControl
{
public:
    virtual ~WebBrowserControl() = default;

    // The widget that shows the pages; it belongs to the window it was created in.
    virtual QWidget *widget() = 0;

    // Starts loading the address, given as typed: the browser reads it as its own address bar would.
    virtual void Navigate(const QString &address) = 0;
    // Moves to the previous page of the history. Returns false, and does nothing, when there is none.
    virtual bool GoBack() = 0;
    // Moves to the next page of the history. Returns false, and does nothing, when there is none.
    virtual bool GoForward() = 0;
    // Loads the page shown again.
    virtual void Reload() = 0;
    // Cancels any navigation in progress.
    virtual void Stop() = 0;
    // Opens the bar that finds text in the page, with the focus in it.
    virtual void ShowFindBar() = 0;
    // Esc: closes the find bar when it is open, else cancels any navigation in progress.
    virtual void Escape() = 0;
    // Width and height of the browser area, in pixels.
    virtual void setSize(int width, int height) = 0;
    // The browser area's controls that the Tab key visits, in order: the page, then what the browser
    // shows over it (the find bar, the download shelf) while it is shown. Empty when the area takes no
    // focus.
    virtual QList<QWidget *> tabStops() const = 0;
};

// What the browser module exports: makes browser areas.
class WebBrowserEngine
{
public:
    virtual ~WebBrowserEngine() = default;
    virtual WebBrowserControl *createBrowser(QWidget *parent) = 0;
};

#define TarnivoWebBrowserEngine_iid "net.tarnivo.WebBrowserEngine/3"
Q_DECLARE_INTERFACE(WebBrowserEngine, TarnivoWebBrowserEngine_iid)
