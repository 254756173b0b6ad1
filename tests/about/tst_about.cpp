// The About box: one at a time, its layout, and the two links.

#include "about/Form2.h"
#include "about/LinkLabel.h"
#include "common/Author.h"
#include "gui/Ui.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QColor kLightPink = Ui::bgrColor(0x00FFC0FF);
const QColor kPurple = Ui::bgrColor(0x00800080);
const QColor kDarkBlue = Ui::bgrColor(0x00800000);

// Collects only visible boxes, so a box that was closed but not yet deleted is not counted;
// cleanup() and open() both judge by what is shown.
QList<Form2 *> openBoxes()
{
    QList<Form2 *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<Form2 *>(widget); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

} // namespace

// Stands in for the desktop's browser and mail program.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every address handed to the desktop for the http and mailto schemes, in order; tests compare
    // it with a list of one to prove that an address opened exactly once.
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Each test opens the box through open(); cleanup() closes whatever is left and runs the pending
// deletions, so the next test always starts with no box on screen.
class AboutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void showsCentredFramelessAndAlone();
    void askingAgainChangesNothing();
    void layout_data();
    void layout();
    void pictures();
    void link_data();
    void link();
    void exitClosesAndNextOpeningIsFresh();
    void keyboardLink_data();
    void keyboardLink();
    void tabReachesTheLinksAndEscCloses();
    void linkForScreenReaders();

private:
    Form2 *open();
    // The window the box is centred over; it is given a fixed geometry so that the two frame
    // centres can be compared.
    QWidget m_main;
    UrlCatcher m_catcher;
};

// Routing http and mailto to the catcher keeps a click from starting a real browser or mail
// program, and the main window must be exposed before its frame geometry can be compared with the
// box's.
void AboutTest::initTestCase()
{
    Ui::installFontSubstitutions();
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_catcher, "open");
    m_main.setGeometry(100, 80, 900, 620);
    m_main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_main));
}

// Undoes the routing from initTestCase(), so the handlers do not outlive the catcher.
void AboutTest::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

// Closing alone may leave the box waiting for deferred deletion; sending those events makes the
// next showAbout() create a box rather than find the old one.
void AboutTest::cleanup()
{
    for (Form2 *box : openBoxes())
        box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_catcher.urls.clear();
}

// Returns null when no box or more than one box is visible, so a caller's QVERIFY(box) also checks
// that the box is alone.
Form2 *AboutTest::open()
{
    About::showAbout(&m_main);
    const QList<Form2 *> boxes = openBoxes();
    return boxes.size() == 1 ? boxes.first() : nullptr;
}

