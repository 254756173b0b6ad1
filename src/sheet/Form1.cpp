#include "sheet/Form1.h"

#include "about/Form2.h"
#include "appearance/Appearance.h"
#include "appearance/AppearanceTables.h"
#include "appearance/Skin.h"
#include "appearance/SkinLabel.h"
#include "common/ProgramFolder.h"
#include "export/TextExport.h"
#include "export/TextImport.h"
#include "export/WordExport.h"
#include "gui/Accessibility.h"
#include "gui/Ui.h"
#include "sheet/CutKey.h"
#include "sheet/SheetDrop.h"
#include "sheet/SheetRecovery.h"
#include "web/WebProcess.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

// Resources of a static library must be registered by hand.
static void initSheetResources()
{
    Q_INIT_RESOURCE(sheet);
}

namespace {

const QString kFirstRunText = QStringLiteral("没有找到 sys.ini\r创建一个吗?\r");
const QString kFirstRunTitle = QStringLiteral("INI File Error");
const QString kModelColumn = QStringLiteral("品牌型号");
const QString kPriceColumn = QStringLiteral("价格");

// A frame's rows, in twips from the frame's top: the first under the column headers, then one
// every row pitch (a list 300 high and 60 between).
constexpr int kFirstRowTop = 480;
constexpr int kRowPitch = 360;
// An open model list is at least about as wide as its frame (twips), so that most model names
// show whole without the list reaching across the other frame.
constexpr int kOpenModelListWidth = 5200;

// The active window border colour of the classic Windows scheme, the window's background.
const QColor kWindowBackground(212, 208, 200);

QFont labelFont()
{
    return Ui::windowsFont(QStringLiteral("MS Sans Serif"), 9.75);
}

SkinLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption, QRect geometry)
{
    auto *label = new SkinLabel(caption, parent);
    label->setObjectName(name);
    label->setFont(labelFont());
    label->setGeometry(geometry);
    return label;
}

QGroupBox *makeFrame(QWidget *parent, const QString &name, const QString &caption, QRect geometry)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    frame->setFont(Ui::windowsFont(Ui::kSongTi, 9));
    frame->setGeometry(geometry);
    frame->setAutoFillBackground(true);
    return frame;
}

// An editable drop-down list: a model list, whose open list may be wider than the box (model
// names are long), or the discount list, whose open list is as wide as its box. The open list is
// made only when first opened, which keeps start-up light; it is then shown to the window's key
// watcher, since the keys typed while it is open go to it and not to the window.
enum class ListWidth { Wide, AsBox };

class SheetList : public QComboBox
{
public:
    SheetList(QWidget *parent, ListWidth width, QObject *keyWatcher)
        : QComboBox(parent), m_width(width), m_keyWatcher(keyWatcher)
    {
    }

    void showPopup() override
    {
        if (m_width == ListWidth::Wide) {
            // As wide as its longest entry, so that every model name shows whole, but
            // never wider than the screen's work area (there the longest are cut).
            QAbstractItemView *list = view();
            const int frame = 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            int widest = std::max(width(), Ui::px(kOpenModelListWidth));
            widest = std::max(widest, list->sizeHintForColumn(0) + frame);
            if (const QScreen *screen = this->screen())
                widest = std::min(widest, screen->availableGeometry().width());
            list->setMinimumWidth(widest);
            list->setTextElideMode(Qt::ElideRight);
        }
        Accessibility::announceCurrentEntryOnFocus(view());
        if (m_keyWatcher) {
            view()->installEventFilter(m_keyWatcher);
            view()->window()->installEventFilter(m_keyWatcher);
        }
        // The list takes the focus from the text box, which drops its selection; the text selected
        // before stays selected, so that Ctrl+X in the open list still cuts it.
        const QString text = lineEdit()->text();
        const int start = lineEdit()->selectionStart();
        const int length = int(lineEdit()->selectedText().size());
        QComboBox::showPopup();
        if (start >= 0 && lineEdit()->text() == text)
            lineEdit()->setSelection(start, length);
    }

protected:
    // A box too narrow for its text shows the whole text as its tooltip.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip && lineEdit()) {
            const QLineEdit *box = lineEdit();
            const QString text = box->text();
            // The line edit keeps two pixels of its own on each side of the text.
            const int room = box->contentsRect().width() - box->textMargins().left() - box->textMargins().right() - 4;
            if (box->fontMetrics().horizontalAdvance(text) > room) {
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text, this);
            } else {
                QToolTip::hideText();
                event->ignore();
            }
            return true;
        }
        return QComboBox::event(event);
    }

