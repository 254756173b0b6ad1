#include "appearance/Appearance.h"
#include "appearance/AppearanceTables.h"
#include "appearance/Skin.h"
#include "appearance/SkinFile.h"
#include "appearance/SkinLabel.h"
#include "common/GbkText.h"
#include "common/NumberText.h"
#include "gui/Ui.h"
#include "settings/ModIni.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestFolder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using SkinFile::Look;

namespace {

const QString kSkinsSource = TestFolder::sourceDir() + QStringLiteral("/data/Skins");

// A skin file with just enough in it, and a colour to recognise it by.
QByteArray smallSkin(const QString &name, const QString &labelColour = QStringLiteral("#102030"))
{
    return QStringLiteral("[skin]\nname = %1\n[label]\ntext = %2\n[window]\nbackground = gradient(#ff0000, #0000ff)\n")
        .arg(name, labelColour)
        .toUtf8();
}

// The exact text after "key=" in sys.ini, blanks and all; a null text when the key is absent.
QString storedText(const TestFolder &folder, const QString &key)
{
    const QByteArray bytes = folder.readBytes(QStringLiteral("sys.ini"));
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        const qsizetype eq = l.indexOf('=');
        if (eq > 0 && l.left(eq).trimmed().toLower() == key.toLatin1())
            return GbkText::decode(l.mid(eq + 1));
    }
    return QString();
}

// Types the path into the dialog's file name box and presses Open, as a user
// would (selectFile() leaves the box alone while it has the focus).
void chooseInDialog(QFileDialog *dialog, const QString &path)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    QCOMPARE(dialog->selectedFiles(), QStringList{path});
    static_cast<QDialog *>(dialog)->accept();
}

double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A program folder with sys.ini and the shipped skins, a window with a scroll
// bar like the main window's, its engine and the commands; the current folder
// is an empty one elsewhere, so that relative skin paths go to the program folder.
struct Rig
{
    explicit Rig(const QStringList &ini = {QStringLiteral("[Message to Display]")})
    {
        folder.writeIni(ini);
        QDir().mkpath(folder.filePath(QStringLiteral("Skins")));
        for (const QString &name : QDir(kSkinsSource).entryList({QStringLiteral("*.skn")}))
            QFile::copy(kSkinsSource + u'/' + name, folder.filePath(QStringLiteral("Skins/") + name));
        previousCurrent = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        window.setObjectName(QStringLiteral("Form1"));
        client = new QWidget(&window);
        window.setCentralWidget(client);
        label = new SkinLabel(QStringLiteral("品牌型号"), client);
        scroll = new QScrollBar(Qt::Vertical, client);
        scroll->setObjectName(QStringLiteral("VScroll1"));
        scroll->setRange(0, 100);
        scroll->setSingleStep(1);
        scroll->setPageStep(1);
        skin = new Skin(&window);
        controller = std::make_unique<AppearanceController>(&window, skin, scroll, ModIni(folder.path()));
        plainPalette = window.palette();
    }
    ~Rig() { QDir::setCurrent(previousCurrent); }

    QString stored(const QString &key) const { return storedText(folder, key); }
    // Nothing of a skin on the window: no look drawn on it, its own palette.
    bool isPlain() const
    {
        return !Skin::lookFor(&window) && window.styleSheet().isEmpty() && window.palette() == plainPalette;
    }

    TestFolder folder;
    QTemporaryDir elsewhere;
    QString previousCurrent;
    QMainWindow window;
    QWidget *client = nullptr;
    SkinLabel *label = nullptr;
    QScrollBar *scroll = nullptr;
    Skin *skin = nullptr;
    std::unique_ptr<AppearanceController> controller;
    QPalette plainPalette;
};

} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT
private slots:
    void scrollChange_data();
    void scrollChange();
    void scrollTextForms();
    void scrollDragRunsOnceOnRelease();
    void scrollSetToSameValueWritesNothing();
    void colourItems_data();
    void colourItems();
    void colourItemOutOfRange();
    void menuSkins_data();
    void menuSkins();
    void skinTakesStoredHue();
    void skinWithUnusableColourKeepsHue();
    void badSkins_data();
    void badSkins();
    void restore_data();
    void restore();
    void applyStoredToSecondWindow();
    void relativePaths();
    void openSkinCancel();
    void openSkinDialogTakesSkin();
    void openSkinChoose();
    void openSkinTooLongPath();
    void hueRotation_data();
    void hueRotation();
    void hueTurnsTheWindow();
    void skinLabelTakesLook();
    void messageBoxTakesSkin_data();
    void messageBoxTakesSkin();
    void windowOfNobodyTakesLastSkin();
    void parser_data();
    void parser();
    void shippedSkins_data();
    void shippedSkins();
    void contrastTable();
    void focusVisible();
    void disabledFainter();
    void partialSkinFallsBack();
    void partialSkinsLegible_data();
    void partialSkinsLegible();
    void narrowScrollBarFocus();
    void openMenusHaveBorder();
    void menuBar();
    void horizontalScrollBarSkinned();
};

void TestAppearance::scrollChange_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("hue");
    QTest::addColumn<QString>("text");
    QTest::newRow("33") << 33 << 119 << " .33";
    QTest::newRow("0") << 0 << 0 << " 0";
    QTest::newRow("100") << 100 << 360 << " 1";
    QTest::newRow("5") << 5 << 18 << " .05";
    QTest::newRow("70") << 70 << 252 << " .7";
    QTest::newRow("1") << 1 << 4 << " .01";
    QTest::newRow("99") << 99 << 356 << " .99";
    QTest::newRow("10") << 10 << 36 << " .1";
}

void TestAppearance::scrollChange()
{
    QFETCH(int, position);
    QFETCH(int, hue);
    QFETCH(QString, text);
    Rig rig;
    rig.scroll->setValue(position == 50 ? 51 : 50); // somewhere else first
    rig.scroll->setValue(position);
    QCOMPARE(rig.skin->hue(), hue);
    QCOMPARE(rig.stored(QStringLiteral("color")), text);
    QCOMPARE(rig.stored(QStringLiteral("skin")), QString()); // nothing else written
}

void TestAppearance::scrollTextForms()
{
    for (int p = 0; p <= 100; ++p) {
        const QString text = Appearance::scrollColourText(float(p) / 100.0f);
        QVERIFY2(text.startsWith(u' '), qPrintable(text));
        QVERIFY2(!text.startsWith(QStringLiteral(" 0.")), qPrintable(text));
        const qsizetype point = text.indexOf(u'.');
        QVERIFY2(point < 0 || text.size() - point - 1 <= 2, qPrintable(text));
        const std::optional<double> read = NumberText::parse(text);
        QVERIFY(read);
        QCOMPARE(Appearance::positionOf(*read), p);
        QCOMPARE(Appearance::hueOf(*read), int(std::lround(3.6 * p)));
    }
}

void TestAppearance::scrollDragRunsOnceOnRelease()
{
    Rig rig;
    rig.scroll->setSliderDown(true);
    rig.scroll->setValue(20);
    rig.scroll->setValue(40);
    QCOMPARE(rig.stored(QStringLiteral("color")), QString());
    QCOMPARE(rig.skin->hue(), 0);
    rig.scroll->setSliderDown(false);
    QCOMPARE(rig.stored(QStringLiteral("color")), QStringLiteral(" .4"));
    QCOMPARE(rig.skin->hue(), 144);

    // A drag that ends where it started changes nothing.
    rig.folder.writeIni({QStringLiteral("[Message to Display]"), QStringLiteral("color=keep")});
    rig.scroll->setSliderDown(true);
    rig.scroll->setValue(60);
    rig.scroll->setValue(40);
    rig.scroll->setSliderDown(false);
    QCOMPARE(rig.stored(QStringLiteral("color")), QStringLiteral("keep"));
}

void TestAppearance::scrollSetToSameValueWritesNothing()
{
    Rig rig;
    rig.scroll->setValue(30);
    rig.folder.writeIni({QStringLiteral("[Message to Display]"), QStringLiteral("color=keep")});
    rig.scroll->setValue(30);
    QCOMPARE(rig.stored(QStringLiteral("color")), QStringLiteral("keep"));
}

void TestAppearance::colourItems_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("startPosition");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("writes"); // "color" after each write, in order
    QTest::newRow("c0 默认颜色") << 0 << 0 << 360 << 100 << QStringList{" 1", "1"};
    QTest::newRow("c1") << 1 << 0 << 36 << 10 << QStringList{" .1", "0.1"};
    QTest::newRow("c2") << 2 << 0 << 72 << 20 << QStringList{" .2", "0.2"};
    QTest::newRow("c3") << 3 << 0 << 108 << 30 << QStringList{" .3", "0.3"};
    QTest::newRow("c3 already at 30") << 3 << 30 << 108 << 30 << QStringList{"0.3"};
    QTest::newRow("c4") << 4 << 0 << 144 << 40 << QStringList{" .4", "0.4"};
    QTest::newRow("c5") << 5 << 0 << 180 << 50 << QStringList{" .5", "0.5"};
    QTest::newRow("c6") << 6 << 0 << 216 << 60 << QStringList{" .6", "0.6"};
    QTest::newRow("c7") << 7 << 0 << 252 << 70 << QStringList{" .7", "0.7"};
    QTest::newRow("c8") << 8 << 0 << 288 << 80 << QStringList{" .8", "0.8"};
    QTest::newRow("c9") << 9 << 0 << 324 << 90 << QStringList{" .9", "0.9"};
    QTest::newRow("c0 already at 100") << 0 << 100 << 360 << 100 << QStringList{"1"};
}