void AboutTest::showsCentredFramelessAndAlone()
{
    Form2 *box = open();
    QVERIFY(box);
    QCOMPARE(box->objectName(), u"Form2"_s);
    QCOMPARE(box->size(), QSize(320, 256));
    QCOMPARE(box->frameGeometry().center(), m_main.frameGeometry().center());
    QVERIFY(box->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(box->windowType(), Qt::Tool); // kept out of the task bar
    QVERIFY(!box->parentWidget());         // no owner
    // A tool window would not keep the program alive once the main window is closed.
    QVERIFY(box->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(!box->isModal());
    QVERIFY(!QApplication::activeModalWidget()); // the main window stays usable
    QVERIFY(m_main.isEnabled());
    // A screen reader is told it is a dialog, by its title.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Dialog);
    QCOMPARE(accessible->text(QAccessible::Name), Ui::kProgramTitle);
}

// A second request must hand back the same box, leaving its position and the colour its link took
// from the click, rather than reopening or resetting it.
void AboutTest::askingAgainChangesNothing()
{
    Form2 *box = open();
    QVERIFY(box);
    auto *homepage = box->findChild<LinkLabel *>(u"Homepage"_s);
    QTest::mouseClick(homepage, Qt::LeftButton);
    box->move(box->pos() + QPoint(40, 30));
    const QPoint moved = box->pos();

    QCOMPARE(open(), box);
    QCOMPARE(openBoxes().size(), 1);
    QCOMPARE(box->pos(), moved);
    QCOMPARE(homepage->textColor(), kDarkBlue);
}

// One row per label of the box, with its geometry in pixels and its font; the family is compared
// through Ui::installedFamily(), so an installed substitute counts as a match.
void AboutTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QColor>("color"); // invalid: the default label colour

    const QString song = u"宋体"_s;
    QTest::newRow("Label2") << u"Label2"_s << u"TarnivoV2.1"_s << QRect(184, 16, 113, 57) << u"文鼎ＰＯＰ－４"_s << 18.0
                            << false << false << Ui::bgrColor(0x00FFC0FF);
    QTest::newRow("Label6") << u"Label6"_s << u"For Win9X /2000/XP"_s << QRect(184, 80, 129, 49)
                            << u"Copperplate Gothic Bold"_s << 14.25 << true << false << Ui::bgrColor(0x00FFC0C0);
    QTest::newRow("Label5") << u"Label5"_s << u"QQ:"_s + Author::kQQ << QRect(176, 152, 129, 25) << u"Comic Sans MS"_s
                            << 12.0 << false << false << Ui::bgrColor(0x00C0FFC0);
    QTest::newRow("Label4") << u"Label4"_s << u"作者："_s + Author::kName << QRect(40, 160, 105, 25) << u"楷体_GB2312"_s
                            << 12.0 << false << false << QColor();
    QTest::newRow("Label3") << u"Label3"_s << u"欢迎访问我的主页："_s << QRect(8, 192, 129, 17) << song << 10.5 << false
                            << false << Ui::bgrColor(0x0080C0FF);
    QTest::newRow("Homepage") << u"Homepage"_s << Author::kHomePage << QRect(128, 192, 177, 17) << song << 10.5 << false
                              << true << kLightPink;
    QTest::newRow("Label1") << u"Label1"_s << u"有好建议与我联系:"_s << QRect(8, 224, 121, 17) << song << 10.5 << false
                            << false << Ui::bgrColor(0x0080C0FF);
    QTest::newRow("Email") << u"Email"_s << Author::kMail << QRect(136, 224, 121, 17) << song << 10.5 << false << true
                           << kLightPink;
}

// The text colour is checked only for rows that give one; every label, coloured or not, must fill
// a white background.
void AboutTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(QString, family);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    QFETCH(bool, underline);
    QFETCH(QColor, color);

    Form2 *box = open();
    QVERIFY(box);
    auto *label = box->findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->geometry(), geometry);
    QCOMPARE(label->font().family(), Ui::installedFamily(family));
    QCOMPARE(label->font().pointSizeF(), points);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(label->font().underline(), underline);
    if (color.isValid())
        QCOMPARE(label->palette().color(QPalette::WindowText), color);
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::white));

    // What is drawn: the white background of the label, not the picture behind it.
    const QImage shot = box->grab().toImage();
    QCOMPARE(QColor(shot.pixel(geometry.right() - 1, geometry.bottom() - 1)), QColor(Qt::white));
}

// Checks the picture, the EXIT button and the hand cursor of the two links; the other labels keep
// the arrow.
void AboutTest::pictures()
{
    Form2 *box = open();
    QVERIFY(box);
    auto *image = box->findChild<QLabel *>(u"Image1"_s);
    QVERIFY(image);
    QCOMPARE(image->geometry(), QRect(8, 8, 160, 128));
    QCOMPARE(image->pixmap().size(), QSize(160, 128));

    // The background fills the window: a corner that no control covers is not the plain window colour.
    const QImage shot = box->grab().toImage();
    QVERIFY(QColor(shot.pixel(316, 4)) != box->palette().color(QPalette::Base));

    auto *exit = box->findChild<QPushButton *>(u"Command1"_s);
    QVERIFY(exit);
    QCOMPARE(exit->text(), u"EXIT"_s);
    QCOMPARE(exit->geometry(), QRect(256, 216, 41, 25));
    QCOMPARE(exit->font().family(), Ui::installedFamily(u"Copperplate Gothic Light"_s));
    QVERIFY(exit->font().bold());

    for (const QString &name : {u"Homepage"_s, u"Email"_s}) {
        const QCursor cursor = box->findChild<QLabel *>(name)->cursor();
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
        QCOMPARE(cursor.hotSpot(), QPoint(12, 9));
        // The hot spot is the finger tip: on the hand, with nothing above it.
        const QImage hand = cursor.pixmap().toImage();
        QVERIFY(qAlpha(hand.pixel(12, 9)) == 255);
        QVERIFY(qAlpha(hand.pixel(12, 6)) == 0);
        QVERIFY(hand.pixelColor(12, 12) == QColor(Qt::white));
    }
    QCOMPARE(box->findChild<QLabel *>(u"Label3"_s)->cursor().shape(), Qt::ArrowCursor);
}

