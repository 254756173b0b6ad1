#include "web/WebWindow.h"

#include "appearance/Appearance.h"
#include "appearance/Skin.h"
#include "appearance/SkinLabel.h"
#include "gui/Accessibility.h"
#include "gui/Ui.h"
#include "gui/WindowPlacement.h"
#include "settings/ModIni.h"
#include "web/BrowserModule.h"
#include "web/WebAddresses.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QWindow>

#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("WEB");
const QString kEmptyAddressText = QStringLiteral("*****请输入网址。*****");
const QString kEmptyAddressTitle = QStringLiteral("Invalid URL");

// Client area at design, in twips.
constexpr int kClientWidth = 11880;
constexpr int kClientHeight = 8145;
// The browser's fixed corner, and how much of the outer window (frame, title bar, buttons and
// margins) it leaves to the rest.
constexpr int kBrowserLeft = 120;
constexpr int kBrowserTop = 1080;
constexpr int kWidthAllowance = 400;
constexpr int kHeightAllowance = 1650;

struct SiteButton
{
    const char *name;
    QString caption;
    int left;
    int width;
};

const SiteButton kSiteButtons[WebLookup::kSiteCount] = {
    {"Command1", QStringLiteral("小熊在线"), 120, 1935},      {"Command2", QStringLiteral("硅谷动力"), 2040, 1935},
    {"Command3", QStringLiteral("IT产品比较网"), 3960, 1935}, {"Command4", QStringLiteral("中关村在线"), 5880, 1935},
    {"Command5", QStringLiteral("联合商情"), 7800, 1935},     {"Command6", QStringLiteral("硬件网址集"), 9720, 2055},
};

QPointer<WebWindow> &openWindow()
{
    static QPointer<WebWindow> window;
    return window;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    button->setGeometry(geometry);
    return button;
}

} // namespace

WebWindow::WebWindow(const QString &programFolder, QWidget *parent) : QWidget(parent)
{
    // The window is read as a window by a screen reader, in the process of its own it runs in too.
    Accessibility::install();
    setObjectName(QStringLiteral("web"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(Ui::windowsFont(Ui::kSongTi, 10.5));
    resize(Ui::px(kClientWidth), Ui::px(kClientHeight));

    for (int i = 0; i < WebLookup::kSiteCount; ++i) {
        const SiteButton &site = kSiteButtons[i];
        m_Command[i] = makeButton(this, site.name, site.caption, Ui::twipsRect(site.left, 120, site.width, 375));
        // Given outright, so that each button keeps the window font whatever a skin sets on buttons.
        m_Command[i]->setFont(font());
        connect(m_Command[i], &QPushButton::clicked, this,
                [this, i] { siteButton_Click(WebLookup::currentAddresses().sites[size_t(i)]); });
    }

    m_SkinLabel1 = new SkinLabel(QStringLiteral("地址"), this);
    m_SkinLabel1->setObjectName(QStringLiteral("SkinLabel1"));
    m_SkinLabel1->setGeometry(Ui::twipsRect(120, 670, 615, 255));
    m_SkinLabel1->setFont(Ui::windowsFont(QStringLiteral("MS Sans Serif"), 12));

    m_txtURL = new QLineEdit(this);
    m_txtURL->setObjectName(QStringLiteral("txtURL"));
    m_txtURL->setGeometry(Ui::twipsRect(720, 630, 6615, 330));
    m_txtURL->setFont(font());
    m_txtURL->setAccessibleName(QStringLiteral("地址"));
    // Return and Enter navigate; QLineEdit still passes the key on afterwards.
    connect(m_txtURL, &QLineEdit::returnPressed, this, &WebWindow::txtURL_Enter);

    const QFont commandFont = Ui::windowsFont(Ui::kSongTi, 9);
    m_cmdGo = makeButton(this, "cmdGo", QStringLiteral("执行"), Ui::twipsRect(7440, 600, 1095, 375));
    m_cmdBack = makeButton(this, "cmdBack", QStringLiteral("返回"), Ui::twipsRect(8520, 600, 1095, 375));
    m_cmdHome = makeButton(this, "cmdHome", QStringLiteral("我的主页"), Ui::twipsRect(9600, 600, 1095, 375));
    m_cmdExit = makeButton(this, "cmdExit", QStringLiteral("关闭"), Ui::twipsRect(10680, 600, 1095, 375));
    for (QPushButton *button : {m_cmdGo, m_cmdBack, m_cmdHome, m_cmdExit})
        button->setFont(commandFont);
    connect(m_cmdGo, &QPushButton::clicked, this, &WebWindow::cmdGo_Click);
    connect(m_cmdBack, &QPushButton::clicked, this, &WebWindow::cmdBack_Click);
    connect(m_cmdHome, &QPushButton::clicked, this, [this] { siteButton_Click(WebLookup::currentAddresses().home); });
    connect(m_cmdExit, &QPushButton::clicked, this, &QWidget::close);
    Ui::enterPressesButtons(this);

    m_WebBrowser = WebLookup::createBrowser(this);
    QWidget *browser = m_WebBrowser->widget();
    browser->setObjectName(QStringLiteral("WebBrowser"));
    browser->setGeometry(Ui::twipsRect(kBrowserLeft, kBrowserTop, 11655, 6975));

    m_Skin1 = new Skin(this);

    // The browser takes the keyboard through an inner widget that it replaces now and then (a new one
    // for a new page process); each new one is put back in its place in the tab order.
    browser->installEventFilter(this);
    applyTabOrder();
    m_cmdGo->setFocus();
    addBrowserKeys();

    Form_Load(programFolder);
}

void WebWindow::addBrowserKeys()
{
    // A browser's keys, wherever the focus is in the window: in the page, the address box or a button.
    const auto add = [this](std::initializer_list<QKeySequence> keys, auto action) {
        for (const QKeySequence &key : keys) {
            auto *shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, action);
        }
    };
    add({QKeySequence(Qt::ALT | Qt::Key_Left)}, [this] { cmdBack_Click(); });
    add({QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] { m_WebBrowser->GoForward(); });
    add({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}, [this] { m_WebBrowser->Reload(); });
    add({QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6)}, [this] {
        m_txtURL->setFocus(Qt::ShortcutFocusReason);
        m_txtURL->selectAll();
    });
    add({QKeySequence(Qt::Key_Escape)}, [this] { m_WebBrowser->Escape(); });
    add({QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] { m_WebBrowser->ShowFindBar(); });
}