void TestAppearance::colourItems()
{
    QFETCH(int, k);
    QFETCH(int, startPosition);
    QFETCH(int, hue);
    QFETCH(int, position);
    QFETCH(QStringList, writes);
    Rig rig;
    rig.scroll->setValue(startPosition);
    QCOMPARE(kMenuHues[size_t(k)].hue, hue);
    QCOMPARE(kMenuHues[size_t(k)].position, position);

    // Connected after the controller: sees the file right after the nested scroll change.
    QStringList seen;
    connect(rig.scroll, &QScrollBar::valueChanged, rig.controller.get(),
            [&] { seen << rig.stored(QStringLiteral("color")); });
    rig.controller->ColourItem(k);
    seen << rig.stored(QStringLiteral("color"));

    QCOMPARE(seen, writes);
    QCOMPARE(rig.skin->hue(), hue);
    QCOMPARE(rig.scroll->value(), position);
    QCOMPARE(rig.stored(QStringLiteral("color")), QString::fromUtf16(kMenuHues[size_t(k)].literal));
}

void TestAppearance::colourItemOutOfRange()
{
    Rig rig;
    const QByteArray before = rig.folder.readBytes(QStringLiteral("sys.ini"));
    rig.controller->ColourItem(-1);
    rig.controller->ColourItem(10);
    QCOMPARE(rig.folder.readBytes(QStringLiteral("sys.ini")), before);
    QCOMPARE(rig.scroll->value(), 0);
}

void TestAppearance::menuSkins_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    for (const MenuSkin &item : kMenuSkins) {
        const QString path = QString::fromUtf16(item.path);
        QTest::newRow(QString::fromUtf16(item.item).toUtf8().constData())
            << path << QFileInfo(QString(path).replace(u'\\', u'/')).completeBaseName();
    }
}

void TestAppearance::menuSkins()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    Rig rig({QStringLiteral("[Message to Display]"), QStringLiteral("color=0")});
    rig.controller->SelectSkin(path);
    QCOMPARE(rig.stored(QStringLiteral("skin")), path); // backslash and hyphen as in the menu table
    QVERIFY2(rig.skin->isLoaded(), qPrintable(rig.skin->loadError()));
    QCOMPARE(rig.skin->look()->name, name);
    QCOMPARE(rig.skin->loadedFile(),
             QFileInfo(rig.folder.filePath(QStringLiteral("Skins/") + name + ".skn")).absoluteFilePath());
    QVERIFY(!rig.isPlain());
    QCOMPARE(*Skin::lookFor(&rig.window), *rig.skin->look());
    QCOMPARE(rig.stored(QStringLiteral("color")), QStringLiteral("0"));
    QCOMPARE(rig.skin->hue(), 0);
}

void TestAppearance::skinTakesStoredHue()
{
    Rig rig;
    rig.controller->ColourItem(5);
    rig.controller->SelectSkin(QStringLiteral("Skins\\galaxy.skn"));
    QCOMPARE(rig.skin->hue(), 180);
    QCOMPARE(rig.stored(QStringLiteral("color")), QStringLiteral("0.5"));
    QCOMPARE(rig.skin->shownLook()->windowText, SkinFile::rotateHue(rig.skin->look()->windowText, 180));
}

void TestAppearance::skinWithUnusableColourKeepsHue()
{
    for (const QString colour : {"abc", "-1", "2", "", "1e999"}) {
        Rig rig;
        rig.skin->SetHue(77);
        rig.folder.writeIni({QStringLiteral("[Message to Display]"), QStringLiteral("color=") + colour});
        rig.controller->SelectSkin(QStringLiteral("Skins\\green.skn"));
        QVERIFY(rig.skin->isLoaded());
        QCOMPARE(rig.skin->hue(), 77);
        QCOMPARE(rig.stored(QStringLiteral("color")), colour);
        QCOMPARE(rig.scroll->value(), 0);
    }
}

void TestAppearance::badSkins_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content"); // written to Skins/bad.skn when not empty
    QTest::newRow("missing file") << "Skins\\nothing.skn" << QByteArray();
    QTest::newRow("empty path") << "" << QByteArray();
    QTest::newRow("blank path") << "   " << QByteArray();
    QTest::newRow("folder") << "Skins" << QByteArray();
    QTest::newRow("empty file") << "Skins\\bad.skn" << QByteArray("\x01");
    QTest::newRow("binary") << "Skins\\bad.skn" << QByteArray("[skin]\nname = x\n\0\xff\xfe", 18);
    QTest::newRow("not utf-8") << "Skins\\bad.skn" << QByteArray("[skin]\nname = \xb9\xe2\xc7\xfd\n");
    QTest::newRow("huge") << "Skins\\bad.skn" << QByteArray("[skin]\nname = huge\n") + QByteArray(300 * 1024, '#');
    QTest::newRow("broken") << "Skins\\bad.skn" << QByteArray("[skin]\nname = broken\n[label]\ntext = #12345\n");
    QTest::newRow("sys.ini as a skin") << "sys.ini" << QByteArray();
}

void TestAppearance::badSkins()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    Rig rig({QStringLiteral("[Message to Display]"), QStringLiteral("color=0.3")});
    if (content == "\x01")
        rig.folder.writeBytes(QStringLiteral("Skins/bad.skn"), QByteArray());
    else if (!content.isEmpty())
        rig.folder.writeBytes(QStringLiteral("Skins/bad.skn"), content);

    // From a good skin to the bad one: back to the plain look.
    rig.controller->SelectSkin(QStringLiteral("Skins\\metallic.skn"));
    QVERIFY(!rig.isPlain());
    rig.controller->SelectSkin(path);
    QVERIFY(!rig.skin->isLoaded());
    QVERIFY(!rig.skin->loadError().isEmpty());
    QVERIFY(rig.isPlain());
    QCOMPARE(rig.window.property(Skin::kWindowProperty).toBool(), true); // harmless mark stays
    QCOMPARE(rig.stored(QStringLiteral("skin")), path.isEmpty() ? QString() : path);
    QCOMPARE(rig.skin->hue(), 108);

    // The next start passes the same path again, and still starts plain.
    Rig next(QStringList{QStringLiteral("[Message to Display]"), QStringLiteral("skin=") + path});
    if (content == "\x01")
        next.folder.writeBytes(QStringLiteral("Skins/bad.skn"), QByteArray());
    else if (!content.isEmpty())
        next.folder.writeBytes(QStringLiteral("Skins/bad.skn"), content);
    next.controller->RestoreAppearance();
    QVERIFY(!next.skin->isLoaded());
    QVERIFY(next.isPlain());
}

void TestAppearance::restore_data()
{
    QTest::addColumn<QStringList>("ini");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("colour"); // "color" afterwards; null = absent
    const QString head = QStringLiteral("[Message to Display]");
    const QString metallic = QStringLiteral("skin=Skins\\metallic.skn");
    QTest::newRow("0.7") << QStringList{head, metallic, "color=0.7"} << true << 252 << 70 << " .7";
    QTest::newRow("scroll form .7") << QStringList{head, metallic, "color= .7"} << true << 252 << 70 << " .7";
    QTest::newRow("0.125") << QStringList{head, metallic, "color=0.125"} << true << 43 << 12 << " .12";
    QTest::newRow("0") << QStringList{head, metallic, "color=0"} << true << 0 << 0 << "0";
    QTest::newRow("1") << QStringList{head, metallic, "color=1"} << true << 360 << 100 << " 1";
    QTest::newRow("0.33") << QStringList{head, metallic, "color=0.33"} << true << 119 << 33 << " .33";
    QTest::newRow("exponent") << QStringList{head, metallic, "color=5e-2"} << true << 18 << 5 << " .05";
    QTest::newRow("color missing") << QStringList{head, metallic} << true << 0 << 0 << QString();
    QTest::newRow("color empty") << QStringList{head, metallic, "color="} << true << 0 << 0 << "";
    QTest::newRow("color abc") << QStringList{head, metallic, "color=abc"} << true << 0 << 0 << "abc";
    QTest::newRow("color -1") << QStringList{head, metallic, "color=-1"} << true << 0 << 0 << "-1";
    QTest::newRow("color 2") << QStringList{head, metallic, "color=2"} << true << 0 << 0 << "2";
    QTest::newRow("color 1.01") << QStringList{head, metallic, "color=1.01"} << true << 0 << 0 << "1.01";
    QTest::newRow("skin missing") << QStringList{head, "color=0.5"} << false << 180 << 50 << " .5";
    QTest::newRow("skin empty") << QStringList{head, "skin=", "color=0"} << false << 0 << 0 << "0";
    QTest::newRow("skin garbage") << QStringList{head, "skin=\\\\?*<>|", "color=0"} << false << 0 << 0 << "0";
    QTest::newRow("skin folder") << QStringList{head, "skin=Skins\\", "color=0"} << false << 0 << 0 << "0";
}

void TestAppearance::restore()
{
    QFETCH(QStringList, ini);
    QFETCH(bool, loaded);
    QFETCH(int, hue);
    QFETCH(int, position);
    QFETCH(QString, colour);
    Rig rig(ini);
    const QString skinBefore = rig.stored(QStringLiteral("skin"));
    rig.controller->RestoreAppearance();
    QCOMPARE(rig.skin->isLoaded(), loaded);
    QCOMPARE(rig.isPlain(), !loaded);
    QCOMPARE(rig.skin->hue(), hue);
    QCOMPARE(rig.scroll->value(), position);
    QCOMPARE(rig.stored(QStringLiteral("color")), colour);
    QCOMPARE(rig.stored(QStringLiteral("skin")), skinBefore);
}

void TestAppearance::applyStoredToSecondWindow()
{
    Rig rig({QStringLiteral("[Message to Display]"), QStringLiteral("skin=Skins\\Web-II.skn"),
             QStringLiteral("color= .25")});
    const QByteArray before = rig.folder.readBytes(QStringLiteral("sys.ini"));
    QWidget web;
    Skin webSkin(&web);
    ApplyStoredAppearance(&web, webSkin, ModIni(rig.folder.path()));
    QVERIFY(webSkin.isLoaded());
    QCOMPARE(webSkin.look()->name, QStringLiteral("Web-II"));
    QCOMPARE(webSkin.hue(), 90);
    QVERIFY(Skin::lookFor(&web));
    QCOMPARE(web.palette().color(QPalette::WindowText), webSkin.shownLook()->windowText);
    QVERIFY(rig.isPlain()); // the main window is not touched
    QCOMPARE(rig.folder.readBytes(QStringLiteral("sys.ini")), before);
}