private:
    ListWidth m_width;
    QObject *m_keyWatcher;
};

QComboBox *makeCombo(QWidget *parent, const QString &name, QRect geometry, QObject *keyWatcher,
                     ListWidth width = ListWidth::Wide)
{
    auto *combo = new SheetList(parent, width, keyWatcher);
    combo->setObjectName(name);
    combo->setEditable(true);
    // The lists hold the catalogue and nothing else: typing never adds an entry
    // and never completes the text on its own.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setFont(Ui::windowsFont(Ui::kSongTi, 9));
    combo->setGeometry(geometry);
    // A picked name shows from its beginning.
    QObject::connect(
        combo, &QComboBox::currentIndexChanged, combo, [combo] { combo->lineEdit()->setCursorPosition(0); },
        Qt::QueuedConnection);
    return combo;
}

QLineEdit *makeTextBox(QWidget *parent, const QString &name, QRect geometry, bool ownFont = true)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    if (ownFont)
        box->setFont(Ui::windowsFont(Ui::kSongTi, 9));
    box->setGeometry(geometry);
    return box;
}

// The name a screen reader gives a box or list (see Accessibility.h for how a list is read). The
// text box inside a list carries the same name, for a reader that walks into it.
void nameForScreenReaders(QWidget *control, const QString &name)
{
    control->setAccessibleName(name);
    if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->lineEdit()->setAccessibleName(name);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace

Form1::Form1(QString programFolder, QWidget *parent)
    : QMainWindow(parent), m_folder(std::move(programFolder)), m_ini(m_folder)
{
    Accessibility::install();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Ui::kProgramTitle);
    initSheetResources();
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/icons/tarnivo-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    setFont(Ui::windowsFont(Ui::kSongTi, 10.5));

    buildSheet();
    ClearSheet(); // the start texts
    buildMenus();
    SheetDrop::install(this, [this](const QString &path) { reopen(path); });

    // Client area 11310 × 7620 twips below the menu bar.
    const QSize client(Ui::px(11310), Ui::px(7620));
    resize(client.width(), client.height() + menuBar()->sizeHint().height());
}

Form1::~Form1() = default;

