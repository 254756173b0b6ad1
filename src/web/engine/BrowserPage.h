#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QAuthenticator;

// A page of the web window, with the answers this program gives to what a site asks of it:
// - every permission (location, notifications, camera, microphone, the screen, the clipboard) is
//   denied at once, without a prompt;
// - a site or a proxy that wants a password gets a small dialog of ours; nothing is stored;
// - script message boxes name the site in their title and look like the program's other boxes;
// - when the page's process ends, a page of ours says so and offers to load the page again.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit BrowserPage(QObject *parent);

    // The address the page showed when its process ended, while the page that says so is shown.
    QUrl lostAddress() const;

protected:
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;

private:
    QWidget *dialogParent() const;
    void askPassword(const QUrl &address, QAuthenticator *authenticator, const QString &proxyHost);
    void processEnded(RenderProcessTerminationStatus status);

    QUrl m_lost;
};

// The title of a script's message box for the site it comes from: "来自 127.0.0.1:18431 的网页消息".
QString scriptMessageTitle(const QUrl &securityOrigin);