void TestAppearance::relativePaths()
{
    Rig rig;
    rig.folder.writeBytes(QStringLiteral("Skins/mine.skn"), smallSkin(QStringLiteral("program folder")));
    // Only in the program folder: found there.
    rig.skin->LoadSkin(QStringLiteral("Skins\\mine.skn"));
    QVERIFY(rig.skin->isLoaded());
    QCOMPARE(rig.skin->look()->name, QStringLiteral("program folder"));
    // Also in the current folder: that one wins.
    QDir(rig.elsewhere.path()).mkpath(QStringLiteral("Skins"));
    QFile file(rig.elsewhere.filePath(QStringLiteral("Skins/mine.skn")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(smallSkin(QStringLiteral("current folder")));
    file.close();
    rig.skin->LoadSkin(QStringLiteral("Skins\\mine.skn"));
    QCOMPARE(rig.skin->look()->name, QStringLiteral("current folder"));
    // An absolute path, with backslashes or not.
    const QString absolute = rig.folder.filePath(QStringLiteral("Skins/mine.skn"));
    rig.skin->LoadSkin(QString(absolute).replace(u'/', u'\\'));
    QCOMPARE(rig.skin->look()->name, QStringLiteral("program folder"));
    // A file whose own name holds a backslash.
    rig.folder.writeBytes(QStringLiteral("odd\\name.skn"), smallSkin(QStringLiteral("odd")));
    rig.skin->LoadSkin(rig.folder.filePath(QStringLiteral("odd\\name.skn")));
    QCOMPARE(rig.skin->look()->name, QStringLiteral("odd"));
}

void TestAppearance::openSkinCancel()
{
    Rig rig({QStringLiteral("[Message to Display]"), QStringLiteral("skin=Skins\\metallic.skn"),
             QStringLiteral("color=0.2")});
    rig.controller->RestoreAppearance();
    const QByteArray before = rig.folder.readBytes(QStringLiteral("sys.ini"));
    const QString current = QDir::currentPath();
    const QPalette palette = rig.window.palette();

    MessageBoxAnswerer answerer;
    QString title, filter;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    answerer.setOtherModalHandler([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            title = dialog->windowTitle();
            filter = dialog->nameFilters().join(u';');
            mode = dialog->fileMode();
            dialog->reject();
        }
    });
    rig.controller->OtherSkins();
    QCOMPARE(title, QStringLiteral("Open Skin"));
    QCOMPARE(filter, QStringLiteral("Skin files (*.skn)"));
    QCOMPARE(mode, QFileDialog::ExistingFile);
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(rig.folder.readBytes(QStringLiteral("sys.ini")), before);
    QCOMPARE(QDir::currentPath(), current);
    QCOMPARE(rig.window.palette(), palette);
    QCOMPARE(Skin::lookFor(&rig.window)->name, QStringLiteral("metallic"));
    QCOMPARE(rig.skin->look()->name, QStringLiteral("metallic"));
}

// The Open Skin dialog is drawn in the skin and hue of the window it is opened
// over, down to its buttons and boxes.
void TestAppearance::openSkinDialogTakesSkin()
{
    Rig rig({QStringLiteral("[Message to Display]"), QStringLiteral("skin=Skins\\galaxy.skn"),
             QStringLiteral("color=0.5")});
    rig.controller->RestoreAppearance();
    const Look shown = *rig.skin->shownLook();
    QCOMPARE(rig.skin->hue(), 180);
    MessageBoxAnswerer answerer;
    const Look *seen = nullptr;
    QPalette dialogPalette, buttonPalette;
    QImage shot;
    answerer.setOtherModalHandler([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            seen = Skin::lookFor(dialog);
            dialogPalette = dialog->palette();
            shot = dialog->grab().toImage();
            dialog->reject();
        }
    });
    rig.controller->OtherSkins();
    QVERIFY(seen);
    QCOMPARE(*seen, shown);
    QCOMPARE(dialogPalette.color(QPalette::Window), shown.windowBackground.average());
    QCOMPARE(dialogPalette.color(QPalette::WindowText), shown.windowText);
    QCOMPARE(dialogPalette.color(QPalette::Base), shown.editBackground.average());
    QCOMPARE(dialogPalette.color(QPalette::ButtonText), shown.buttonText);
    // The skin's window gradient under the dialog: its first colour along the top edge.
    const QColor top = shot.pixelColor(shot.width() / 2, 0);
    const QColor first = shown.windowBackground.stops.first();
    QVERIFY2(std::abs(top.red() - first.red()) <= 10 && std::abs(top.green() - first.green()) <= 10 &&
                 std::abs(top.blue() - first.blue()) <= 10,
             qPrintable(top.name() + QStringLiteral(" against ") + first.name()));
}

void TestAppearance::openSkinChoose()
{
    Rig rig({QStringLiteral("[Message to Display]"), QStringLiteral("color=0.4")});
    const QString chosen = rig.folder.filePath(QStringLiteral("my skin.skn"));
    rig.folder.writeBytes(QStringLiteral("my skin.skn"), smallSkin(QStringLiteral("chosen")));
    const QString current = QDir::currentPath();
    MessageBoxAnswerer answerer;
    answerer.setOtherModalHandler([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            chooseInDialog(dialog, chosen);
        }
    });
    rig.controller->OtherSkins();
    QCOMPARE(rig.stored(QStringLiteral("skin")), chosen);
    QVERIFY(rig.skin->isLoaded());
    QCOMPARE(rig.skin->look()->name, QStringLiteral("chosen"));
    QCOMPARE(rig.skin->hue(), 144);
    QCOMPARE(QDir::currentPath(), current);

    // The stored full path is what the next start loads.
    Rig next(QStringList{QStringLiteral("[Message to Display]"), QStringLiteral("skin=") + chosen});
    next.controller->RestoreAppearance();
    QCOMPARE(next.skin->look()->name, QStringLiteral("chosen"));
}

void TestAppearance::openSkinTooLongPath()
{
    Rig rig({QStringLiteral("[Message to Display]"), QStringLiteral("color=0.4")});
    QString relative = QStringLiteral("d");
    while (rig.folder.filePath(relative).size() < 240)
        relative += QStringLiteral("/") + QString(40, u'x');
    QVERIFY(QDir().mkpath(rig.folder.filePath(relative)));
    const QString chosen = rig.folder.filePath(relative + QStringLiteral("/long.skn"));
    QVERIFY(chosen.size() > Appearance::kMaxSkinPathLength);
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(smallSkin(QStringLiteral("long")));
    file.close();
    const QByteArray before = rig.folder.readBytes(QStringLiteral("sys.ini"));
    MessageBoxAnswerer answerer;
    bool shown = false;
    answerer.setOtherModalHandler([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            shown = true;
            chooseInDialog(dialog, chosen);
        }
    });
    rig.controller->OtherSkins();
    QVERIFY(shown);
    QCOMPARE(answerer.count(), 0); // the dialog took the file: no "not found" box
    QVERIFY(!rig.skin->isLoaded());
    QCOMPARE(rig.folder.readBytes(QStringLiteral("sys.ini")), before);
}

void TestAppearance::hueRotation_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("degrees");
    QTest::addColumn<int>("hue"); // of the result; -1 for none (grey)
    QTest::newRow("red 120") << "#ff0000" << 120 << 120;
    QTest::newRow("green 120") << "#00ff00" << 120 << 240;
    QTest::newRow("blue 120") << "#0000ff" << 120 << 0;
    QTest::newRow("red 240") << "#ff0000" << 240 << 240;
    QTest::newRow("red -120") << "#ff0000" << -120 << 240;
    QTest::newRow("steel blue 180") << "#3a7bd5" << 180 << 35;
    QTest::newRow("pale yellow to blue") << "#fff7b8" << 180 << 233;
    QTest::newRow("navy 72") << "#1a1a4a" << 72 << 312;
    QTest::newRow("grey stays") << "#808080" << 120 << -1;
    QTest::newRow("white stays") << "#ffffff" << 200 << -1;
}

// The hue turns by the degrees asked for, and the lightness that text
// contrast depends on stays what it was.
void TestAppearance::hueRotation()
{
    QFETCH(QString, colour);
    QFETCH(int, degrees);
    QFETCH(int, hue);
    const QColor own = QColor::fromString(colour);
    const QColor turned = SkinFile::rotateHue(own, degrees);
    if (hue < 0) {
        QCOMPARE(turned, own);
        return;
    }
    const int off = std::abs(turned.hsvHue() - hue);
    QVERIFY2(std::min(off, 360 - off) <= 1, qPrintable(turned.name()));
    QVERIFY2(std::abs(SkinFile::relativeLuminance(turned) - SkinFile::relativeLuminance(own)) < 0.005,
             qPrintable(turned.name()));
    // 0 and whole turns give the very same colour.
    for (int whole : {0, 360, -360, 720})
        QCOMPARE(SkinFile::rotateHue(own, whole), own);
}

