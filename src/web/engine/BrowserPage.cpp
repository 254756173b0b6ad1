#include "web/engine/BrowserPage.h"

#include <QAuthenticator>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineFileSystemAccessRequest>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

const QString kPasswordTitle = QStringLiteral("需要登录");
const QString kSiteAsks = QStringLiteral("网站 %1 要求输入用户名和密码。");
const QString kProxyAsks = QStringLiteral("代理服务器 %1 要求输入用户名和密码。");
const QString kRealm = QStringLiteral("提示：%1");
const QString kUserName = QStringLiteral("用户名：");
const QString kPassword = QStringLiteral("密码：");
const QString kOk = QStringLiteral("确定");
const QString kCancel = QStringLiteral("取消");

// With an access key, so that a loop of boxes is ended from the keyboard as easily as with the mouse.
const QString kStopBoxes = QStringLiteral("禁止此网页再显示对话框(&N)");
const QString kStopBoxesName = QStringLiteral("禁止此网页再显示对话框");

// The offer to stop a page's boxes. Its access key ticks it at once: a button's access key
// otherwise clicks it a tenth of a second later, and an Enter typed right after Alt+N closed the
// box first, with the choice lost.
class StopOffer : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut || !isEnabled())
            return QCheckBox::event(event);
        setFocus(Qt::ShortcutFocusReason);
        click();
        return true;
    }
};

const QString kEndedTitle = QStringLiteral("网页已停止运行");
const QString kEndedText = QStringLiteral("显示此网页的进程已意外结束，网页无法继续显示。");
const QString kReload = QStringLiteral("重新载入此网页");

// The clipboard is read by a promise that the engine keeps waiting on a permission it never asks the
// page's owner for; this refuses it at once, as a denied permission would.
const char kNoClipboardReading[] = R"(
(() => {
  const clipboard = navigator.clipboard;
  if (!clipboard) return;
  const refuse = () => Promise.reject(new DOMException('Reading the clipboard is not allowed.', 'NotAllowedError'));
  for (const name of ['read', 'readText'])
    Object.defineProperty(clipboard, name, { value: refuse, configurable: false, writable: false });
})();
)";

// The file-system pickers would open file dialogs of their own (in HOME, stacked, one per call) and
// hand the page a handle that writes where the user points: a page that asks gets a refusal, as a
// denied permission would give it, and no dialog shows.
const char kNoFilePickers[] = R"(
(() => {
  const refuse = () => Promise.reject(new DOMException('File pickers are not available.', 'NotAllowedError'));
  for (const name of ['showOpenFilePicker', 'showSaveFilePicker', 'showDirectoryPicker']) {
    if (name in window)
      Object.defineProperty(window, name, { value: refuse, configurable: false, writable: false });
  }
})();
)";

// "host" or "host:port" of an address, or its whole text when it names no host (a file).
QString siteOf(const QUrl &address)
{
    if (address.host().isEmpty())
        return address.toDisplayString(QUrl::RemoveUserInfo);
    return address.port() < 0 ? address.host() : QStringLiteral("%1:%2").arg(address.host()).arg(address.port());
}

// The engine names only the proxy's host; the port comes from where the browser took the proxy: the
// application's, or else the system's for that address (a user may know several proxies on one host).
QString proxyWithPort(const QUrl &address, const QString &proxyHost)
{
    QList<QNetworkProxy> proxies{QNetworkProxy::applicationProxy()};
    if (proxies.first().type() == QNetworkProxy::DefaultProxy)
        proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(address));
    for (const QNetworkProxy &proxy : proxies) {
        if (proxy.type() != QNetworkProxy::NoProxy && proxy.hostName() == proxyHost && proxy.port() != 0)
            return QStringLiteral("%1:%2").arg(proxyHost).arg(proxy.port());
    }
    return proxyHost;
}

QString endedPage(const QUrl &lost)
{
    QString reload;
    if (lost.isValid() && !lost.isEmpty())
        reload = QStringLiteral("<p><a id=\"reload\" href=\"%1\">%2</a></p><p>%3</p>")
                     .arg(QString::fromUtf8(lost.toEncoded()).toHtmlEscaped(), kReload,
                          lost.toDisplayString().toHtmlEscaped());
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h2>%1</h2><p>%2</p>%3</body></html>")
        .arg(kEndedTitle, kEndedText, reload);
}

} // namespace

QString scriptMessageTitle(const QUrl &securityOrigin)
{
    const QString site = siteOf(securityOrigin);
    return site.isEmpty() ? QStringLiteral("网页消息") : QStringLiteral("来自 %1 的网页消息").arg(site);
}

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    // A page may open another only when the user asks for it (a click): with one window for every
    // page, a window opened by a script on its own would take the page the user is reading.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);

    // Denied the moment they are asked, for good: this window is for looking up prices.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    connect(this, &QWebEnginePage::permissionRequested, this,
            [](QWebEnginePermission permission) { permission.deny(); });
#else
    // Qt before 6.8 has only the per-feature call, which 6.8 deprecates.
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
#endif
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });

    const auto addScript = [this](const QString &name, const char *source) {
        QWebEngineScript script;
        script.setName(name);
        script.setSourceCode(QString::fromLatin1(source));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(true);
        scripts().insert(script);
    };
    addScript(QStringLiteral("no clipboard reading"), kNoClipboardReading);
    addScript(QStringLiteral("no file pickers"), kNoFilePickers);

    connect(
        this, &QWebEnginePage::authenticationRequired, this,
        [this](const QUrl &address, QAuthenticator *authenticator) { askPassword(address, authenticator, QString()); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &address, QAuthenticator *authenticator, const QString &proxyHost) {
                askPassword(address, authenticator, proxyWithPort(address, proxyHost));
            });

    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        m_boxesShown = 0;
        m_boxesStopped = false;
    });

    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int) { processEnded(status); });
}

