// Draws one picture of every kind of control in every state under a skin and
// a hue: normal, hover, pressed, focused, default, disabled and checked, then
// an open menu, an open drop-down list and a message box. It is how a change
// to the skins or their style is looked at.
//
//   contact_sheet <skin.skn | -> <hue> <out.png>
//   contact_sheet --all <folder of skins> <hue> <out folder>   (one <name>.png per skin)
//
// "-" draws the plain look. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "appearance/Skin.h"
#include "appearance/SkinLabel.h"
#include "gui/Ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Each value is one column of the sheet, so the order here is the order of the columns, and
// StateCount is both the column count and the size of the name table.
enum State { Normal, Hover, Pressed, Focused, Default, Disabled, Checked, StateCount };
// Column headings, indexed by State, so they must stay in the same order as the enum.
const char *const kStateNames[StateCount] = {"normal", "hover", "pressed", "focused", "default", "disabled", "checked"};

// Each cell is 112 by 34 pixels. Column c starts at kRowHead + c * 112, so the last column
// (checked, c = 6) spans x 768 to 880 inside its parent.
constexpr int kCellWidth = 112;
constexpr int kCellHeight = 34;
// Width kept free on the left of each row for its name.
constexpr int kRowHead = 96;

// One control drawn by the style in one state, in a window that carries the skin.
class Cell : public QWidget
{
public:
    using Draw = std::function<void(QWidget *, QPainter *, QStyle::State, State)>;
    // A Disabled cell is really disabled, so initFrom in the draw functions sees a disabled
    // widget, and not only the flags built in paintEvent.
    Cell(QWidget *parent, State state, Draw draw) : QWidget(parent), m_state(state), m_draw(std::move(draw))
    {
        setEnabled(state != Disabled);
    }

protected:
    // Builds the style flags from the cell's state. Normal and Default get the same flags; only
    // button() draws them differently. Disabled is the one state without State_Enabled. Every
    // state except Checked gets State_Off, and every cell is drawn as part of an active window.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QStyle::State flags = QStyle::State_None;
        if (m_state != Disabled)
            flags |= QStyle::State_Enabled;
        if (m_state == Hover)
            flags |= QStyle::State_MouseOver;
        if (m_state == Pressed)
            flags |= QStyle::State_Sunken;
        if (m_state == Focused)
            flags |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        if (m_state == Checked)
            flags |= QStyle::State_On;
        else
            flags |= QStyle::State_Off;
        m_draw(this, &painter, flags | QStyle::State_Active | QStyle::State_Window, m_state);
    }

private:
    State m_state;
    Draw m_draw;
};

// The option is raised except in the Pressed column. The default-button features are what set the
// Default column apart from Normal.
void button(QWidget *w, QPainter *p, QStyle::State flags, State state)
{
    QStyleOptionButton o;
    o.initFrom(w);
    o.state = flags | (state == Pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    o.rect = w->rect().adjusted(4, 4, -4, -4);
    o.text = QStringLiteral("计算 OK");
    if (state == Default)
        o.features |= QStyleOptionButton::DefaultButton | QStyleOptionButton::AutoDefaultButton;
    w->style()->drawControl(QStyle::CE_PushButton, &o, p, w);
}

// The panel is always sunken. The frame width comes from the style, so the panel matches what a
// line edit would draw. The enabled bit of the flags picks the disabled text colour in the
// Disabled column.
void textBox(QWidget *w, QPainter *p, QStyle::State flags, State)
{
    QStyleOptionFrame o;
    o.initFrom(w);
    o.state = flags | QStyle::State_Sunken;
    o.rect = w->rect().adjusted(4, 6, -4, -6);
    o.lineWidth = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, w);
    w->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &o, p, w);
    w->style()->drawItemText(p, o.rect.adjusted(6, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, o.palette,
                             flags & QStyle::State_Enabled, QStringLiteral("2199 元"), QPalette::Text);
}