void TestAppearance::hueTurnsTheWindow()
{
    Rig rig;
    rig.controller->SelectSkin(QStringLiteral("Skins\\green.skn"));
    const Look own = *Skin::lookFor(&rig.window);
    const QPalette ownPalette = rig.window.palette();
    const Look look = *rig.skin->look();

    rig.skin->SetHue(120);
    QVERIFY(*Skin::lookFor(&rig.window) != own);
    QVERIFY(rig.window.palette() != ownPalette);
    QCOMPARE(rig.skin->shownLook()->frameTitleBackground.stops.first(),
             SkinFile::rotateHue(look.frameTitleBackground.stops.first(), 120));
    QCOMPARE(Skin::lookFor(&rig.window)->labelText, SkinFile::rotateHue(look.labelText, 120));
    QCOMPARE(rig.window.palette().color(QPalette::WindowText), SkinFile::rotateHue(look.windowText, 120));

    rig.skin->SetHue(360);
    QCOMPARE(*rig.skin->shownLook(), look);
    QCOMPARE(*Skin::lookFor(&rig.window), own);
    QCOMPARE(rig.window.palette(), ownPalette);
    rig.skin->SetHue(0);
    QCOMPARE(*Skin::lookFor(&rig.window), own);
    QCOMPARE(rig.skin->hue(), 0);
}

// A label in a frame takes the skin's label colour, one straight on the
// window the window's text colour, and both follow the hue.
void TestAppearance::skinLabelTakesLook()
{
    Rig rig;
    auto *frame = new QGroupBox(QStringLiteral("总价"), rig.client);
    auto *inFrame = new SkinLabel(QStringLiteral("数量"), frame);
    rig.folder.writeBytes(QStringLiteral("Skins/label.skn"),
                          "[skin]\nname = label\n[window]\ntext = #204060\n[label]\ntext = #c01020\n");
    rig.controller->SelectSkin(QStringLiteral("Skins\\label.skn"));
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    auto colourOf = [](SkinLabel *label) {
        label->ensurePolished();
        return label->palette().color(QPalette::WindowText).name();
    };
    QCOMPARE(colourOf(inFrame), QStringLiteral("#c01020"));
    QCOMPARE(colourOf(rig.label), QStringLiteral("#204060"));
    rig.skin->SetHue(120);
    QCOMPARE(colourOf(inFrame), SkinFile::rotateHue(QColor(0xc0, 0x10, 0x20), 120).name());
    QCOMPARE(colourOf(rig.label), SkinFile::rotateHue(QColor(0x20, 0x40, 0x60), 120).name());
    // The central widget is reached by the window's background.
    QVERIFY(rig.client->property(Skin::kClientProperty).toBool());
}

void TestAppearance::messageBoxTakesSkin_data()
{
    QTest::addColumn<QString>("path"); // empty: no skin
    QTest::addColumn<int>("hue");
    QTest::newRow("metallic") << "Skins\\metallic.skn" << 0;
    QTest::newRow("galaxy") << "Skins\\galaxy.skn" << 0;
    QTest::newRow("galaxy, hue 180") << "Skins\\galaxy.skn" << 180;
    QTest::newRow("no skin") << "" << 0;
}

// A message box the window opens is drawn in the window's skin and hue: its
// background is the skin's window gradient, its text the skin's text colour,
// its button the skin's button; with no skin it is plain.
void TestAppearance::messageBoxTakesSkin()
{
    QFETCH(QString, path);
    QFETCH(int, hue);
    Rig rig;
    rig.controller->SelectSkin(path);
    rig.skin->SetHue(hue);
    QCOMPARE(rig.skin->isLoaded(), !path.isEmpty());
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));

    QImage box, button;
    QPalette boxPalette, labelPalette;
    bool skinned = true;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible())
            return;
        poll.stop();
        skinned = Skin::lookFor(shown) != nullptr;
        boxPalette = shown->palette();
        if (auto *label = shown->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            labelPalette = label->palette();
        box = shown->grab().toImage();
        button = shown->button(QMessageBox::Ok)->grab().toImage();
        shown->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    Ui::showMessage(&rig.window, QStringLiteral("文档已建立：C:\\配置.txt"), Ui::kProgramTitle);
    QVERIFY(!box.isNull());

    auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 10 && std::abs(a.green() - b.green()) <= 10 &&
               std::abs(a.blue() - b.blue()) <= 10;
    };
    auto check = [&](const QColor &seen, const QColor &expected, const char *what) {
        QVERIFY2(
            near(seen, expected),
            qPrintable(QStringLiteral("%1: %2, expected %3").arg(QLatin1String(what), seen.name(), expected.name())));
    };
    if (path.isEmpty()) {
        QVERIFY(!skinned);
        QCOMPARE(boxPalette, QApplication::palette(QStringLiteral("QMessageBox").toLatin1().constData()));
        check(box.pixelColor(1, 1), boxPalette.color(QPalette::Window), "plain background");
        return;
    }
    QVERIFY(skinned);
    const Look look = SkinFile::rotated(*rig.skin->look(), hue);
    QCOMPARE(boxPalette.color(QPalette::WindowText), look.windowText);
    QCOMPARE(boxPalette.color(QPalette::Window), look.windowBackground.average());
    QCOMPARE(labelPalette.color(QPalette::WindowText), look.windowText);
    QCOMPARE(boxPalette.color(QPalette::ButtonText), look.buttonText);
    // The gradient runs from its first colour at the top to its last at the bottom.
    check(box.pixelColor(1, 0), look.windowBackground.stops.first(), "background at the top");
    check(box.pixelColor(1, box.height() - 1), look.windowBackground.stops.last(), "background at the bottom");
    // The button's middle colour halfway down, inside its border and clear of
    // the default button's mark and the focus ring.
    const QList<QColor> &face = look.buttonBackground.stops;
    const QColor middle = face.size() % 2 ? face[face.size() / 2] : look.buttonBackground.average();
    check(button.pixelColor(8, button.height() / 2), middle, "button face");
    // The border stays the skin's, focused or not: the focus shows inside it.
    check(button.pixelColor(0, button.height() / 2), look.buttonBorder, "button border");
}

// A window nobody opened and with no engine of its own (the About box) has its
// buttons drawn in the skin shown last, and in the plain look once that is gone.
void TestAppearance::windowOfNobodyTakesLastSkin()
{
    Rig rig;
    rig.controller->SelectSkin(QStringLiteral("Skins\\green.skn"));
    rig.skin->SetHue(120);
    QWidget stray;
    auto *button = new QPushButton(QStringLiteral("EXIT"), &stray);
    button->setGeometry(10, 10, 60, 25);
    stray.resize(80, 45);
    stray.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stray));
    const Look shown = *rig.skin->shownLook();
    QCOMPARE(*Skin::lookFor(button), shown);
    const QList<QColor> &face = shown.buttonBackground.stops;
    QCOMPARE(face.size(), 3);
    QColor seen = button->grab().toImage().pixelColor(4, button->height() / 2);
    QVERIFY2(std::abs(seen.red() - face[1].red()) <= 10 && std::abs(seen.green() - face[1].green()) <= 10 &&
                 std::abs(seen.blue() - face[1].blue()) <= 10,
             qPrintable(seen.name() + QStringLiteral(" against ") + face[1].name()));

    rig.controller->SelectSkin(QString());
    QVERIFY(!Skin::lookFor(button));
    seen = button->grab().toImage().pixelColor(4, button->height() / 2);
    QVERIFY2(std::abs(seen.green() - face[1].green()) > 10 || std::abs(seen.red() - face[1].red()) > 10,
             qPrintable(seen.name()));
}

void TestAppearance::parser_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("error"); // part of the first error
    const QByteArray head = "[skin]\nname = t\n";
    QTest::newRow("name only") << head << true << "";
    QTest::newRow("CR LF, BOM, comments, case")
        << QByteArray("\xef\xbb\xbf# c\r\n; c\r\n[SKIN]\r\nName = t\r\n[Label]\r\nTEXT = #ABC\r\n") << true << "";
    QTest::newRow("CR only") << QByteArray("[skin]\rname = t\r[edit]\rradius = 3\r") << true << "";
    QTest::newRow("gradient of eight")
        << head + "[window]\nbackground = gradient(#000,#111,#222,#333,#444,#555,#666,#777)\n"
        << true << "";
    QTest::newRow("empty") << QByteArray() << false << "no name";
    QTest::newRow("no name") << QByteArray("[window]\ntext = #000000\n") << false << "no name";
    QTest::newRow("unknown section") << head + "[title]\nx = 1\n" << false << "unknown section";
    QTest::newRow("unknown key") << head + "[label]\nshadow = #000\n" << false << "unknown key";
    QTest::newRow("outside section") << QByteArray("name = t\n") << false << "outside";
    QTest::newRow("no equals") << head + "[label]\ntext #000\n" << false << "expected key";
    QTest::newRow("unclosed section") << QByteArray("[skin\nname = t\n") << false << "closing";
    QTest::newRow("twice") << head + "[label]\ntext = #000\ntext = #fff\n" << false << "twice";
    QTest::newRow("bad colour") << head + "[label]\ntext = #12345\n" << false << "must be a colour";
    QTest::newRow("named colour") << head + "[label]\ntext = red\n" << false << "must be a colour";
    QTest::newRow("gradient of one") << head + "[window]\nbackground = gradient(#000)\n" << false << "must be";
    QTest::newRow("gradient of nine")
        << head + "[window]\nbackground = gradient(#000,#111,#222,#333,#444,#555,#666,#777,#888)\n"
        << false << "must be";
    QTest::newRow("gradient unclosed") << head + "[window]\nbackground = gradient(#000, #fff\n" << false << "must be";
    QTest::newRow("radius too big") << head + "[edit]\nradius = 33\n" << false << "must be whole";
    QTest::newRow("radius negative") << head + "[edit]\nradius = -1\n" << false << "must be whole";
    QTest::newRow("size too small") << head + "[label]\nsize = 5.99\n" << false << "font size";
    QTest::newRow("flag") << head + "[label]\nbold = maybe\n" << false << "yes or no";
    QTest::newRow("font breaking out of the sheet") << head + "[label]\nfont = A\"; } QWidget { color: red\n"
                                                    << false << "must be a text";
    QTest::newRow("empty value") << head + "[label]\ntext =\n" << false << "must be";
    QTest::newRow("NUL") << QByteArray("[skin]\nname = t\n\0", 17) << false << "binary";
    QTest::newRow("not UTF-8") << QByteArray("[skin]\nname = \xff\n") << false << "UTF-8";
    QTest::newRow("too large") << head + QByteArray(SkinFile::kMaxBytes, '#') << false << "larger";
}