QStringList BrowserPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                     const QStringList &acceptedMimeTypes)
{
    // No element of a page saves through this dialog; only the file-system picker does, should one
    // get past the script above.
    if (mode == FileSelectSave)
        return {};
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

QUrl BrowserPage::lostAddress() const
{
    // Our pages are the only ones shown from data: addresses; no site can give one this title.
    const bool endedShown = url().scheme() == QLatin1String("data") && title() == kEndedTitle;
    return endedShown ? m_lost : QUrl();
}

QWidget *BrowserPage::dialogParent() const
{
    QWebEngineView *view = QWebEngineView::forPage(this);
    return view ? view->window() : nullptr;
}

bool BrowserPage::mayShowBox()
{
    // A page out of sight (kept for going back) shows no box over the one in view.
    if (m_boxesStopped || !isVisible())
        return false;
    ++m_boxesShown;
    return true;
}

QCheckBox *BrowserPage::stopOffer(QWidget *dialog) const
{
    if (m_boxesShown < 2)
        return nullptr;
    auto *offer = new StopOffer(kStopBoxes, dialog);
    offer->setObjectName(QStringLiteral("stopBoxes"));
    offer->setAccessibleName(kStopBoxesName);
    return offer;
}

void BrowserPage::noteStopOffer(const QCheckBox *offer)
{
    // Whichever way the box was closed: the user asked for no more of them.
    if (offer && offer->isChecked())
        m_boxesStopped = true;
}

void BrowserPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (!mayShowBox())
        return;
    QMessageBox box(QMessageBox::NoIcon, scriptMessageTitle(securityOrigin), msg, QMessageBox::Ok, dialogParent());
    box.setObjectName(QStringLiteral("ScriptMessage"));
    // What a site writes is shown as it is, never read as markup.
    box.setTextFormat(Qt::PlainText);
    QCheckBox *offer = stopOffer(&box);
    box.setCheckBox(offer);
    box.exec();
    noteStopOffer(offer);
}

bool BrowserPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    if (!mayShowBox())
        return false;
    QMessageBox box(QMessageBox::Question, scriptMessageTitle(securityOrigin), msg,
                    QMessageBox::Ok | QMessageBox::Cancel, dialogParent());
    box.setObjectName(QStringLiteral("ScriptMessage"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    QCheckBox *offer = stopOffer(&box);
    box.setCheckBox(offer);
    const bool accepted = box.exec() == QMessageBox::Ok;
    noteStopOffer(offer);
    return accepted;
}

bool BrowserPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                   QString *result)
{
    if (!mayShowBox())
        return false;
    QInputDialog dialog(dialogParent());
    dialog.setObjectName(QStringLiteral("ScriptMessage"));
    dialog.setWindowTitle(scriptMessageTitle(securityOrigin));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(msg);
    if (auto *label = dialog.findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    dialog.setTextValue(defaultValue);
    QCheckBox *offer = stopOffer(&dialog);
    // The dialog lays out its label, box and buttons in a column; the offer goes above the buttons.
    if (auto *column = qobject_cast<QBoxLayout *>(dialog.layout()); offer && column)
        column->insertWidget(column->count() - 1, offer);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    noteStopOffer(offer);
    if (!accepted)
        return false;
    *result = dialog.textValue();
    return true;
}

void BrowserPage::askPassword(const QUrl &address, QAuthenticator *authenticator, const QString &proxyHost)
{
    QDialog dialog(dialogParent());
    dialog.setObjectName(QStringLiteral("PasswordDialog"));
    dialog.setWindowTitle(kPasswordTitle);
    auto *layout = new QFormLayout(&dialog);
    QString asks = proxyHost.isEmpty() ? kSiteAsks.arg(siteOf(address)) : kProxyAsks.arg(proxyHost);
    if (!authenticator->realm().isEmpty())
        asks += u'\n' + kRealm.arg(authenticator->realm());
    auto *text = new QLabel(asks, &dialog);
    text->setObjectName(QStringLiteral("passwordRequest"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addRow(text);
    auto *user = new QLineEdit(&dialog);
    user->setObjectName(QStringLiteral("userName"));
    auto *password = new QLineEdit(&dialog);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    layout->addRow(kUserName, user);
    layout->addRow(kPassword, password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(kOk);
    buttons->button(QDialogButtonBox::Cancel)->setText(kCancel);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    user->setFocus();

    if (dialog.exec() == QDialog::Accepted) {
        authenticator->setUser(user->text());
        authenticator->setPassword(password->text());
    } else {
        // A null authenticator cancels the request: the site's own answer is shown.
        *authenticator = QAuthenticator();
    }
}

void BrowserPage::processEnded(RenderProcessTerminationStatus status)
{
    if (status == NormalTerminationStatus)
        return;
    // The address the page had; not that of our own page when that is what ended.
    if (url().scheme() != QLatin1String("data"))
        m_lost = url();
    // Shown once the engine has done with the ended process; a new one draws it.
    QTimer::singleShot(0, this, [this] { setHtml(endedPage(m_lost)); });
}