// CC_ComboBox draws only the frame and the arrow, so the current text is drawn in a second call as
// a label. Pressed marks the arrow as the active part.
void dropDown(QWidget *w, QPainter *p, QStyle::State flags, State state)
{
    QStyleOptionComboBox o;
    o.initFrom(w);
    o.state = flags;
    o.rect = w->rect().adjusted(4, 6, -4, -6);
    o.editable = false;
    o.currentText = QStringLiteral("型号 A");
    o.subControls = QStyle::SC_All;
    if (state == Pressed)
        o.activeSubControls = QStyle::SC_ComboBoxArrow;
    w->style()->drawComplexControl(QStyle::CC_ComboBox, &o, p, w);
    w->style()->drawControl(QStyle::CE_ComboBoxLabel, &o, p, w);
}

// A check box or a radio button (element), with its text.
void toggle(QWidget *w, QPainter *p, QStyle::State flags, QStyle::ControlElement element, const QString &text)
{
    QStyleOptionButton o;
    o.initFrom(w);
    o.state = flags;
    o.rect = w->rect().adjusted(4, 4, -4, -4);
    o.text = text;
    w->style()->drawControl(element, &o, p, w);
}

// Range 0 to 100 with a page of 20 and the slider at 30, so the slider sits off the start of the
// groove. Pressed marks the slider as the active part.
void scrollBar(QWidget *w, QPainter *p, QStyle::State flags, State state, Qt::Orientation orientation)
{
    QStyleOptionSlider o;
    o.initFrom(w);
    o.state = flags;
    o.orientation = orientation;
    // As the window has them: the Open Skin dialog's bars are 17 pixels thick,
    // the hue bar 9 pixels wide and 121 high (the row is made tall enough).
    // The style places the parts from the top left corner of the control, so
    // the bar is drawn at the origin and moved into the cell.
    QPoint at;
    if (orientation == Qt::Horizontal) {
        o.state |= QStyle::State_Horizontal;
        o.rect = QRect(0, 0, w->width() - 8, 17);
        // With the 34 pixel row, the 17 pixel bar starts at y = (34 - 17) / 2 = 8.
        at = QPoint(4, (w->height() - 17) / 2);
    } else {
        // The vertical row is 129 high, so 129 - 8 = 121 gives the full 121 pixel bar.
        o.rect = QRect(0, 0, 9, std::min(121, w->height() - 8));
        at = QPoint(4, 4);
    }
    // The painter is made new in each paintEvent, so this offset does not carry over to the next
    // paint.
    p->translate(at);
    o.minimum = 0;
    o.maximum = 100;
    o.sliderPosition = o.sliderValue = 30;
    o.pageStep = 20;
    o.singleStep = 1;
    o.subControls = QStyle::SC_All;
    if (state == Pressed)
        o.activeSubControls = QStyle::SC_ScrollBarSlider;
    w->style()->drawComplexControl(QStyle::CC_ScrollBar, &o, p, w);
}

// Drawn without a style option, straight from the widget's palette. The enabled bit of the flags
// chooses the greyed colour.
void label(QWidget *w, QPainter *p, QStyle::State flags, State)
{
    w->style()->drawItemText(p, w->rect().adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, w->palette(),
                             flags & QStyle::State_Enabled, QStringLiteral("品牌型号 Label"), QPalette::WindowText);
}

