// Feeds arbitrary bytes to the skin engine the way a skin file reaches it: the
// file is loaded, its colours are turned by a hue the input picks, and the skin
// is applied to a window holding every kind of widget a skin dresses, then
// painted through the skin's style. Checks what a user would see go wrong:
// - a look is given only for a file without errors;
// - turning keeps every colour the skin set valid, leaves what it left unset
//   unset, keeps greys grey and keeps each colour's lightness; 0 and 360
//   degrees give the skin's own colours back;
// - every palette the engine gives a widget holds valid colours in every role,
//   and every brush it paints a fill with (one colour or a gradient) is made of
//   valid colours; the look shown is the file's, turned, with the plain look
//   under whatever it leaves out, and the colours the style works out from it
//   (focus ring, disabled text) are valid.
// A hang shows as libFuzzer's time-out.
#include "appearance/Skin.h"
#include "appearance/SkinFile.h"
#include "appearance/SkinLabel.h"
#include "appearance/SkinRules.h"
#include "appearance/SkinStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_skin_file: %s\n", what);
    std::abort();
}

struct Stage
{
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QTemporaryDir> folder;
    QString skinPath;
    std::unique_ptr<QMainWindow> window;
    QMenu *menu = nullptr;
    std::unique_ptr<Skin> skin;
};

// Made once and kept to the end: the engine's own bookkeeping outlives no exit handler.
Stage &stage()
{
    static Stage *s = new Stage;
    return *s;
}

// A window like the program's: a menu bar with a menu, and on the central
// widget a frame with a label, a button, a text box and a drop-down list.
void buildWindow(Stage &s)
{
    s.window = std::make_unique<QMainWindow>();
    s.window->resize(240, 160);
    s.menu = s.window->menuBar()->addMenu(QStringLiteral("文件"));
    s.menu->addAction(QStringLiteral("打开"));
    s.menu->addAction(QStringLiteral("退出"));
    auto *client = new QWidget;
    s.window->setCentralWidget(client);
    auto *frame = new QGroupBox(QStringLiteral("配置"), client);
    frame->setGeometry(4, 4, 228, 120);
    auto *label = new SkinLabel(QStringLiteral("数量"), frame);
    label->setGeometry(8, 20, 60, 18);
    auto *button = new QPushButton(QStringLiteral("计算"), frame);
    button->setGeometry(8, 44, 60, 22);
    auto *edit = new QLineEdit(QStringLiteral("1"), frame);
    edit->setGeometry(80, 20, 60, 20);
    auto *list = new QComboBox(frame);
    list->addItems({QStringLiteral("英特尔"), QStringLiteral("AMD")});
    list->setGeometry(80, 44, 120, 22);
    s.window->setAttribute(Qt::WA_DontShowOnScreen);
    s.window->show();
}

void checkColour(const QColor &colour, const char *what)
{
    if (!colour.isValid())
        fail(what);
}

void checkBrush(const QBrush &brush, const char *what)
{
    if (brush.style() == Qt::NoBrush)
        return;
    if (const QGradient *gradient = brush.gradient()) {
        if (gradient->stops().isEmpty())
            fail(what);
        for (const QGradientStop &stop : gradient->stops())
            checkColour(stop.second, what);
        return;
    }
    checkColour(brush.color(), what);
}

void checkPalette(const QPalette &palette, const char *what)
{
    for (int group = 0; group < int(QPalette::NColorGroups); ++group)
        for (int role = 0; role < int(QPalette::NColorRoles); ++role)
            checkBrush(palette.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)), what);
}

QList<QColor> coloursOf(const SkinFile::Look &l)
{
    QList<QColor> colours = {
        l.windowText, l.frameBorder,   l.frameTitle,        l.labelText,     l.buttonText,        l.buttonBorder,
        l.editText,   l.editBorder,    l.editFocus,         l.editSelection, l.editSelectionText, l.listBackground,
        l.listText,   l.listSelection, l.listSelectionText, l.menuText,      l.menuSelection,     l.menuSelectionText,
        l.menuPopup,  l.menuPopupText, l.menuBorder};
    for (const SkinFile::Paint *p :
         {&l.windowBackground, &l.frameBackground, &l.frameTitleBackground, &l.labelBackground, &l.buttonBackground,
          &l.buttonHover, &l.buttonPressed, &l.editBackground, &l.menuBackground})
        colours += p->stops;
    return colours;
}

QList<const SkinFile::Paint *> paintsOf(const SkinFile::Look &l)
{
    return {&l.windowBackground, &l.frameBackground, &l.frameTitleBackground, &l.labelBackground, &l.buttonBackground,
            &l.buttonHover,      &l.buttonPressed,   &l.editBackground,       &l.menuBackground};
}

// Turning by a hue: the same colours set, each as light as before, greys unmoved.
void checkTurned(const SkinFile::Look &look, const SkinFile::Look &turned)
{
    const QList<QColor> before = coloursOf(look);
    const QList<QColor> after = coloursOf(turned);
    if (before.size() != after.size())
        fail("turning changed the number of gradient stops");
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i].isValid() != after[i].isValid())
            fail("turning made a colour invalid or set an unset one");
        if (!before[i].isValid())
            continue;
        const QColor b = before[i].toRgb();
        if (b.red() == b.green() && b.green() == b.blue() && after[i].toRgb() != b)
            fail("turning moved a grey");
        if (std::abs(SkinFile::relativeLuminance(before[i]) - SkinFile::relativeLuminance(after[i])) > 0.01)
            fail("turning changed a colour's lightness");
    }
    if (turned.name != look.name || turned.frameRadius != look.frameRadius || turned.labelSize != look.labelSize ||
        turned.labelFont != look.labelFont || turned.labelBold != look.labelBold)
        fail("turning changed something other than colours");
}