void TestAppearance::parser()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, error);
    const SkinFile::Result result = SkinFile::parse(bytes);
    QCOMPARE(result.look.has_value(), valid);
    if (valid) {
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.look->name, QStringLiteral("t"));
    } else {
        QVERIFY(!result.errors.isEmpty());
        QVERIFY2(result.errors.first().contains(error), qPrintable(result.errors.first()));
    }
}

void TestAppearance::shippedSkins_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(kSkinsSource).entryList({QStringLiteral("*.skn")});
    QCOMPARE(files.size(), qsizetype(kMenuSkins.size()));
    for (const QString &file : files)
        QTest::newRow(file.toUtf8().constData()) << file;
}

// Every shipped skin parses without a single error, sets every key the format
// has, and keeps its texts readable on their backgrounds in every menu hue.
void TestAppearance::shippedSkins()
{
    QFETCH(QString, file);
    QFile f(kSkinsSource + u'/' + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const SkinFile::Result result = SkinFile::parse(f.readAll());
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join(u'\n')));
    QVERIFY(result.look);
    QCOMPARE(result.look->name, QFileInfo(file).completeBaseName());
    const Look &own = *result.look;
    for (const auto &paint :
         {own.windowBackground, own.frameBackground, own.buttonBackground, own.editBackground, own.menuBackground})
        QVERIFY(paint.isSet());
    QVERIFY(own.labelText.isValid() && own.editText.isValid() && own.buttonText.isValid() && own.menuText.isValid());

    for (int position = 0; position <= 100; position += 2) {
        const int hue = Appearance::hueOf(position / 100.0);
        const Look l = SkinFile::rotated(own, hue);
        struct Pair
        {
            const char *what = nullptr;
            QColor text, back;
            double least = 0;
        };
        const Pair pairs[] = {
            {"label on frame", l.labelText, l.frameBackground.average(), 4.5},
            {"label on window", l.windowText, l.windowBackground.average(), 4.5},
            {"edit text", l.editText, l.editBackground.average(), 7.0},
            {"blue discount on edit", QColor(0, 0, 255), l.editBackground.average(), 4.5},
            {"list text", l.listText, l.listBackground, 7.0},
            {"list selection", l.listSelectionText, l.listSelection, 3.0},
            {"button text", l.buttonText, l.buttonBackground.average(), 3.0},
            {"menu text", l.menuText, l.menuBackground.average(), 4.5},
            {"menu popup text", l.menuPopupText, l.menuPopup, 4.5},
            {"menu selection", l.menuSelectionText, l.menuSelection, 3.0},
            {"frame title", l.frameTitle,
             l.frameTitleBackground.isSet() ? l.frameTitleBackground.average() : l.frameBackground.average(), 3.0},
        };
        for (const Pair &p : pairs) {
            const double ratio = contrast(p.text, p.back);
            QVERIFY2(ratio >= p.least, qPrintable(QStringLiteral("%1 at hue %2: %3 on %4 = %5")
                                                      .arg(QLatin1String(p.what))
                                                      .arg(hue)
                                                      .arg(p.text.name(), p.back.name())
                                                      .arg(ratio, 0, 'f', 2)));
        }
    }
}

namespace {

// The shipped skins, each at hue 0 and at the nine steps of the colour menu.
struct SkinAtHue
{
    QString file;
    int hue;
};

QList<SkinAtHue> shippedAtEveryHue()
{
    QList<SkinAtHue> all;
    for (const MenuSkin &skin : kMenuSkins) {
        const QString file = QFileInfo(QString::fromUtf16(skin.path).replace(u'\\', u'/')).fileName();
        all.append({file, 0});
        for (const MenuHue &hue : kMenuHues)
            if (hue.hue != 360)
                all.append({file, hue.hue});
    }
    return all;
}

// A window laid out as the main window is: a frame on the client area, and in
// it a button, a price box, a model list and a scroll bar of the sizes the main
// window gives them, with a second button to take the focus away.
struct StateRig
{
    explicit StateRig(const QString &skinFile)
    {
        window.setObjectName(QStringLiteral("Form1"));
        auto *file = window.menuBar()->addMenu(QStringLiteral("文件(&F)"));
        file->addAction(QStringLiteral("计算(&J)"));
        window.menuBar()->addMenu(QStringLiteral("更换皮肤(&S)"));
        window.menuBar()->addMenu(QStringLiteral("主题颜色(&C)"));
        client = new QWidget(&window);
        window.setCentralWidget(client);
        frame = new QGroupBox(QStringLiteral("主要配件"), client);
        frame->setGeometry(8, 8, 380, 220);
        button = new QPushButton(QStringLiteral("计算"), frame);
        button->setGeometry(16, 28, 81, 25);
        other = new QPushButton(QStringLiteral("清除"), frame);
        other->setGeometry(200, 28, 81, 25);
        box = new QLineEdit(QStringLiteral("2199"), frame);
        box->setGeometry(16, 68, 65, 18);
        list = new QComboBox(frame);
        list->setEditable(true);
        list->addItems({QStringLiteral("Intel 酷睿 i5"), QStringLiteral("AMD 锐龙 5")});
        list->setGeometry(16, 100, 185, 20);
        scroll = new QScrollBar(Qt::Vertical, frame);
        scroll->setFocusPolicy(Qt::StrongFocus);
        scroll->setRange(0, 100);
        scroll->setGeometry(340, 28, 17, 150);
        label = new SkinLabel(QStringLiteral("品牌型号"), frame);
        label->setGeometry(16, 136, 100, 17);
        fixed = new QComboBox(frame);
        fixed->addItem(QStringLiteral("Skin files (*.skn)"));
        fixed->setGeometry(16, 164, 185, 22);
        files = new QListWidget(frame);
        files->addItems({QStringLiteral("galaxy.skn"), QStringLiteral("metallic.skn"), QStringLiteral("green.skn")});
        files->setGeometry(210, 68, 120, 70);
        window.resize(400, 300);
        skin = new Skin(&window);
        skin->LoadSkin(skinFile);
        skin->ApplySkin(&window);
        window.show();
        window.activateWindow();
    }

    bool ready() { return QTest::qWaitForWindowActive(&window); }

    // What the window shows of widget, with margin pixels round it.
    QImage shot(const QWidget *widget, int margin = 0)
    {
        const QRect r(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        return shot(r.adjusted(-margin, -margin, margin, margin));
    }
    // What the window shows of an area of it.
    QImage shot(const QRect &area)
    {
        QApplication::processEvents();
        return window.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    }

    QMainWindow window;
    QWidget *client = nullptr;
    QGroupBox *frame = nullptr;
    QPushButton *button = nullptr;
    QPushButton *other = nullptr;
    QLineEdit *box = nullptr;
    QComboBox *list = nullptr;
    QComboBox *fixed = nullptr;
    QListWidget *files = nullptr;
    QScrollBar *scroll = nullptr;
    SkinLabel *label = nullptr;
    Skin *skin = nullptr;
};

QColor at(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// What a change of state shows, pixel by pixel: the pixels that stand out at
// least 3:1 from the same pixels before (the indicator), whether they run
// along all four sides of the control (which sits margin pixels inside the
// pictures), and how many of the indicator's edges against the pixels round
// it stand out 3:1 too.
struct Indicator
{
    int pixels = 0;
    int perimeter = 0;
    double sides = 0;        // the least share of the middle of a side that the indicator runs along
    double topAndBottom = 0; // the same of the long sides alone
    double neighbours = 1;   // the share of its edges that stand out 3:1 from what is next to them

    QString describe() const
    {
        return QStringLiteral("%1 indicator pixels (perimeter %2), sides %3, neighbours %4")
            .arg(pixels)
            .arg(perimeter)
            .arg(sides, 0, 'f', 2)
            .arg(neighbours, 0, 'f', 2);
    }
    // A ring of at least three quarters of a two-pixel line round the control,
    // along every side, standing out from what is next to it.
    bool visible() const { return pixels >= perimeter * 3 / 2 && sides >= 0.9 && neighbours >= 0.9; }
};

Indicator indicatorOf(const QImage &before, const QImage &after, int margin)
{
    Indicator result;
    const int w = after.width(), h = after.height();
    QList<bool> marked(qsizetype(w) * h, false);
    auto isMarked = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && marked[qsizetype(y) * w + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (contrast(at(before, x, y), at(after, x, y)) >= 3.0) {
                marked[qsizetype(y) * w + x] = true;
                ++result.pixels;
            }
    const int cw = w - 2 * margin, ch = h - 2 * margin;
    result.perimeter = 2 * (cw + ch);
    auto share = [&](bool across, int from, int to) {
        // across: columns of the top or bottom third; else rows of the left or right third
        const int length = across ? cw : ch;
        int covered = 0, counted = 0;
        for (int i = length / 4; i < length - length / 4; ++i) {
            bool found = false;
            for (int j = from; j < to && !found; ++j)
                found = across ? isMarked(margin + i, margin + j) : isMarked(margin + j, margin + i);
            covered += found;
            ++counted;
        }
        return counted ? double(covered) / counted : 0.0;
    };
    result.topAndBottom = std::min(share(true, 0, ch / 3), share(true, ch - ch / 3, ch));
    result.sides = std::min({result.topAndBottom, share(false, 0, cw / 3), share(false, cw - cw / 3, cw)});
    int edges = 0, standing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!isMarked(x, y))
                continue;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || isMarked(nx, ny))
                    continue;
                ++edges;
                standing += contrast(at(after, x, y), at(after, nx, ny)) >= 3.0;
            }
        }
    result.neighbours = edges ? double(standing) / edges : 1.0;
    return result;
}

