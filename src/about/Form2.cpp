#include "about/Form2.h"

#include "about/LinkLabel.h"
#include "common/Author.h"
#include "gui/Accessibility.h"
#include "gui/Ui.h"
#include "gui/WindowPlacement.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

// The pictures are compiled into this static library; their registration
// must be pulled in by name or the linker leaves it out.
static void initAboutResources()
{
    Q_INIT_RESOURCE(about);
}

namespace {

constexpr quint32 kWhite = 0x00FFFFFF;
constexpr quint32 kLightPink = 0x00FFC0FF;
constexpr quint32 kLightBlue = 0x00FFC0C0;
constexpr quint32 kLightGreen = 0x00C0FFC0;
constexpr quint32 kLightOrange = 0x0080C0FF;

// One label of the box: opaque, on white, text from the top left.
template <typename Label = QLabel>
Label *addLabel(QWidget *form, const char *name, const QString &caption, const QRect &rect, const QFont &font,
                std::optional<quint32> color)
{
    auto *label = new Label(caption, form);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    // The fonts that stand in for the Windows ones can run wider: a word that would
    // be cut at the label's edge is set a little narrower instead.
    QFont fitted = font;
    int widest = 0;
    for (const QString &word : caption.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(word));
    if (widest > rect.width() - 2)
        fitted.setStretch(std::max(50, (rect.width() - 2) * 100 / widest));
    label->setFont(fitted);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, Ui::bgrColor(kWhite));
    if (color)
        pal.setColor(QPalette::WindowText, Ui::bgrColor(*color));
    label->setPalette(pal);
    return label;
}

} // namespace

Form2::Form2() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    initAboutResources();
    Accessibility::install();
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Kept out of the task bar as a tool window, but still a window of its own: the
    // program goes on while it is open, after the main window has been closed.
    setAttribute(Qt::WA_QuitOnClose, true);
    setWindowTitle(Ui::kProgramTitle);
    setFixedSize(Ui::px(4800), Ui::px(3840));
    m_background.load(QStringLiteral(":/about/background.png"));

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(Ui::twipsRect(120, 120, 2400, 1920));
    image->setPixmap(QPixmap(QStringLiteral(":/about/image1.png")));

    addLabel(this, "Label2", Ui::kProgramTitle, Ui::twipsRect(2760, 240, 1695, 855),
             Ui::windowsFont(QStringLiteral("文鼎ＰＯＰ－４"), 18), kLightPink);
    addLabel(this, "Label6", QStringLiteral("For Win9X /2000/XP"), Ui::twipsRect(2760, 1200, 1935, 735),
             Ui::windowsFont(QStringLiteral("Copperplate Gothic Bold"), 14.25, true), kLightBlue);
    addLabel(this, "Label5", QStringLiteral("QQ:") + Author::kQQ, Ui::twipsRect(2640, 2280, 1935, 375),
             Ui::windowsFont(QStringLiteral("Comic Sans MS"), 12), kLightGreen);
    addLabel(this, "Label4", QStringLiteral("作者：") + Author::kName, Ui::twipsRect(600, 2400, 1575, 375),
             Ui::windowsFont(QStringLiteral("楷体_GB2312"), 12), std::nullopt);
    addLabel(this, "Label3", QStringLiteral("欢迎访问我的主页："), Ui::twipsRect(120, 2880, 1935, 255),
             Ui::windowsFont(Ui::kSongTi, 10.5), kLightOrange);
    m_homepage = addLabel<LinkLabel>(this, "Homepage", Author::kHomePage, Ui::twipsRect(1920, 2880, 2655, 255),
                                     Ui::windowsFont(Ui::kSongTi, 10.5, false, true), kLightPink);
    addLabel(this, "Label1", QStringLiteral("有好建议与我联系:"), Ui::twipsRect(120, 3360, 1815, 255),
             Ui::windowsFont(Ui::kSongTi, 10.5), kLightOrange);
    m_email = addLabel<LinkLabel>(this, "Email", Author::kMail, Ui::twipsRect(2040, 3360, 1815, 255),
                                  Ui::windowsFont(Ui::kSongTi, 10.5, false, true), kLightPink);

    const QCursor hand(QPixmap(QStringLiteral(":/about/hand.png")), 12, 9);
    m_homepage->setCursor(hand);
    m_email->setCursor(hand);
    connect(m_homepage, &LinkLabel::activated, this, &Form2::openHomepage);
    connect(m_email, &LinkLabel::activated, this, &Form2::openEmail);

    auto *exit = new QPushButton(QStringLiteral("EXIT"), this);
    exit->setObjectName(QStringLiteral("Command1"));
    exit->setGeometry(Ui::twipsRect(3840, 3240, 615, 375));
    exit->setFont(Ui::windowsFont(QStringLiteral("Copperplate Gothic Light"), 8.25, true));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    Ui::enterPressesButtons(this);
    // The box opens with EXIT focused, as it always has; Tab goes on to the two links.
    setTabOrder(m_homepage, m_email);
    setTabOrder(m_email, exit);
    exit->setFocus();
}

void Form2::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base)); // the window colour under the picture
    painter.drawPixmap(0, 0, m_background);
}

// Esc closes the box, as EXIT does.
void Form2::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The address is the caption as the label shows it at the moment of the click.
// Whether a handler opened it is not reported.
void Form2::openHomepage()
{
    const QString caption = m_homepage->text();
    QDesktopServices::openUrl(QUrl(Author::browserAddress(caption), QUrl::TolerantMode));
}

void Form2::openEmail()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + m_email->text(), QUrl::TolerantMode));
}

namespace About {

namespace {

// Brings the open box to the front. On X the window manager does so when asked. A Wayland
// compositor raises another window of a client only for an activation token (xdg-activation),
// which not every compositor offers (weston 10 has none) and not every Qt asks for by itself;
// the box has no owner to be raised with either. A window that is mapped anew, however, every
// compositor puts on top: so there the box, when it is not the active window, is hidden and
// shown again, unchanged (where it reappears is the compositor's choice, as at its first
// showing). Where the compositor has xdg-activation, the activation below then also asks it
// for the keyboard.
void bringToFront(Form2 *box)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && !box->isActiveWindow()) {
        box->hide();
        box->show();
    }
    box->raise();
    box->activateWindow();
}

} // namespace

void showAbout(QWidget *mainWindow)
{
    static QPointer<Form2> open;
    if (open) {
        bringToFront(open);
        return;
    }
    open = new Form2;
    // Centred over the main window, frame included.
    WindowPlacement::centreOver(open, mainWindow ? mainWindow->window() : nullptr);
    open->show();
    open->raise();
    open->activateWindow();
}

} // namespace About