// The whole sheet of one skin at one hue.
QImage sheet(const QString &skinPath, int hue)
{
    QMainWindow window;
    window.setObjectName(QStringLiteral("Form1"));
    QMenuBar *bar = window.menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    bar->addMenu(QStringLiteral("更换皮肤(&S)"));
    // The third title is disabled, so a disabled menu title appears in the picture.
    bar->addMenu(QStringLiteral("主题颜色(&C)"))->setEnabled(false);
    bar->addMenu(QStringLiteral("帮助(&H)"));
    auto *client = new QWidget(&window);
    window.setCentralWidget(client);
    // An empty path from "-" loads no skin file and gives the plain look. The skin is applied to
    // the window before the hue is set.
    Skin skin(&window);
    skin.LoadSkin(skinPath);
    skin.ApplySkin(&window);
    skin.SetHue(hue);

    // Rows with onWindow sit on the client area below the frame instead of inside it. height
    // overrides the usual 34 pixels.
    struct Row
    {
        const char *name;
        Cell::Draw draw;
        bool onWindow = false;
        int height = kCellHeight;
    };
    const Row rows[] = {
        {"button", button},
        {"text box", textBox},
        {"drop-down", dropDown},
        {"check box", [](QWidget *w, QPainter *p, QStyle::State f,
                         State) { toggle(w, p, f, QStyle::CE_CheckBox, QStringLiteral("选项")); }},
        {"radio", [](QWidget *w, QPainter *p, QStyle::State f,
                     State) { toggle(w, p, f, QStyle::CE_RadioButton, QStringLiteral("单选")); }},
        {"scroll bar",
         [](QWidget *w, QPainter *p, QStyle::State f, State s) { scrollBar(w, p, f, s, Qt::Horizontal); }},
        {"vertical", [](QWidget *w, QPainter *p, QStyle::State f, State s) { scrollBar(w, p, f, s, Qt::Vertical); },
         false, 129},
        {"label in frame", label},
        {"label on window", label, true},
    };
    // The framed rows are seven of 34 and one of 129, so framed = 238 + 129 = 367.
    int framed = 0; // the height of the rows in the frame
    for (const Row &row : rows)
        framed += row.onWindow ? 0 : row.height;
    auto *frame = new QGroupBox(QStringLiteral("Frame1 框架"), client);
    // Width 96 + 7 * 112 + 8 = 888. Height 24 above the rows for the title and headings, plus 367,
    // plus 28 below: 419.
    frame->setGeometry(8, 8, kRowHead + StateCount * kCellWidth + 8, 24 + framed + 28);
    for (int c = 0; c < StateCount; ++c) {
        auto *head = new SkinLabel(QString::fromLatin1(kStateNames[c]), frame);
        head->setGeometry(kRowHead + c * kCellWidth + 4, 18, kCellWidth - 8, 16);
    }
    // The rows start below the headings, which run from y 18 to 34.
    int y = 36;
    for (const Row &row : rows) {
        QWidget *parent = row.onWindow ? client : frame;
        // Only framed rows use y. A window row is placed 8 pixels below the frame's bottom edge.
        const int top = row.onWindow ? frame->geometry().bottom() + 8 : y;
        auto *name = new SkinLabel(QString::fromLatin1(row.name), parent);
        name->setGeometry(8, top, kRowHead - 8, kCellHeight);
        for (int c = 0; c < StateCount; ++c)
            (new Cell(parent, State(c), row.draw))
                ->setGeometry(kRowHead + c * kCellWidth + (row.onWindow ? 8 : 0), top, kCellWidth, row.height);
        y += row.height;
    }
    // The frame's right edge is 8 + 888 - 1 = 895, so the width is 904, leaving a margin like the
    // frame's 8 on the left.
    const int windowWidth = frame->geometry().right() + 9;
    // Room for the menu bar, the frame, the one window row and 20 pixels below it.
    window.resize(windowWidth, bar->sizeHint().height() + frame->geometry().bottom() + kCellHeight + 20);
    skin.ApplySkin(&window); // dresses what was added since
    window.show();
    // Gives the File title the look it has while its menu is open.
    bar->setActiveAction(file->menuAction()); // the highlight of an open menu's title
    // Lets the window show, lay out and repaint under the skin before it is grabbed.
    QApplication::processEvents();
    const QImage controls = window.grab().toImage();

    // An open menu: items, a checked one, a disabled one, a separator, a submenu.
    QMenu menu(&window);
    menu.addAction(QStringLiteral("计算(&J)"));
    QAction *checked = menu.addAction(QStringLiteral("已选中"));
    checked->setCheckable(true);
    checked->setChecked(true);
    menu.addAction(QStringLiteral("后退 (disabled)"))->setEnabled(false);
    menu.addSeparator();
    menu.addMenu(QStringLiteral("更换皮肤(&S)"))->addAction(QStringLiteral("galaxy"));
    // The menu is popped up before an action is made active, and events run after each step, so
    // the grab shows the highlighted first item.
    menu.popup(window.mapToGlobal(QPoint(8, 8)));
    QApplication::processEvents();
    menu.setActiveAction(menu.actions().first());
    QApplication::processEvents();
    const QImage menuPicture = menu.grab().toImage();
    menu.hide();

    // An open drop-down list, with an item under the pointer.
    QComboBox combo(client);
    combo.setGeometry(8, 8, 160, 22);
    combo.addItems({QStringLiteral("Intel 酷睿 i5"), QStringLiteral("AMD 锐龙 5"), QStringLiteral("AMD 锐龙 7"),
                    QStringLiteral("其它")});
    combo.show();
    combo.showPopup();
    QApplication::processEvents();
    QImage listPicture;
    // If there is no view, listPicture stays a null image. Its width and height of 0 then add
    // nothing to the layout below.
    if (auto *view = combo.view()) {
        view->setCurrentIndex(view->model()->index(1, 0));
        QApplication::processEvents();
        // Grabs the popup's whole window, frame included, not only the list inside it.
        listPicture = view->window()->grab().toImage();
    }
    combo.hidePopup();

    QMessageBox box(QMessageBox::Information, Ui::kProgramTitle, QStringLiteral("文档已建立：/tmp/电脑配置单.txt"),
                    QMessageBox::Yes | QMessageBox::No, &window);
    // Yes is the default, so the default-button look appears in the box.
    box.setDefaultButton(QMessageBox::Yes);
    box.show();
    QApplication::processEvents();
    const QImage boxPicture = box.grab().toImage();
    box.hide();

    // The popups go in one row below the controls, 16 pixels apart. The width must fit the three
    // of them plus the two 32 pixels of gaps.
    const int popupsHeight = std::max({menuPicture.height(), listPicture.height(), boxPicture.height()});
    const int width = std::max(controls.width(), menuPicture.width() + listPicture.width() + boxPicture.width() + 32);
    // 48 = 24 for the title line, a 12 pixel gap above the popups and 12 below them.
    QImage out(width + 16, controls.height() + popupsHeight + 48, QImage::Format_RGB32);
    out.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&out);
    painter.setPen(Qt::white);
    // The heading uses the skin file's base name, or "plain" when no file was given.
    painter.drawText(QRect(8, 0, width, 24), Qt::AlignVCenter,
                     QStringLiteral("%1, hue %2")
                         .arg(skinPath.isEmpty() ? QStringLiteral("plain") : QFileInfo(skinPath).completeBaseName())
                         .arg(hue));
    painter.drawImage(8, 24, controls);
    int x = 8;
    for (const QImage *picture : std::initializer_list<const QImage *>{&menuPicture, &listPicture, &boxPicture}) {
        painter.drawImage(x, controls.height() + 36, *picture);
        x += picture->width() + 16;
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    // This has to run before QApplication is built, because the platform is chosen when it is
    // built. A platform set by the user is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Ui::installFontSubstitutions();
    const QStringList args = app.arguments().mid(1);
    // Every .skn file in the folder is drawn with the same hue and saved under its base name with
    // .png. Files are taken in name order, and the run stops with 1 at the first failed save.
    if (args.size() == 4 && args[0] == QLatin1String("--all")) {
        const QDir skins(args[1]);
        QDir().mkpath(args[3]);
        for (const QString &name : skins.entryList({QStringLiteral("*.skn")}, QDir::Files, QDir::Name)) {
            const QString out = QDir(args[3]).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".png"));
            if (!sheet(skins.absoluteFilePath(name), args[2].toInt()).save(out))
                return std::fprintf(stderr, "cannot write %s\n", qPrintable(out)), 1;
        }
        return 0;
    }
    // Bad usage returns 2, a failed save returns 1.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: contact_sheet <skin.skn | -> <hue> <out.png>\n"
                             "       contact_sheet --all <folder of skins> <hue> <out folder>\n");
        return 2;
    }
    // "-" becomes an empty path, which means the plain look. A hue that is not a number reads as 0
    // through toInt.
    const QString skin = args[0] == QLatin1String("-") ? QString() : QFileInfo(args[0]).absoluteFilePath();
    if (!sheet(skin, args[1].toInt()).save(args[2]))
        return std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2])), 1;
    return 0;
}