void WebWindow::applyTabOrder()
{
    QWidget *browser = m_WebBrowser->widget();
    while (QWidget *inner = browser->focusProxy())
        browser = inner;
    QList<QWidget *> order = {m_cmdGo, m_txtURL, m_cmdBack, browser, m_cmdHome, m_cmdExit};
    order.append(QList<QWidget *>(std::begin(m_Command), std::end(m_Command)));
    // A browser that takes no focus (no page widget yet) is no tab stop.
    order.removeIf([](const QWidget *widget) { return widget->focusPolicy() == Qt::NoFocus; });
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

bool WebWindow::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab go round the window in one order, the browser area's own controls (the page,
    // the download shelf) in the browser's place. Qt's focus chain alone cannot be trusted with it: the
    // browser comes into the chain a second time, through the widget that hands the focus to the page,
    // and a forward Tab then went from the last site button into the page rather than to 执行.
    QList<QWidget *> stops = {m_cmdGo, m_txtURL, m_cmdBack};
    stops << m_WebBrowser->tabStops() << m_cmdHome << m_cmdExit;
    stops.append(QList<QWidget *>(std::begin(m_Command), std::end(m_Command)));
    stops.removeIf([](const QWidget *widget) {
        return !widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus);
    });
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    if (at < 0 || stops.size() < 2)
        return QWidget::focusNextPrevChild(next);
    QWidget *target = stops.at((at + (next ? 1 : stops.size() - 1)) % stops.size());
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool WebWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_WebBrowser->widget() && event->type() == QEvent::ChildAdded)
        QMetaObject::invokeMethod(this, &WebWindow::applyTabOrder, Qt::QueuedConnection);
    // On the screen at last: by now a window manager has put its frame around the window.
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        QMetaObject::invokeMethod(this, &WebWindow::frameMayHaveChanged, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void WebWindow::Form_Load(const QString &programFolder)
{
    const QString &start = WebLookup::currentAddresses().startPage();
    m_txtURL->setText(start);
    m_WebBrowser->Navigate(start);
    ApplyStoredAppearance(this, *m_Skin1, ModIni(programFolder));
}

QSize WebWindow::browserSizeFor(const QSize &outerSize)
{
    // The rule is in twips.
    const int width = std::max(0, Ui::twips(outerSize.width()) - kWidthAllowance);
    const int height = std::max(0, Ui::twips(outerSize.height()) - kHeightAllowance);
    return QSize(Ui::px(width), Ui::px(height));
}

void WebWindow::Form_Resize()
{
    if (!m_WebBrowser)
        return;
    m_ruledOuterSize = frameGeometry().size();
    const QSize size = browserSizeFor(m_ruledOuterSize);
    m_WebBrowser->setSize(size.width(), size.height());
}

void WebWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void WebWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    frameMayHaveChanged();
}

void WebWindow::frameMayHaveChanged()
{
    // A window manager puts its frame around the window only as it first comes on the screen, and Qt
    // learns the frame then, or with a later move. The rule runs from the outer size, so it runs again.
    if (isVisible() && frameGeometry().size() != m_ruledOuterSize)
        Form_Resize();
}

void WebWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_exposeWatched) {
        m_exposeWatched = true;
        windowHandle()->installEventFilter(this);
    }
    Form_Resize();
}

void WebWindow::showLook(const QString &skinPath, int hue)
{
    m_Skin1->LoadSkin(skinPath);
    m_Skin1->ApplySkin(this);
    m_Skin1->SetHue(hue);
}

void WebWindow::siteButton_Click(const QString &address)
{
    m_WebBrowser->Navigate(address);
    m_txtURL->setText(address);
}

void WebWindow::cmdGo_Click()
{
    if (!m_txtURL->text().isEmpty()) {
        m_WebBrowser->Navigate(m_txtURL->text());
        return;
    }
    m_WebBrowser->Stop();
    Ui::showMessage(this, kEmptyAddressText, kEmptyAddressTitle);
    m_txtURL->setFocus();
}

void WebWindow::txtURL_Enter()
{
    m_WebBrowser->Navigate(m_txtURL->text());
}

void WebWindow::cmdBack_Click()
{
    // No earlier page is not worth a word: the box is cleared either way.
    m_WebBrowser->GoBack();
    m_txtURL->clear();
}

namespace WebLookup {

void showWebWindow(const QString &programFolder)
{
    QPointer<WebWindow> &window = openWindow();
    if (window) {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
        return;
    }
    window = new WebWindow(programFolder);
    // The window has no owner; the browser must still go before the application does.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [w = window.data()] { delete w; });
    WindowPlacement::centreOnScreen(window);
    window->show();
    window->activateWindow();
}

WebWindow *openWebWindow()
{
    return openWindow();
}

void prepareApplication()
{
    // Chromium reads its flags when the first browser starts; they are settled here, at the start,
    // before anything else of the process could look at them. The OpenGL set-up the browser wants is
    // left to its first use (see BrowserModule.cpp): done here it would cost every start a context.
    settleChromiumFlags();
}

} // namespace WebLookup