void Form1::buildSheet()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, kWindowBackground);
    client->setPalette(palette);
    // The sheet scrolls inside the window where the window is smaller than the sheet (a large
    // scale on a small screen); at the sheet's own size or larger it fills the window as it is.
    client->setMinimumSize(Ui::px(11310), Ui::px(7620));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("clientScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(client);
    setCentralWidget(scroll);
    // The control that takes the focus comes into sight whole (a list with its text box), however
    // the focus came: Qt's own scrolling on Tab shows only a text box's cursor.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll, client](QWidget *, QWidget *now) {
        if (!now || !client->isAncestorOf(now))
            return;
        QWidget *control = now;
        if (auto *list = qobject_cast<QComboBox *>(now->parentWidget()))
            control = list;
        const QRect box(control->mapTo(client, QPoint(0, 0)), control->size());
        const int margin = Ui::px(60);
        scroll->ensureVisible(box.center().x(), box.center().y(), box.width() / 2 + margin, box.height() / 2 + margin);
    });

    QGroupBox *frames[2] = {
        makeFrame(client, QStringLiteral("Frame1"), QStringLiteral("主要配件"), Ui::twipsRect(120, 120, 5295, 5295)),
        makeFrame(client, QStringLiteral("Frame2"), QStringLiteral("可选配件"), Ui::twipsRect(5520, 120, 5655, 5295)),
    };
    const int modelLeft[2] = {1200, 1560};
    const int priceLeft[2] = {4080, 4440};
    const int modelHeaderLeft[2] = {2040, 2400};
    const int priceHeaderLeft[2] = {4200, 4560};
    for (int f = 0; f < 2; ++f) {
        makeLabel(frames[f], QStringLiteral("SkinLabel1"), kModelColumn,
                  Ui::twipsRect(modelHeaderLeft[f], 240, 1095, 255))
            ->setProperty("index", f);
        makeLabel(frames[f], QStringLiteral("SkinLabel2"), kPriceColumn,
                  Ui::twipsRect(priceHeaderLeft[f], 240, 615, 255))
            ->setProperty("index", f);
    }

    QWidget *previous = nullptr;
    auto chain = [&previous](QWidget *next) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };

    for (const ComponentCategory &row : componentCategories()) {
        const int f = row.inMainFrame() ? 0 : 1;
        const int top = kFirstRowTop + kRowPitch * (row.rowInFrame() - 1);
        const size_t i = size_t(row.position - 1);
        makeLabel(frames[f], row.labelName(), QString::fromUtf16(row.label),
                  Ui::twipsRect(120, top, row.labelWidth, 255));
        m_models[i] = makeCombo(frames[f], row.modelListName(), Ui::twipsRect(modelLeft[f], top, 2775, 300), this);
        m_prices[i] = makeTextBox(frames[f], row.priceBoxName(), Ui::twipsRect(priceLeft[f], top, 975, 270));
        // A screen reader names each box by its row and column.
        const QString rowLabel = QString::fromUtf16(row.label);
        nameForScreenReaders(m_models[i], rowLabel + u' ' + kModelColumn);
        nameForScreenReaders(m_prices[i], rowLabel + u' ' + kPriceColumn);
        chain(m_models[i]);
        chain(m_prices[i]);
    }

    QGroupBox *frame3 =
        makeFrame(client, QStringLiteral("Frame3"), QStringLiteral("总价"), Ui::twipsRect(120, 5520, 3135, 1935));
    SkinLabel *quantityLabel =
        makeLabel(frame3, QStringLiteral("SkinLabel29"), QStringLiteral("数量"), Ui::twipsRect(240, 360, 855, 255));
    m_quantity = makeTextBox(frame3, QStringLiteral("Text1"), Ui::twipsRect(1200, 360, 1335, 270));
    nameForScreenReaders(m_quantity, quantityLabel->caption());
    makeLabel(frame3, QStringLiteral("SkinLabel32"), QStringLiteral("套"), Ui::twipsRect(2640, 360, 375, 255));
    SkinLabel *discountLabel =
        makeLabel(frame3, QStringLiteral("SkinLabel30"), QStringLiteral("折扣"), Ui::twipsRect(240, 840, 735, 255));
    m_discount =
        makeCombo(frame3, QStringLiteral("Combo1"), Ui::twipsRect(1200, 840, 1335, 300), this, ListWidth::AsBox);
    m_discount->addItems({"10", "9", "8", "7", "6", "5"});
    nameForScreenReaders(m_discount, discountLabel->caption());
    setTextColour(m_discount, Ui::bgrColor(0x00FF0000));
    setTextColour(m_discount->lineEdit(), Ui::bgrColor(0x00FF0000));
    makeLabel(frame3, QStringLiteral("SkinLabel33"), QStringLiteral("折"), Ui::twipsRect(2640, 840, 375, 255));
    SkinLabel *totalLabel = makeLabel(frame3, QStringLiteral("SkinLabel31"), QStringLiteral("总体价格"),
                                      Ui::twipsRect(120, 1320, 975, 255));
    m_total = makeTextBox(frame3, QStringLiteral("Text28"), Ui::twipsRect(1200, 1320, 1335, 315), false);
    nameForScreenReaders(m_total, totalLabel->caption());
    setTextColour(m_total, Ui::bgrColor(0x008080FF));
    makeLabel(frame3, QStringLiteral("SkinLabel34"), QStringLiteral("元"), Ui::twipsRect(2640, 1320, 375, 255));
    chain(m_quantity);
    chain(m_discount);
    chain(m_total);

    QGroupBox *frame4 = makeFrame(client, QStringLiteral("Frame4"), QStringLiteral("给您的建议"),
                                  Ui::twipsRect(3360, 5520, 4455, 1935));
    m_classAdvice = makeLabel(frame4, QStringLiteral("Label31"), QString(), Ui::twipsRect(120, 480, 4095, 615));
    m_balanceAdvice = makeLabel(frame4, QStringLiteral("Label35"), QString(), Ui::twipsRect(120, 1200, 4095, 615));

    struct ButtonLayout
    {
        const char *name = nullptr;
        const char16_t *caption = nullptr;
        QRect geometry;
        bool big = false;
        void (Form1::*command)() = nullptr;
    };
    const ButtonLayout buttons[] = {
        {"Command1", u"计算", Ui::twipsRect(8160, 5640, 1215, 855), true, &Form1::Calculate},
        {"Command6", u"清除", Ui::twipsRect(8160, 6600, 1215, 855), true, &Form1::ClearSheet},
        {"Command2", u"最新价格查寻", Ui::twipsRect(9480, 5640, 1695, 375), false, &Form1::ShowPriceLookup},
        {"Command3", u"生成WORD文档", Ui::twipsRect(9480, 6000, 1695, 375), false, &Form1::ExportWord},
        {"Command8", u"生成TXT文档", Ui::twipsRect(9480, 6360, 1695, 375), false, &Form1::ExportPuzzle},
        {"Command4", u"关于本软件", Ui::twipsRect(9480, 6720, 1695, 375), false, &Form1::ShowAbout},
        {"Command5", u"退出程序", Ui::twipsRect(9480, 7080, 1695, 375), false, &Form1::ExitProgram},
    };
    for (const ButtonLayout &layout : buttons) {
        auto *button = new QPushButton(QString::fromUtf16(layout.caption), client);
        button->setObjectName(QLatin1String(layout.name));
        button->setGeometry(layout.geometry);
        button->setFont(layout.big ? Ui::windowsFont(QStringLiteral("幼圆"), 15) : Ui::windowsFont(Ui::kSongTi, 9));
        connect(button, &QPushButton::clicked, this, layout.command);
        chain(button);
    }
    Ui::enterPressesButtons(client);

    m_hueScroll = new QScrollBar(Qt::Vertical, client);
    m_hueScroll->setObjectName(QStringLiteral("VScroll1"));
    m_hueScroll->setRange(0, 100);
    m_hueScroll->setSingleStep(1);
    m_hueScroll->setPageStep(1);
    m_hueScroll->setValue(0);
    m_hueScroll->setGeometry(Ui::twipsRect(7920, 5640, 135, 1815));
    // Reached with the Tab key after the buttons, and read by what it sets.
    m_hueScroll->setFocusPolicy(Qt::StrongFocus);
    m_hueScroll->setAccessibleName(QStringLiteral("主题颜色"));
    chain(m_hueScroll);

    m_skin = new Skin(this);
    m_appearance = new AppearanceController(this, m_skin, m_hueScroll, m_ini, this);
    // An open web window takes the new skin and hue at once, as the main window does.
    connect(m_appearance, &AppearanceController::lookChanged, this, [this] {
        WebLookup::showLookInWebWindow(m_skin->isLoaded() ? m_skin->loadedFile() : QString(), m_skin->hue());
    });

    // The menu's shortcuts come before any control's own use of the key (a list's
    // or a box's Ctrl+A and Ctrl+X), whichever control has the focus. A list hands
    // its keys to its text box directly, so the list itself is watched too.
    for (QWidget *control : client->findChildren<QWidget *>())
        control->installEventFilter(this);
}