// What the style paints a shown look with: every colour role set and valid, and the colours it
// works out from them (the focus ring, disabled text) valid too.
void checkShown(const SkinFile::Look &l)
{
    for (const QColor &colour : coloursOf(l))
        checkColour(colour, "the shown look has an invalid or unset colour");
    for (const SkinFile::Paint *paint : paintsOf(l))
        checkBrush(SkinStyle::brush(*paint, QRect(0, 0, 80, 20)), "a shown fill's brush holds an invalid colour");
    const struct
    {
        QColor text;
        const SkinFile::Paint &under;
    } pairs[] = {{l.buttonText, l.buttonBackground},
                 {l.editText, l.editBackground},
                 {l.windowText, l.windowBackground},
                 {l.menuText, l.menuBackground},
                 {l.labelText, l.frameBackground}};
    for (const auto &pair : pairs) {
        const QList<QColor> backgrounds = SkinRules::colours(pair.under);
        for (const QColor &c : backgrounds)
            checkColour(c, "a fill's colours hold an invalid one");
        checkColour(SkinRules::faded(pair.text, backgrounds), "disabled text has an invalid colour");
        checkColour(SkinRules::standOut(l.editFocus, backgrounds), "the focus ring has an invalid colour");
        for (const QColor &c : backgrounds) {
            const double ratio = SkinRules::contrast(pair.text, c);
            if (!(ratio >= 1.0 && ratio <= 21.0 + 1e-9))
                fail("a contrast ratio outside 1 .. 21");
        }
    }
}

} // namespace

// Fontconfig keeps the font patterns Qt asks it for in caches it never frees. The name is the one
// LeakSanitizer looks for.
extern "C" const char *__lsan_default_suppressions() // NOLINT(bugprone-reserved-identifier)
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Stage &s = stage();
    s.app = std::make_unique<QApplication>(*argc, *argv);
    s.folder = std::make_unique<QTemporaryDir>();
    if (!s.folder->isValid())
        fail("no temporary folder");
    s.skinPath = s.folder->filePath(QStringLiteral("fuzz.skn"));
    buildWindow(s);
    s.skin = std::make_unique<Skin>();
    s.skin->setObjectName(QStringLiteral("Skin1"));
    s.skin->setProgramFolder(s.folder->path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const SkinFile::Result result = SkinFile::parse(bytes);
    if (result.look.has_value() != result.errors.isEmpty())
        fail("a look is given exactly when the file has no errors");

    // The hue from the last byte: -360 .. 405 in steps of 3, so 0 and 360 come up.
    const int hue = size > 0 ? int(data[size - 1]) * 3 - 360 : 0;
    if (result.look) {
        const SkinFile::Look turned = SkinFile::rotated(*result.look, hue);
        checkTurned(*result.look, turned);
        if (SkinFile::rotated(*result.look, 0) != *result.look ||
            SkinFile::rotated(*result.look, 360) != *result.look ||
            SkinFile::rotated(*result.look, -720) != *result.look)
            fail("a whole turn changed the skin");
        checkPalette(SkinFile::palette(turned, QPalette()), "the window palette holds an invalid colour");
        for (const SkinFile::Paint *paint : paintsOf(turned)) {
            checkBrush(SkinStyle::brush(*paint, QRect(0, 0, 100, 24)), "a fill's brush holds an invalid colour");
            if (paint->isSet())
                checkColour(paint->average(), "a fill's mean colour is invalid");
        }
    }

    // The engine itself, from the file on disk.
    Stage &s = stage();
    {
        QFile file(s.skinPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes.data(), bytes.size()) != bytes.size())
            fail("cannot write the skin file");
    }
    s.skin->SetHue(0);
    s.skin->LoadSkin(s.skinPath);
    if (s.skin->isLoaded() != result.look.has_value())
        fail("the engine and the parser disagree on the file");
    s.skin->ApplySkin(s.window.get());
    s.skin->SetHue(hue);
    if (s.skin->isLoaded()) {
        const std::optional<SkinFile::Look> shown = s.skin->shownLook();
        if (!shown || *shown != SkinRules::completed(SkinFile::rotated(*result.look, hue)))
            fail("the engine shows another look than the file's in the hue, completed by the plain look");
        checkShown(*shown);
    }
    QList<QWidget *> widgets = s.window->findChildren<QWidget *>();
    widgets.append(s.window.get());
    widgets.append(s.menu);
    for (QWidget *widget : widgets)
        checkPalette(widget->palette(), "a widget's palette holds an invalid colour");
    // Painted through the skin's style, as the screen would show it: a skin, or the plain look
    // coming back after one (the plain look after the plain look is the same picture again).
    static bool wasLoaded = true;
    const bool loaded = s.skin->isLoaded();
    if (!loaded && !wasLoaded)
        return 0;
    wasLoaded = loaded;
    QImage image(s.window->size(), QImage::Format_ARGB32_Premultiplied);
    s.window->render(&image);
    QImage menuImage(s.menu->sizeHint(), QImage::Format_ARGB32_Premultiplied);
    s.menu->render(&menuImage);
    return 0;
}