void AboutTest::link_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Qt::MouseButton>("button");
    // An empty name releases the button at (-40, 300), left of the box's own area.
    QTest::addColumn<QString>("releaseOver"); // a widget of the box, or "" for outside the box
    QTest::addColumn<QUrl>("url");

    const QUrl home(u"http://"_s + Author::kHomePage);
    const QUrl mail(u"mailto:"_s + Author::kMail);
    QTest::newRow("home page, left") << u"Homepage"_s << Qt::LeftButton << u"Homepage"_s << home;
    QTest::newRow("home page, right") << u"Homepage"_s << Qt::RightButton << u"Homepage"_s << home;
    QTest::newRow("home page, released over another label") << u"Homepage"_s << Qt::LeftButton << u"Label4"_s << home;
    QTest::newRow("home page, released outside the box") << u"Homepage"_s << Qt::LeftButton << QString() << home;
    QTest::newRow("mail, left") << u"Email"_s << Qt::LeftButton << u"Email"_s << mail;
    QTest::newRow("mail, right, released over the other link")
        << u"Email"_s << Qt::RightButton << u"Homepage"_s << mail;
    QTest::newRow("mail, middle, released outside the box") << u"Email"_s << Qt::MiddleButton << QString() << mail;
}

// Pressing turns the link purple and opens nothing; releasing, with any button and over any widget
// or outside the box, opens the link's own address once and leaves it dark blue.
void AboutTest::link()
{
    QFETCH(QString, name);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, releaseOver);
    QFETCH(QUrl, url);

    Form2 *box = open();
    QVERIFY(box);
    auto *label = box->findChild<LinkLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->textColor(), kLightPink);

    // Through the box's window, so that the application decides which widget gets each event.
    QWindow *window = box->windowHandle();
    QVERIFY(window);
    // Five pixels in from the label's top-left corner, so the press lands inside the label
    // whatever its size.
    QTest::mousePress(window, button, {}, label->geometry().topLeft() + QPoint(5, 5));
    QCOMPARE(label->textColor(), kPurple);
    QVERIFY(m_catcher.urls.isEmpty());

    const QPoint releaseAt =
        releaseOver.isEmpty() ? QPoint(-40, 300) : box->findChild<QWidget *>(releaseOver)->geometry().center();
    QTest::mouseRelease(window, button, {}, releaseAt);
    QCOMPARE(label->textColor(), kDarkBlue);
    QCOMPARE(m_catcher.urls, QList<QUrl>{url});

    // It stays dark blue; the other link is untouched.
    QTest::mouseMove(box, QPoint(300, 10));
    QCOMPARE(label->textColor(), kDarkBlue);
    const QString otherName = name == u"Homepage"_s ? u"Email"_s : u"Homepage"_s;
    QCOMPARE(box->findChild<LinkLabel *>(otherName)->textColor(), kLightPink);
}

// Clicks on both links first, so that the fresh box can show that the visited colours are not
// carried over from the deleted one.
void AboutTest::exitClosesAndNextOpeningIsFresh()
{
    QPointer<Form2> box = open();
    QVERIFY(box);
    QTest::mouseClick(box->findChild<LinkLabel *>(u"Homepage"_s), Qt::LeftButton);
    QTest::mouseClick(box->findChild<LinkLabel *>(u"Email"_s), Qt::RightButton);
    QCOMPARE(m_catcher.urls.size(), 2);

    QTest::mouseClick(box->findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
    // The QPointer turns null only once the deferred deletion has run, which proves EXIT deletes
    // the box as well as hiding it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
    QVERIFY(openBoxes().isEmpty());

    Form2 *fresh = open();
    QVERIFY(fresh);
    QCOMPARE(fresh->findChild<LinkLabel *>(u"Homepage"_s)->textColor(), kLightPink);
    QCOMPARE(fresh->findChild<LinkLabel *>(u"Email"_s)->textColor(), kLightPink);
    QCOMPARE(fresh->frameGeometry().center(), m_main.frameGeometry().center());
}

// Space, Return and the keypad Enter, the last with KeypadModifier as the keypad sends it.
void AboutTest::keyboardLink_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QUrl>("url");

    const QUrl home(u"http://"_s + Author::kHomePage);
    const QUrl mail(u"mailto:"_s + Author::kMail);
    QTest::newRow("home page, Space") << u"Homepage"_s << int(Qt::Key_Space) << Qt::KeyboardModifiers() << home;
    QTest::newRow("home page, Enter") << u"Homepage"_s << int(Qt::Key_Return) << Qt::KeyboardModifiers() << home;
    QTest::newRow("mail, keypad Enter") << u"Email"_s << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                        << mail;
    QTest::newRow("mail, Space") << u"Email"_s << int(Qt::Key_Space) << Qt::KeyboardModifiers() << mail;
}