void Form1::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    auto menu = [&](const char *name, const char16_t *title) {
        QMenu *m = bar->addMenu(QString::fromUtf16(title));
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    auto item = [&](QMenu *m, const QString &name, const QString &caption, const QKeySequence &shortcut,
                    const std::function<void()> &command) {
        QAction *action = m->addAction(caption);
        action->setObjectName(name);
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
            m_shortcutActions.append(action);
        }
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    auto separator = [](QMenu *m, const char *name) { m->addSeparator()->setObjectName(QLatin1String(name)); };

    QMenu *cz = menu("cz", u"操作(&D)");
    item(cz, "cx", QStringLiteral("最新价格查寻"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { ShowPriceLookup(); });
    separator(cz, "line1");
    item(cz, "tc", QStringLiteral("退出"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { ExitProgram(); });

    QMenu *dc = menu("dc", u"导出(&O)");
    item(dc, "word", QStringLiteral("生成WORD文档"), QKeySequence(Qt::CTRL | Qt::Key_W), [this] { ExportWord(); });
    item(dc, "txt", QStringLiteral("生成TXT文档"), QKeySequence(Qt::CTRL | Qt::Key_T), [this] { ExportPuzzle(); });

    QMenu *skins = menu("skins", u"更换皮肤(&S)");
    for (const MenuSkin &skin : kMenuSkins) {
        const QString path = QString::fromUtf16(skin.path);
        item(skins, QString::fromUtf16(skin.item), QString::fromUtf16(skin.caption), {},
             [this, path] { runCommand([&] { m_appearance->SelectSkin(path); }); });
    }
    separator(skins, "line2");
    item(skins, "otherskins", QStringLiteral("其它皮肤"), {},
         [this] { runCommand([&] { m_appearance->OtherSkins(); }); });

    QMenu *color = menu("color", u"主题颜色(&C)");
    for (int k = 0; k < int(kMenuHues.size()); ++k) {
        const MenuHue &hue = kMenuHues[size_t(k)];
        item(color, QString::fromUtf16(hue.item), QString::fromUtf16(hue.caption), {},
             [this, k] { runCommand([&] { m_appearance->ColourItem(k); }); });
        if (k == 0)
            separator(color, "line3");
    }

    QMenu *help = menu("help", u"帮助(&H)");
    item(help, "about", QStringLiteral("关于TarnivoV2.1"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] { ShowAbout(); });
}

Form1::StartState Form1::Load()
{
    const QString path = ProgramFolder::filePath(m_folder, ProgramFolder::kSettingsFileName);
    if (!ModIni::IniFileExists(path)) {
        const auto answer = Ui::showMessage(nullptr, kFirstRunText, kFirstRunTitle, QMessageBox::NoIcon,
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return StartState::Ended;
        // A failed creation is not reported: the prompt simply comes again next time.
        m_ini.WriteProfileString(ModIni::kSection, QStringLiteral("Message"), QString());
        keepSheet();
        return StartState::Created;
    }
    m_appearance->RestoreAppearance();
    loadCatalogue();
    keepSheet();
    return StartState::Normal;
}

void Form1::keepSheet()
{
    m_recovery = new SheetRecovery(
        m_folder, [this] { return snapshot(); }, this);
    m_recovery->offerLeftover(nullptr, [this](const ConfigurationSheet &sheet) { showSheet(sheet); });
    m_recovery->start();
    for (QLineEdit *box : centralWidget()->findChildren<QLineEdit *>())
        connect(box, &QLineEdit::textChanged, m_recovery, &SheetRecovery::sheetChanged);
}

void Form1::showSheet(const ConfigurationSheet &sheet)
{
    m_quantity->setText(sheet.quantity);
    for (size_t i = 0; i < size_t(kCategoryCount); ++i) {
        m_prices[i]->setText(sheet.prices[i]);
        m_models[i]->setEditText(sheet.models[i]);
        m_models[i]->lineEdit()->setCursorPosition(0);
    }
    m_discount->setEditText(sheet.discount);
    m_total->setText(sheet.total);
    m_classAdvice->setCaption(sheet.classAdvice);
    m_balanceAdvice->setCaption(sheet.balanceAdvice);
    if (m_recovery)
        m_recovery->sheetChanged();
}

void Form1::loadCatalogue()
{
    const QString get = QStringLiteral("GET");
    for (const ComponentCategory &row : componentCategories()) {
        QComboBox *list = m_models[size_t(row.position - 1)];
        for (int n = 0; n < row.entryCount; ++n)
            list->addItem(m_ini.IniAccess(get, ModIni::kSection, row.catalogueKey(n)));
        // Filling the list leaves the model's own text as it was: empty.
        list->setCurrentIndex(-1);
        list->setEditText(QString());
    }
}

ConfigurationSheet Form1::snapshot() const
{
    ConfigurationSheet sheet;
    for (size_t i = 0; i < size_t(kCategoryCount); ++i) {
        sheet.models[i] = m_models[i]->currentText();
        sheet.prices[i] = m_prices[i]->text();
    }
    sheet.quantity = m_quantity->text();
    sheet.discount = m_discount->currentText();
    sheet.total = m_total->text();
    sheet.classAdvice = m_classAdvice->caption();
    sheet.balanceAdvice = m_balanceAdvice->caption();
    return sheet;
}

void Form1::reopen(const QString &path)
{
    QString why;
    if (const std::optional<ConfigurationSheet> sheet = TextImport::ReadPuzzle(path, &why))
        showSheet(*sheet);
    else
        Ui::showMessage(this, QStringLiteral("无法打开“%1”：\n%2").arg(path, why), Ui::kProgramTitle,
                        QMessageBox::Warning);
}

void Form1::Calculate()
{
    const CalculationOutcome out = ::Calculate(snapshot(), m_values);
    if (out.total)
        m_total->setText(*out.total);
    if (out.classAdvice)
        m_classAdvice->setCaption(*out.classAdvice);
    if (out.balanceAdvice)
        m_balanceAdvice->setCaption(*out.balanceAdvice);
    if (out.failure) {
        reportFailure(*out.failure);
        // The box at fault takes the focus, its text selected for retyping.
        QWidget *control = controlFor(out.failedInput);
        control->setFocus(Qt::OtherFocusReason);
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->selectAll();
    } else {
        announceResult();
    }
    if (m_recovery)
        m_recovery->sheetChanged(); // the advice captions too
}

// What 计算 found, said to a screen reader at once: the total with its label and unit, then the
// advice, in the order the window shows them. Without it a blind user hears nothing change.
void Form1::announceResult()
{
    const auto caption = [this](const char *name) { return findChild<SkinLabel *>(QLatin1String(name))->caption(); };
    QStringList parts{caption("SkinLabel31") + u' ' + m_total->text() + u' ' + caption("SkinLabel34")};
    for (const SkinLabel *advice : {m_classAdvice, m_balanceAdvice}) {
        if (!advice->caption().isEmpty())
            parts.append(advice->caption());
    }
    Accessibility::announce(this, parts.join(u' '));
}

// The sheet as the window first shows it: ConfigurationSheet's defaults are the start texts.
void Form1::ClearSheet()
{
    showSheet(ConfigurationSheet());
}

void Form1::ExportPuzzle()
{
    runCommand([this] { TextExport::ExportPuzzle(this, m_folder, snapshot()); });
}

void Form1::ExportWord()
{
    runCommand([this] { WordExport::ExportWord(this, m_folder, snapshot(), WordExportPhase); });
}

void Form1::ShowPriceLookup()
{
    runCommand([this] { WebLookup::showWebWindowProcess(m_folder); });
}

void Form1::ShowAbout()
{
    runCommand([this] { About::showAbout(this); });
}

void Form1::ExitProgram()
{
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

void Form1::runCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (const CommandError &error) {
        reportFailure(error);
    }
}

void Form1::reportFailure(const CommandError &error)
{
    QString text = QStringLiteral("运行时错误 '%1':\n\n%2").arg(error.number()).arg(error.description());
    if (!error.detail().isEmpty())
        text += u'\n' + error.detail();
    Ui::showMessage(this, text, Ui::kProgramTitle);
}

QWidget *Form1::controlFor(const CalculationInput &input) const
{
    switch (input.field) {
    case CalculationInput::Field::Quantity:
        return m_quantity;
    case CalculationInput::Field::Price:
        return m_prices[size_t(input.position - 1)];
    case CalculationInput::Field::Discount:
        return m_discount;
    case CalculationInput::Field::Total:
        break;
    }
    return m_total;
}

QAction *Form1::shortcutAction(const QKeyEvent *key) const
{
    const QKeySequence pressed(key->keyCombination());
    for (QAction *action : m_shortcutActions) {
        if (action->shortcut() == pressed)
            return action;
    }
    return nullptr;
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && shortcutAction(static_cast<QKeyEvent *>(event))) {
        if (CutKey::boxToCut(watched, static_cast<QKeyEvent *>(event)))
            return QMainWindow::eventFilter(watched, event); // the box takes Ctrl+X and cuts
        event->ignore();                                     // not taken by the text box: the menu's shortcut fires
        return true;
    }
    // An open list takes the keys for itself, and the window's shortcuts do not reach past it: a
    // shortcut closes the list and runs its command, once the list is gone.
    const auto *widget = qobject_cast<const QWidget *>(watched);
    if (event->type() == QEvent::KeyPress && widget && widget->window()->windowType() == Qt::Popup) {
        if (QAction *action = shortcutAction(static_cast<QKeyEvent *>(event))) {
            QLineEdit *cut = CutKey::boxToCut(watched, static_cast<QKeyEvent *>(event));
            for (QObject *owner = watched->parent(); owner; owner = owner->parent()) {
                if (auto *list = qobject_cast<QComboBox *>(owner)) {
                    list->hidePopup();
                    if (cut) {
                        cut->cut();
                        return true;
                    }
                    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