// Text as a picture shows it against the same picture without the text: the
// colour of the strokes' cores and of the background under them, as medians.
struct Ink
{
    QList<QPoint> core;

    // The pixels where text and background differ most: the cores of the strokes.
    static Ink of(const QImage &text, const QImage &empty)
    {
        Ink ink;
        double most = 0;
        for (int y = 0; y < text.height(); ++y)
            for (int x = 0; x < text.width(); ++x)
                most = std::max(most, contrast(at(text, x, y), at(empty, x, y)));
        for (int y = 0; y < text.height(); ++y)
            for (int x = 0; x < text.width(); ++x)
                if (most > 1.5 && contrast(at(text, x, y), at(empty, x, y)) >= 1 + (most - 1) * 0.85)
                    ink.core.append(QPoint(x, y));
        return ink;
    }
    // The median contrast over the cores between two pictures.
    double median(const QImage &a, const QImage &b) const
    {
        QList<double> ratios;
        for (const QPoint &p : core)
            ratios.append(contrast(at(a, p.x(), p.y()), at(b, p.x(), p.y())));
        if (ratios.isEmpty())
            return 0;
        std::sort(ratios.begin(), ratios.end());
        return ratios[ratios.size() / 2];
    }
};

// How far disabled text must stand from the enabled text where the enabled
// text has the given contrast on its background: 3:1 (the rule for what a
// change of state must show) where there is room for it, else near half the way.
double enoughApart(double enabledContrast)
{
    return std::min(3.0, 0.8 * std::sqrt(enabledContrast));
}

// Disabled text stays readable.
constexpr double kLegible = 2.0;

// A skin file that sets just what is given, in a folder of its own.
QString writeSkin(QTemporaryDir &dir, const QByteArray &content)
{
    QString path = dir.filePath(QStringLiteral("part.skn"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// The least contrast of a text colour over the colours of a fill.
double least(const QColor &text, const QList<QColor> &under)
{
    double result = 21;
    for (const QColor &c : under)
        result = std::min(result, contrast(text, c));
    return result;
}

// Every text of a look on what it is drawn on, as the style paints it: on a
// gradient, the part of it that text sits over (the middle of a button, box or
// menu bar; anywhere on a window or frame).
struct TextPair
{
    const char *name;
    double worst;
};

// The colours a gradient runs through between two heights (0 top .. 1 bottom),
// its stops spread evenly from top to bottom: the two ends and the stops between.
QList<QColor> colours(const SkinFile::Paint &paint, double from = 0.0, double to = 1.0)
{
    const QList<QColor> &stops = paint.stops;
    if (stops.size() < 2)
        return stops;
    const qsizetype last = stops.size() - 1;
    auto at = [&](double y) {
        const double position = y * double(last);
        const qsizetype i = std::min(qsizetype(position), last - 1);
        const double t = position - double(i);
        const QColor a = stops[i], b = stops[i + 1];
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                                float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t));
    };
    QList<QColor> result{at(from), at(to)};
    for (qsizetype i = 1; i < last; ++i)
        if (double(i) / double(last) > from && double(i) / double(last) < to)
            result.append(stops[i]);
    return result;
}

QList<TextPair> textPairs(const Look &l)
{
    auto middle = [](const SkinFile::Paint &p) { return colours(p, 0.25, 0.75); };
    QList<QColor> faces = middle(l.buttonBackground) + middle(l.buttonHover) + middle(l.buttonPressed);
    const SkinFile::Paint &titleUnder = l.frameTitleBackground.isSet() ? l.frameTitleBackground : l.frameBackground;
    return {
        {"window", least(l.windowText, colours(l.windowBackground))},
        {"label", least(l.labelText, colours(l.frameBackground))},
        {"title", least(l.frameTitle, colours(titleUnder))},
        {"button", least(l.buttonText, faces)},
        {"box", least(l.editText, middle(l.editBackground))},
        {"list", least(l.listText, {l.listBackground})},
        {"menu bar", least(l.menuText, middle(l.menuBackground))},
        {"menu", least(l.menuPopupText, {l.menuPopup})},
        {"highlight",
         std::min({contrast(l.editSelectionText, l.editSelection), contrast(l.listSelectionText, l.listSelection),
                   contrast(l.menuSelectionText, l.menuSelection)})},
    };
}

} // namespace

// Item by item, the table of every shipped skin's text contrast: each text on
// what the style paints under it, at hue 0 and the nine hue steps. Body text
// needs 4.5:1.
void TestAppearance::contrastTable()
{
    QMap<QString, QMap<QString, double>> worst; // skin -> pair -> worst over hues
    QStringList order;
    for (const SkinAtHue &case_ : shippedAtEveryHue()) {
        // What the style paints from: the look it finds for a window with the skin.
        QWidget window;
        Skin skin(&window);
        skin.LoadSkin(kSkinsSource + u'/' + case_.file);
        QVERIFY2(skin.isLoaded(), qPrintable(case_.file));
        skin.ApplySkin(&window);
        skin.SetHue(case_.hue);
        QVERIFY(Skin::lookFor(&window));
        const Look shown = *Skin::lookFor(&window);
        for (const TextPair &pair : textPairs(shown)) {
            const QString name = QLatin1String(pair.name);
            if (!order.contains(name))
                order.append(name);
            double &w = worst[case_.file][name];
            w = worst[case_.file].contains(name) && w > 0 ? std::min(w, pair.worst) : pair.worst;
        }
    }
    QString table = QStringLiteral("%1").arg(QString(), -14);
    for (const QString &name : order)
        table += QStringLiteral("%1").arg(name, 10);
    QStringList failures;
    for (auto it = worst.cbegin(); it != worst.cend(); ++it) {
        table += u'\n' + QStringLiteral("%1").arg(QFileInfo(it.key()).completeBaseName(), -14);
        for (const QString &name : order) {
            const double ratio = it.value().value(name);
            table += QStringLiteral("%1").arg(ratio, 10, 'f', 2);
            if (ratio < 4.5)
                failures.append(QStringLiteral("%1 %2 %3").arg(it.key(), name).arg(ratio, 0, 'f', 2));
        }
    }
    qInfo().noquote() << "worst contrast over hue 0 and the nine steps\n" + table;
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
}

