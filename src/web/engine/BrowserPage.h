#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QAuthenticator;
class QCheckBox;

// A page of the web window, with the answers this program gives to what a site asks of it:
// - every permission (location, notifications, camera, microphone, the screen, the clipboard) is
//   denied at once, without a prompt, and so are the file-system pickers (no dialog shows);
// - a site or a proxy that wants a password gets a small dialog of ours; nothing is stored;
// - script message boxes name the site in their title and look like the program's other boxes; from
//   the second box of a page on, a box offers to stop that page's boxes (as browsers do), so that a
//   page that shows them in a loop is ended with one choice; a stopped box answers as if cancelled;
// - when the page's process ends, a page of ours says so and offers to load the page again.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile *profile, QObject *parent);

    // The address the page showed when its process ended, while the page that says so is shown.
    QUrl lostAddress() const;

protected:
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;

private:
    QWidget *dialogParent() const;
    // Counts a box the page asks for; false when the page's boxes are stopped.
    bool mayShowBox();
    // From the second box of the page on: the check box that stops its boxes, in the dialog's layout.
    QCheckBox *stopOffer(QWidget *dialog) const;
    void noteStopOffer(const QCheckBox *offer);
    void askPassword(const QUrl &address, QAuthenticator *authenticator, const QString &proxyHost);
    void processEnded(RenderProcessTerminationStatus status);

    QUrl m_lost;
    // Boxes the page in view showed, and whether the user stopped its boxes; both start again with
    // each page loaded.
    int m_boxesShown = 0;
    bool m_boxesStopped = false;
};

// The title of a script's message box for the site it comes from: "来自 127.0.0.1:18431 的网页消息".
QString scriptMessageTitle(const QUrl &securityOrigin);
