#pragma once

#include "web/WebAddresses.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class Skin;
class SkinLabel;
class WebBrowserControl;
class WebWindow;

namespace WebLookup {

// Shows the price-lookup window in this process: loads it when it is not open, else brings it to the
// front. The program runs it in a process of its own (WebProcess.h), which calls this.
void showWebWindow(const QString &programFolder);
// The window showWebWindow() opened, while it is open.
WebWindow *openWebWindow();

// What the browser needs settled at the start of the process; main() calls it before the
// QApplication. It loads no browser code and creates nothing, so the start costs no more.
void prepareApplication();

// The browser's command-line flags with what this process needs added: Chromium refuses to start as
// root with its sandbox on, so only then is "--no-sandbox" appended. Other flags are kept.
QByteArray chromiumFlags(const QByteArray &existing, bool runningAsRoot);

} // namespace WebLookup

// The window "web": six site buttons, an address box with go, back, home and close, and the browser.
class WebWindow : public QWidget
{
    Q_OBJECT
public:
    explicit WebWindow(const QString &programFolder, QWidget *parent = nullptr);

    // The browser area's size, in pixels, for an outer window size (frame and title bar included).
    static QSize browserSizeFor(const QSize &outerSize);

    // Shows the main window's look at once: its skin file (resolved; empty for none) in its hue.
    void showLook(const QString &skinPath, int hue);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Form_Load(const QString &programFolder);
    void Form_Resize();
    void frameMayHaveChanged();
    void applyTabOrder();
    void addBrowserKeys();
    void siteButton_Click(const QString &address);
    void cmdGo_Click();
    void cmdBack_Click();
    void txtURL_Enter();

    QPushButton *m_Command[WebLookup::kSiteCount] = {}; // the site buttons
    SkinLabel *m_SkinLabel1 = nullptr;
    QLineEdit *m_txtURL = nullptr;
    QPushButton *m_cmdGo = nullptr;
    QPushButton *m_cmdBack = nullptr;
    QPushButton *m_cmdHome = nullptr;
    QPushButton *m_cmdExit = nullptr;
    WebBrowserControl *m_WebBrowser = nullptr;
    Skin *m_Skin1 = nullptr;
    bool m_exposeWatched = false;
    // The outer size the resize rule last ran for.
    QSize m_ruledOuterSize;
};