void TestAppearance::focusVisible()
{
    for (const SkinAtHue &case_ : shippedAtEveryHue()) {
        StateRig rig(kSkinsSource + u'/' + case_.file);
        QVERIFY(rig.ready());
        rig.skin->SetHue(case_.hue);
        const QString where = QStringLiteral("%1 at hue %2: ").arg(case_.file).arg(case_.hue);
        // What changes in area of the window (margin pixels round the control's own part of
        // it) when the focus moves to control from another; nothing when it does not move.
        auto indicatorFor = [&](QWidget *control, const QRect &area, int margin) -> std::optional<Indicator> {
            rig.other->setFocus();
            const QImage before = rig.shot(area);
            control->setFocus();
            if (!control->hasFocus())
                return std::nullopt;
            return indicatorOf(before, rig.shot(area), margin);
        };
        for (QWidget *control : std::initializer_list<QWidget *>{rig.button, rig.box, rig.list, rig.scroll}) {
            const QRect area = QRect(control->mapTo(&rig.window, QPoint(0, 0)), control->size()).adjusted(-2, -2, 2, 2);
            const std::optional<Indicator> found = indicatorFor(control, area, 2);
            const QString name = where + QLatin1String(control->metaObject()->className());
            QVERIFY2(found, qPrintable(name + QStringLiteral(" takes no focus")));
            QVERIFY2(found->visible(), qPrintable(name + u' ' + found->describe()));
        }
        // A list's current entry (the file lists of the Open Skin dialog), picked or not.
        for (const bool picked : {false, true}) {
            rig.files->setCurrentRow(1, picked ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear);
            const QRect entry = rig.files->visualItemRect(rig.files->currentItem());
            const QRect area(rig.files->viewport()->mapTo(&rig.window, entry.topLeft()), entry.size());
            const std::optional<Indicator> found = indicatorFor(rig.files, area, 0);
            const QString name = where + (picked ? "picked" : "unpicked") + " list entry";
            QVERIFY2(found, qPrintable(name + QStringLiteral(": the list takes no focus")));
            QVERIFY2(found->visible(), qPrintable(name + u' ' + found->describe()));
        }
        // The default button of a dialog, against the same button that is not the default.
        QDialog dialog(&rig.window);
        dialog.resize(200, 60);
        auto *ok = new QPushButton(QStringLiteral("确定"), &dialog);
        ok->setGeometry(20, 18, 75, 23);
        ok->setFocusPolicy(Qt::NoFocus);
        dialog.show();
        QApplication::processEvents();
        auto grab = [&] {
            QApplication::processEvents();
            return dialog.grab(ok->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage plainButton = grab();
        ok->setDefault(true);
        const QImage defaultButton = grab();
        const Indicator mark = indicatorOf(plainButton, defaultButton, 0);
        // A line round it that stands out from its fill: along the top and the bottom
        // at least, as rounded ends leave little straight side.
        QVERIFY2(mark.pixels >= mark.perimeter * 7 / 10 && mark.topAndBottom >= 0.9,
                 qPrintable(where + QStringLiteral("default button ") + mark.describe()));
        dialog.hide();
    }
}

// The drop-down arrow of a list as the window shows it: a small picture round
// the arrow and the same picture filled with the button face beside it.
struct ArrowShot
{
    QImage arrow;
    QImage face;
};

ArrowShot arrowOf(StateRig &rig, QComboBox *combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
    // The button sits clear of the border and the focus ring, the arrow in its middle.
    const int clear = 5;
    const QPoint centre = arrow.intersected(combo->rect().adjusted(clear, clear, -clear, -clear)).center();
    ArrowShot shot;
    shot.arrow = rig.shot(combo).copy(centre.x() - 6, centre.y() - 3, 13, 7);
    // A face may be a gradient: each row of it as it shows beside the arrow.
    shot.face = QImage(shot.arrow.size(), QImage::Format_RGB32);
    for (int y = 0; y < shot.face.height(); ++y)
        for (int x = 0; x < shot.face.width(); ++x)
            shot.face.setPixel(x, y, shot.arrow.pixel(0, y));
    return shot;
}

void TestAppearance::disabledFainter()
{
    for (const SkinAtHue &case_ : shippedAtEveryHue()) {
        StateRig rig(kSkinsSource + u'/' + case_.file);
        QVERIFY(rig.ready());
        rig.skin->SetHue(case_.hue);
        const QString where = QStringLiteral("%1 at hue %2: ").arg(case_.file).arg(case_.hue);
        rig.other->setFocus();
        struct Control
        {
            QWidget *widget;
            std::function<void(const QString &)> setText;
        };
        const Control controls[] = {
            {rig.button, [&](const QString &t) { rig.button->setText(t); }},
            {rig.box, [&](const QString &t) { rig.box->setText(t); }},
            {rig.label, [&](const QString &t) { rig.label->setCaption(t); }},
            {rig.fixed, [&](const QString &t) { rig.fixed->setItemText(0, t); }},
        };
        for (const Control &c : controls) {
            const QString name = where + QLatin1String(c.widget->metaObject()->className());
            c.setText(QString());
            const QImage empty = rig.shot(c.widget);
            c.setText(QStringLiteral("计算电脑"));
            const QImage enabled = rig.shot(c.widget);
            c.widget->setEnabled(false);
            const QImage disabled = rig.shot(c.widget);
            c.setText(QString());
            const QImage disabledEmpty = rig.shot(c.widget);
            c.widget->setEnabled(true);
            const Ink ink = Ink::of(enabled, empty);
            QVERIFY2(!ink.core.isEmpty(), qPrintable(name));
            const double apart = ink.median(enabled, disabled);
            const double legible = ink.median(disabled, disabledEmpty);
            const double need = enoughApart(ink.median(enabled, empty));
            QVERIFY2(apart >= need && legible >= kLegible,
                     qPrintable(name + QStringLiteral(": disabled text %1:1 from enabled, %2:1 on its background")
                                           .arg(apart, 0, 'f', 2)
                                           .arg(legible, 0, 'f', 2)));
        }
        // A list's arrow fades as its text does.
        {
            const ArrowShot enabled = arrowOf(rig, rig.fixed);
            rig.fixed->setEnabled(false);
            const ArrowShot disabled = arrowOf(rig, rig.fixed);
            rig.fixed->setEnabled(true);
            // The arrow is a few pixels, most of them smoothed at its edges: it is
            // read at its most covered pixel, where it shows its own colour.
            QPoint core;
            double most = 0;
            for (int y = 0; y < enabled.arrow.height(); ++y)
                for (int x = 0; x < enabled.arrow.width(); ++x)
                    if (const double c = contrast(at(enabled.arrow, x, y), at(enabled.face, x, y)); c > most)
                        most = c, core = QPoint(x, y);
            QVERIFY2(most > 1.5, qPrintable(where + QStringLiteral("no arrow")));
            const double apart =
                contrast(at(enabled.arrow, core.x(), core.y()), at(disabled.arrow, core.x(), core.y()));
            const double legible = contrast(at(disabled.arrow, core.x(), core.y()), at(disabled.face, 0, core.y()));
            const double need = enoughApart(most);
            QVERIFY2(apart >= need && legible >= kLegible,
                     qPrintable(where + QStringLiteral("arrow: disabled %1:1 from enabled, %2:1 on its button")
                                            .arg(apart, 0, 'f', 2)
                                            .arg(legible, 0, 'f', 2)));
        }
        // A menu's disabled item against its enabled one.
        QMenu menu(&rig.window);
        QAction *on = menu.addAction(QStringLiteral("后退后退"));
        QAction *off = menu.addAction(QStringLiteral("后退后退"));
        off->setEnabled(false);
        menu.addAction(QString());
        menu.popup(rig.window.mapToGlobal(QPoint(20, 20)));
        QApplication::processEvents();
        const QImage picture = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
        menu.hide();
        const QRect first = menu.actionGeometry(on), second = menu.actionGeometry(off);
        const QImage enabled = picture.copy(first),
                     disabled = picture.copy(second.left(), second.top(), first.width(), first.height());
        const QImage empty(enabled.size(), QImage::Format_RGB32);
        QImage under = empty;
        under.fill(at(enabled, enabled.width() - 2, enabled.height() / 2));
        const Ink ink = Ink::of(enabled, under);
        QVERIFY2(!ink.core.isEmpty(), qPrintable(where + QStringLiteral("menu")));
        const double apart = ink.median(enabled, disabled);
        const double legible = ink.median(disabled, under);
        const double need = enoughApart(ink.median(enabled, under));
        QVERIFY2(apart >= need && legible >= kLegible,
                 qPrintable(where + QStringLiteral("menu: disabled %1:1 from enabled, %2:1 on the menu")
                                        .arg(apart, 0, 'f', 2)
                                        .arg(legible, 0, 'f', 2)));
    }
}

void TestAppearance::partialSkinFallsBack()
{
    QTemporaryDir dir;
    // Only a name: the plain grey look everywhere, not the toolkit's own grey.
    {
        StateRig rig(writeSkin(dir, "[skin]\nname = only a name\n"));
        QVERIFY(rig.ready());
        QVERIFY(rig.skin->isLoaded());
        const QImage window = rig.window.grab().toImage();
        QCOMPARE(at(window, rig.window.width() - 4, rig.window.height() - 4).name(), QStringLiteral("#d4d0c8"));
        const QImage inFrame = rig.shot(rig.frame);
        QCOMPARE(at(inFrame, rig.frame->width() - 8, rig.frame->height() - 8).name(), QStringLiteral("#d4d0c8"));
        QCOMPARE(rig.window.menuBar()->palette().color(QPalette::Window).name(), QStringLiteral("#d4d0c8"));
    }
    // Dark buttons with white text, nothing else: the rest keeps the plain
    // look, so the menu bar's text and a fixed list's text stay dark on light.
    {
        StateRig rig(writeSkin(dir, "[skin]\nname = dark buttons\n[button]\nbackground = #202020\ntext = #ffffff\n"));
        QVERIFY(rig.ready());
        QMenuBar *bar = rig.window.menuBar();
        const QRect item = bar->actionGeometry(bar->actions().first());
        const QImage picture = rig.shot(bar).copy(item);
        QImage under(picture.size(), QImage::Format_RGB32);
        under.fill(at(picture, 1, 1));
        const Ink menuInk = Ink::of(picture, under);
        QVERIFY(!menuInk.core.isEmpty());
        QVERIFY2(menuInk.median(picture, under) >= 4.5,
                 qPrintable(QStringLiteral("menu bar text %1:1").arg(menuInk.median(picture, under))));
        QCOMPARE(at(under, 0, 0).name(), QStringLiteral("#d4d0c8"));

        const QImage withText = rig.shot(rig.fixed);
        rig.fixed->setItemText(0, QString());
        const QImage without = rig.shot(rig.fixed);
        const Ink listInk = Ink::of(withText, without);
        QVERIFY(!listInk.core.isEmpty());
        QVERIFY2(listInk.median(withText, without) >= 4.5,
                 qPrintable(QStringLiteral("list text %1:1").arg(listInk.median(withText, without))));
        // The buttons are the skin's.
        const QImage button = rig.shot(rig.button);
        QCOMPARE(at(button, button.width() / 2, 3).name(), QStringLiteral("#202020"));
    }
}

// Skins that set a few fills and no text colours, as a user may write them:
// every text and arrow of the window reads at 4.5:1 or better on what the skin
// paints under it. Prints the worst contrast of each row.
void TestAppearance::partialSkinsLegible_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("black buttons, navy menu bar")
        << QByteArray("[button]\nbackground = #000000\n[menu]\nbackground = #000080\n");
    QTest::newRow("dark window and frames")
        << QByteArray("[window]\nbackground = #202020\n[frame]\nbackground = #181818\n");
    QTest::newRow("dark boxes") << QByteArray("[edit]\nbackground = #101010\n");
    QTest::newRow("dark gradient buttons") << QByteArray("[button]\nbackground = gradient(#303030, #000000)\n");
    QTest::newRow("dark grey everywhere")
        << QByteArray("[window]\nbackground = #505050\n[frame]\nbackground = #505050\n[button]\nbackground = "
                      "#505050\n[edit]\nbackground = #505050\n[menu]\nbackground = #505050\n");
    QTest::newRow("light, own text kept")
        << QByteArray("[button]\nbackground = #000000\ntext = #ffff00\n[window]\nbackground = #ffffff\n");
}

void TestAppearance::partialSkinsLegible()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    StateRig rig(writeSkin(dir, "[skin]\nname = partial\n" + content));
    QVERIFY(rig.ready());
    QVERIFY(rig.skin->isLoaded());
    auto *onWindow = new SkinLabel(QStringLiteral("品牌型号"), rig.client);
    onWindow->setGeometry(16, 236, 100, 17);
    onWindow->show();
    rig.other->setFocus();

    QMap<QString, double> found;
    // Text against the same control with no text.
    auto measure = [&](const char *name, QWidget *widget, const std::function<void(const QString &)> &setText) {
        setText(QStringLiteral("计算电脑"));
        const QImage text = rig.shot(widget);
        setText(QString());
        const QImage empty = rig.shot(widget);
        const Ink ink = Ink::of(text, empty);
        found[QLatin1String(name)] = ink.core.isEmpty() ? 1.0 : ink.median(text, empty);
    };
    measure("button", rig.button, [&](const QString &t) { rig.button->setText(t); });
    measure("box", rig.box, [&](const QString &t) { rig.box->setText(t); });
    measure("label", rig.label, [&](const QString &t) { rig.label->setCaption(t); });
    measure("window", onWindow, [&](const QString &t) { onWindow->setCaption(t); });
    measure("list", rig.fixed, [&](const QString &t) { rig.fixed->setItemText(0, t); });
    // The first menu bar item against the bar beside it.
    QMenuBar *bar = rig.window.menuBar();
    const QImage item = rig.shot(bar).copy(bar->actionGeometry(bar->actions().first()));
    QImage under(item.size(), QImage::Format_RGB32);
    under.fill(at(item, 1, 1));
    const Ink menuInk = Ink::of(item, under);
    found[QStringLiteral("menu bar")] = menuInk.core.isEmpty() ? 1.0 : menuInk.median(item, under);
    const ArrowShot arrow = arrowOf(rig, rig.fixed);
    const Ink arrowInk = Ink::of(arrow.arrow, arrow.face);
    found[QStringLiteral("arrow")] = arrowInk.core.isEmpty() ? 1.0 : arrowInk.median(arrow.arrow, arrow.face);
    // What cannot be shot without opening it: the menus, the open list and selections.
    for (const TextPair &pair : textPairs(*Skin::lookFor(&rig.window)))
        found[QLatin1String(pair.name)] = std::min(found.value(QLatin1String(pair.name), 21.0), pair.worst);

    QString row;
    QStringList failures;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        row += QStringLiteral(" %1 %2").arg(it.key()).arg(it.value(), 0, 'f', 2);
        if (it.value() < 4.5)
            failures.append(it.key());
    }
    qInfo().noquote() << QTest::currentDataTag() << ":" << row;
    QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("below 4.5:1: ") + failures.join(QStringLiteral(", "))));
    // A colour the skin sets is its own.
    if (content.contains("text = #ffff00"))
        QCOMPARE(Skin::lookFor(&rig.window)->buttonText.name(), QStringLiteral("#ffff00"));
}