// A key works as the mouse button does: down purple, up dark blue and the address opened once.
void AboutTest::keyboardLink()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QUrl, url);

    Form2 *box = open();
    QVERIFY(box);
    auto *label = box->findChild<LinkLabel *>(name);
    QVERIFY(label);
    // The key events are sent straight to the label, so it must hold the focus for its key
    // handling to see them as it would from the keyboard.
    label->setFocus();
    QTest::keyPress(label, Qt::Key(key), modifiers);
    QCOMPARE(label->textColor(), kPurple);
    QKeyEvent repeat(QEvent::KeyPress, key, modifiers, QString(), true); // held: a repeat opens nothing
    QApplication::sendEvent(label, &repeat);
    QVERIFY(m_catcher.urls.isEmpty());
    QTest::keyRelease(label, Qt::Key(key), modifiers);
    QCOMPARE(label->textColor(), kDarkBlue);
    QCOMPARE(m_catcher.urls, QList<QUrl>{url});
    // Opening a link from the keyboard leaves the box open.
    QVERIFY(box->isVisible());
}

// The focus starts on EXIT; Tab goes to Homepage, then Email, then back to EXIT, and Escape closes
// and deletes the box without opening either link.
void AboutTest::tabReachesTheLinksAndEscCloses()
{
    QPointer<Form2> box = open();
    QVERIFY(box);
    box->activateWindow();
    // Focus and key checks rely on the box being the active window, so the test waits for that
    // first.
    QVERIFY(QTest::qWaitForWindowActive(box));
    QCOMPARE(box->focusWidget()->objectName(), u"Command1"_s);
    const QStringList order{u"Homepage"_s, u"Email"_s, u"Command1"_s};
    for (const QString &next : order) {
        QTest::keyClick(box->focusWidget(), Qt::Key_Tab);
        QCOMPARE(box->focusWidget()->objectName(), next);
    }
    QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
    QVERIFY(m_catcher.urls.isEmpty());
}

// A screen reader sees each link as a link named by its address, with an action that opens it.
void AboutTest::linkForScreenReaders()
{
    Form2 *box = open();
    QVERIFY(box);
    const QList<std::pair<QString, QUrl>> links{{Author::kHomePage, QUrl(u"http://"_s + Author::kHomePage)},
                                                {Author::kMail, QUrl(u"mailto:"_s + Author::kMail)}};
    for (const auto &[address, url] : links) {
        LinkLabel *label = nullptr;
        // The label is found by its shown text, not by its object name; if two labels held the
        // same text, the last one found would be taken.
        for (LinkLabel *candidate : box->findChildren<LinkLabel *>()) {
            if (candidate->text() == address)
                label = candidate;
        }
        QVERIFY(label);
        QAccessibleInterface *link = QAccessible::queryAccessibleInterface(label);
        QVERIFY(link);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), address);
        QVERIFY(link->state().focusable);
        QVERIFY(link->actionInterface());
        QVERIFY(link->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Cleared for each link, so that the comparison after the press action sees only that
        // link's address.
        m_catcher.urls.clear();
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(label->textColor(), kDarkBlue);
        QCOMPARE(m_catcher.urls, QList<QUrl>{url});
    }
}

// Creates the application that the widgets, the windows and the accessibility queries need, then
// runs every private slot of AboutTest in order.
QTEST_MAIN(AboutTest)
#include "tst_about.moc"