// The hue bar is 9 pixels wide. Focused, its arrows are as they were, its
// thumb keeps its whole size and shows the focus at 3:1 over all of it, and
// its groove is covered nowhere but at its border.
void TestAppearance::narrowScrollBarFocus()
{
    for (const SkinAtHue &case_ : shippedAtEveryHue()) {
        StateRig rig(kSkinsSource + u'/' + case_.file);
        QVERIFY(rig.ready());
        rig.skin->SetHue(case_.hue);
        const QString where = QStringLiteral("%1 at hue %2: ").arg(case_.file).arg(case_.hue);
        auto *hue = new QScrollBar(Qt::Vertical, rig.frame);
        hue->setFocusPolicy(Qt::StrongFocus);
        hue->setRange(0, 100);
        hue->setValue(30);
        hue->setGeometry(364, 28, 9, 121);
        hue->show();
        rig.other->setFocus();
        const QImage before = rig.shot(hue);
        hue->setFocus();
        QVERIFY(hue->hasFocus());
        const QImage after = rig.shot(hue);

        QStyleOptionSlider option;
        option.initFrom(hue);
        option.orientation = Qt::Vertical;
        option.minimum = hue->minimum();
        option.maximum = hue->maximum();
        option.sliderPosition = option.sliderValue = hue->value();
        option.singleStep = hue->singleStep();
        option.pageStep = hue->pageStep();
        option.subControls = QStyle::SC_All;
        auto part = [&](QStyle::SubControl sub) {
            return hue->style()->subControlRect(QStyle::CC_ScrollBar, &option, sub, hue);
        };
        const QRect inside = hue->rect().adjusted(1, 1, -1, -1);
        const QRect thumb = part(QStyle::SC_ScrollBarSlider).intersected(inside);
        QVERIFY2(thumb.height() > 4, qPrintable(where + QStringLiteral("no thumb")));
        int arrowsChanged = 0, grooveChanged = 0, thumbShown = 0, thumbAll = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QPoint p(x, y);
                const bool changed = at(before, x, y) != at(after, x, y);
                if (part(QStyle::SC_ScrollBarSubLine).contains(p) || part(QStyle::SC_ScrollBarAddLine).contains(p))
                    arrowsChanged += changed;
                else if (thumb.adjusted(1, 1, -1, -1).contains(p))
                    ++thumbAll, thumbShown += contrast(at(before, x, y), at(after, x, y)) >= 3.0;
                else if (!thumb.contains(p))
                    grooveChanged += changed;
            }
        QVERIFY2(arrowsChanged == 0 && grooveChanged == 0 && thumbShown == thumbAll && thumbAll > 0,
                 qPrintable(where + QStringLiteral("%1 arrow and %2 groove pixels covered; thumb shows the focus "
                                                   "at 3:1 on %3 of %4 pixels")
                                        .arg(arrowsChanged)
                                        .arg(grooveChanged)
                                        .arg(thumbShown)
                                        .arg(thumbAll)));
    }
}

// An open menu and an open drop-down list have the skin's menu border all
// round, so that they do not run into the sheet under them.
void TestAppearance::openMenusHaveBorder()
{
    for (const QString &file : {QStringLiteral("metallic.skn"), QStringLiteral("green.skn"),
                                QStringLiteral("galaxy.skn"), QStringLiteral("Paper.skn")}) {
        for (int hue : {0, 144}) {
            StateRig rig(kSkinsSource + u'/' + file);
            QVERIFY(rig.ready());
            rig.skin->SetHue(hue);
            const QColor border = Skin::lookFor(&rig.window)->menuBorder;
            auto ringIs = [&](const QImage &picture, const char *what) {
                int off = 0, all = 0;
                auto count = [&](int x, int y) {
                    ++all;
                    off += at(picture, x, y).rgb() != border.rgb();
                };
                for (int x = 0; x < picture.width(); ++x) {
                    count(x, 0);
                    count(x, picture.height() - 1);
                }
                for (int y = 0; y < picture.height(); ++y) {
                    count(0, y);
                    count(picture.width() - 1, y);
                }
                QVERIFY2(off == 0, qPrintable(QStringLiteral("%1 at hue %2, %3: %4 of %5 edge pixels not %6")
                                                  .arg(file)
                                                  .arg(hue)
                                                  .arg(QLatin1String(what))
                                                  .arg(off)
                                                  .arg(all)
                                                  .arg(border.name())));
            };
            QMenu *menu = rig.window.menuBar()->actions().first()->menu();
            menu->popup(rig.window.mapToGlobal(QPoint(10, 30)));
            QApplication::processEvents();
            ringIs(menu->grab().toImage(), "menu");
            menu->hide();
            rig.fixed->showPopup();
            QApplication::processEvents();
            QWidget *popup = rig.fixed->view()->window();
            QVERIFY(popup->isVisible());
            ringIs(popup->grab().toImage(), "list");
            rig.fixed->hidePopup();
        }
    }
}

// The menu bar leaves about 22 pixels between one item's text and the next,
// its highlight reaches well past the text, and at a scale of 1.5 its
// background runs on without seams and its bottom line without breaks.
void TestAppearance::menuBar()
{
    for (const QString &file : {QStringLiteral("galaxy.skn"), QStringLiteral("metallic.skn")}) {
        StateRig rig(kSkinsSource + u'/' + file);
        QVERIFY(rig.ready());
        QMenuBar *bar = rig.window.menuBar();
        const QList<QAction *> items = bar->actions();
        const QFontMetrics metrics(bar->font());
        auto textOf = [&](QAction *a) {
            QString t = a->text();
            return t.remove(u'&');
        };
        for (qsizetype i = 0; i + 1 < items.size(); ++i) {
            const QRect a = bar->actionGeometry(items[i]), b = bar->actionGeometry(items[i + 1]);
            const int textEnd = a.center().x() + metrics.horizontalAdvance(textOf(items[i])) / 2;
            const int nextText = b.center().x() - metrics.horizontalAdvance(textOf(items[i + 1])) / 2;
            QVERIFY2(std::abs(nextText - textEnd - 22) <= 2,
                     qPrintable(QStringLiteral("%1: %2 pixels between items").arg(file).arg(nextText - textEnd)));
            QVERIFY(a.width() - metrics.horizontalAdvance(textOf(items[i])) >= 20);
        }
        QImage picture(bar->size() * 3 / 2, QImage::Format_RGB32);
        picture.setDevicePixelRatio(1.5);
        picture.fill(Qt::red); // what a seam would let through
        bar->render(&picture);
        auto rowBroken = [&](int y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = at(picture, x, y), first = at(picture, 0, y);
                if (std::abs(c.red() - first.red()) > 2 || std::abs(c.green() - first.green()) > 2 ||
                    std::abs(c.blue() - first.blue()) > 2)
                    return x;
            }
            return -1;
        };
        // Above the texts the bar is one colour from end to end, and so is its bottom line
        // (which falls across device rows at this scale).
        for (int y : {0, 1, picture.height() - 3, picture.height() - 2, picture.height() - 1})
            QVERIFY2(rowBroken(y) < 0,
                     qPrintable(QStringLiteral("%1: row %2 breaks at %3").arg(file).arg(y).arg(rowBroken(y))));
    }
}

// The Open Skin dialog's horizontal scroll bars are drawn in the skin, as the vertical ones are.
void TestAppearance::horizontalScrollBarSkinned()
{
    StateRig rig(kSkinsSource + QStringLiteral("/galaxy.skn"));
    QVERIFY(rig.ready());
    auto *across = new QScrollBar(Qt::Horizontal, rig.frame);
    across->setRange(0, 100);
    across->setGeometry(16, 196, 200, 17);
    across->show();
    const Look &look = *Skin::lookFor(&rig.window);
    const QImage picture = rig.shot(across);
    // Its border and its buttons' faces are the skin's.
    QCOMPARE(at(picture, picture.width() / 2, 0).name(), look.buttonBorder.name());
    const QImage upright = rig.shot(rig.scroll);
    QCOMPARE(at(picture, 8, picture.height() / 2).name(), at(upright, upright.width() / 2, 8).name());
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
