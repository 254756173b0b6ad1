#include "appearance/Skin.h"

#include "appearance/SkinLabel.h"
#include "appearance/SkinRules.h"
#include "appearance/SkinStyle.h"
#include "common/ProgramFolder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>

using SkinFile::Look;

namespace {

// What a widget had before a skin first dressed it, so that "no skin" can give
// it back exactly: the palette roles it set itself, and for a label its font and fill.
struct Plain
{
    QPalette palette;
    QFont font;
    bool fill = false;
    bool marked = false; // carries the skin's background mark and filter
};

QHash<const QWidget *, Plain> &plains()
{
    static QHash<const QWidget *, Plain> map;
    return map;
}

// Which skin each window was given to.
QHash<const QWidget *, Skin *> &owners()
{
    static QHash<const QWidget *, Skin *> map;
    return map;
}

// The skins in the order they were last shown, the latest at the end.
QList<QPointer<Skin>> &shownOrder()
{
    static QList<QPointer<Skin>> order;
    return order;
}

int turnOf(int hue)
{
    return ((hue % 360) + 360) % 360;
}

// The kinds of widget a skin gives a palette (or font) of their own.
enum class Kind { None, Window, Client, Frame, MenuBar, Menu, List, Label };

Kind kindOf(const QWidget *widget)
{
    if (qobject_cast<const SkinLabel *>(widget))
        return Kind::Label;
    if (qobject_cast<const QGroupBox *>(widget))
        return Kind::Frame;
    if (qobject_cast<const QMenuBar *>(widget))
        return Kind::MenuBar;
    if (qobject_cast<const QMenu *>(widget))
        return Kind::Menu;
    if (qobject_cast<const QDialog *>(widget) || owners().contains(widget))
        return Kind::Window;
    // The widget that fills a main window under its menu bar paints its own background; in a window
    // that scrolls its content, that is the widget the scroll area holds.
    if (const auto *main = qobject_cast<const QMainWindow *>(widget->window()); main && widget != main) {
        const QWidget *central = main->centralWidget();
        if (const auto *scroll = qobject_cast<const QScrollArea *>(central))
            central = scroll->widget();
        if (central == widget)
            return Kind::Client;
    }
    // The opened list of a drop-down list.
    if (qobject_cast<const QAbstractItemView *>(widget) && widget->window() != widget &&
        SkinStyle::isComboListWindow(widget->window()))
        return Kind::List;
    return Kind::None;
}

void setRole(QPalette &palette, QPalette::ColorRole role, const QColor &colour)
{
    if (colour.isValid())
        palette.setColor(role, colour);
}

// The menu bar and an opened menu: their own background and text, the look's selection.
void setMenuRoles(QPalette &p, const QColor &background, const QColor &text, const Look &l)
{
    setRole(p, QPalette::Window, background);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        setRole(p, role, text);
    setRole(p, QPalette::Highlight, l.menuSelection);
    setRole(p, QPalette::HighlightedText, l.menuSelectionText);
}

// Disabled text in the given roles: plainly fainter than the text on the fill it is drawn on.
void setDisabled(QPalette &p, std::initializer_list<QPalette::ColorRole> roles, const QColor &text,
                 const SkinFile::Paint &under)
{
    const QColor faded = SkinRules::faded(text, SkinRules::colours(under));
    for (auto role : roles)
        p.setColor(QPalette::Disabled, role, faded);
}

SkinFile::Paint solid(const QColor &colour)
{
    return SkinFile::Paint{{colour}};
}

// The roles a widget of the given kind takes under the (completed) look, over
// those the window takes (SkinFile::palette), with the disabled text of each.
QPalette rolesOf(Kind kind, const Look &l, const QPalette &window)
{
    QPalette p = window;
    setDisabled(p, {QPalette::WindowText}, l.windowText, l.windowBackground);
    setDisabled(p, {QPalette::ButtonText}, l.buttonText, l.buttonBackground);
    setDisabled(p, {QPalette::Text}, l.editText, l.editBackground);
    switch (kind) {
    case Kind::Frame:
        setRole(p, QPalette::Window, l.frameBackground.average());
        setRole(p, QPalette::WindowText, l.labelText);
        setDisabled(p, {QPalette::WindowText}, l.labelText, l.frameBackground);
        break;
    case Kind::MenuBar:
        setMenuRoles(p, l.menuBackground.average(), l.menuText, l);
        setDisabled(p, {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}, l.menuText, l.menuBackground);
        break;
    case Kind::Menu:
        setMenuRoles(p, l.menuPopup, l.menuPopupText, l);
        setRole(p, QPalette::Base, l.menuPopup);
        setDisabled(p, {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}, l.menuPopupText,
                    solid(l.menuPopup));
        break;
    case Kind::List:
        setRole(p, QPalette::Base, l.listBackground);
        setRole(p, QPalette::Window, l.listBackground);
        setRole(p, QPalette::Text, l.listText);
        setRole(p, QPalette::Highlight, l.listSelection);
        setRole(p, QPalette::HighlightedText, l.listSelectionText);
        setDisabled(p, {QPalette::Text}, l.listText, solid(l.listBackground));
        break;
    default:
        break;
    }
    return p;
}

// A label's font under the look: the plain one with what the skin sets.
QFont labelFontOf(const Look &l, QFont font)
{
    if (!l.labelFont.isEmpty())
        font.setFamily(l.labelFont);
    if (l.labelSize > 0)
        font.setPointSizeF(l.labelSize);
    if (l.labelBold >= 0)
        font.setBold(l.labelBold != 0);
    if (l.labelItalic >= 0)
        font.setItalic(l.labelItalic != 0);
    return font;
}

// The plain palette, font and fill of a widget, noted before a skin first changes them.
Plain &notePlain(QWidget *widget, Kind kind)
{
    auto found = plains().find(widget);
    if (found != plains().end())
        return *found;
    Plain plain;
    // Only what the widget set itself: the rest it takes from its parent, skinned or not.
    if (widget->testAttribute(Qt::WA_SetPalette))
        plain.palette = widget->palette();
    if (kind == Kind::Label) {
        plain.font = widget->font();
        plain.fill = widget->autoFillBackground();
    }
    QObject::connect(widget, &QObject::destroyed, [widget] { plains().remove(widget); });
    return *plains().insert(widget, plain);
}

} // namespace

Skin::Skin(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Skin1"));
    // The window the engine sits on is its own from the start: it keeps the
    // plain look until a skin is applied, whatever other windows show.
    if (auto *widget = qobject_cast<QWidget *>(parent))
        own(widget->window());
}

Skin::~Skin()
{
    owners().removeIf([this](const auto &entry) { return entry.value() == this; });
    shownOrder().removeAll(QPointer<Skin>(this));
}

void Skin::own(QWidget *window)
{
    if (owners().value(window) == this)
        return;
    owners().insert(window, this);
    connect(window, &QObject::destroyed, this, [this, window] {
        if (owners().value(window) == this)
            owners().remove(window);
    });
}

QString Skin::programFolder() const
{
    return m_programFolder.isEmpty() ? ProgramFolder::current() : m_programFolder;
}

QString Skin::resolvePath(const QString &path, const QString &programFolder)
{
    if (path.trimmed().isEmpty())
        return QString();
    QStringList candidates;
    const QString slashed = QString(path).replace(u'\\', u'/');
    // A file whose own name holds a backslash is still found as it is.
    for (const QString &form : {slashed, path}) {
        if (QDir::isAbsolutePath(form)) {
            candidates << form;
        } else {
            candidates << QDir::current().absoluteFilePath(form);
            candidates << QDir(programFolder).absoluteFilePath(form);
        }
    }
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return QString();
}

void Skin::LoadSkin(const QString &path)
{
    m_look.reset();
    m_loadedFile = resolvePath(path, programFolder());
    m_loadError.clear();
    if (m_loadedFile.isEmpty()) {
        m_loadError = path.isEmpty() ? QStringLiteral("no skin named") : QStringLiteral("no such file");
        return;
    }
    QFile file(m_loadedFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = file.errorString();
        return;
    }
    // One byte more than allowed tells an oversized file without reading it all.
    const QByteArray bytes = file.read(SkinFile::kMaxBytes + 1);
    SkinFile::Result result = SkinFile::parse(bytes);
    if (!result.look) {
        m_loadError = bytes.isEmpty() ? QStringLiteral("empty file") : result.errors.join(u'\n');
        return;
    }
    m_look = std::move(result.look);
}

std::optional<Look> Skin::shownLook() const
{
    if (!m_look)
        return std::nullopt;
    // Turned first, so that every role the skin leaves out shows the plain look's own colour.
    return SkinRules::completed(SkinFile::rotated(*m_look, m_hue));
}

void Skin::ApplySkin(QWidget *window)
{
    if (!window)
        return;
    m_window = window;
    own(window);
    show();
}

void Skin::SetHue(int hue)
{
    const bool changed = turnOf(hue) != turnOf(m_hue);
    m_hue = hue;
    if (changed && m_look && m_window)
        show();
}

Skin *Skin::skinFor(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    const QWidget *window = widget->window();
    for (;;) {
        if (Skin *skin = owners().value(window))
            return skin;
        const QWidget *opener = window->parentWidget();
        if (!opener)
            break;
        window = opener->window();
    }
    const QList<QPointer<Skin>> &order = shownOrder();
    for (qsizetype i = order.size() - 1; i >= 0; --i)
        if (order[i])
            return order[i];
    return nullptr;
}

const Look *Skin::lookFor(const QWidget *widget)
{
    const Skin *skin = skinFor(widget);
    return skin && skin->m_drawn ? &*skin->m_drawn : nullptr;
}

void Skin::show()
{
    m_drawn = shownLook();
    m_palettes.clear();
    if (m_drawn) {
        // Each kind's palette once, for all the widgets of that kind.
        const QPalette window = SkinFile::palette(*m_drawn, QPalette());
        for (int kind = 0; kind <= int(Kind::Label); ++kind)
            m_palettes.append(rolesOf(Kind(kind), *m_drawn, window));
        // The style goes in with the first skin; until then the program keeps its plain style.
        SkinStyle::install({&Skin::lookFor, [](QWidget *widget) {
                                if (Skin *skin = skinFor(widget))
                                    skin->dress(widget);
                            }});
    }
    shownOrder().removeAll(QPointer<Skin>(this));
    shownOrder().append(this);
    if (!m_window)
        return;
    dressAll(m_window);
    // Open windows that are nobody's (the About box) follow the skin shown last.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != m_window && top->isVisible() && skinFor(top) == this)
            dressAll(top);
    }
}

void Skin::dressAll(QWidget *window)
{
    const QList<QWidget *> inside = window->findChildren<QWidget *>();
    // Every plain palette is noted before the first one changes, as the others inherit from it.
    notePlain(window, kindOf(window));
    for (QWidget *widget : inside)
        notePlain(widget, kindOf(widget));
    // Inner widgets before the ones around them: a widget whose palette already
    // holds the skin's colours stops the change of its parent from running on
    // through everything inside it again.
    for (auto it = inside.crbegin(); it != inside.crend(); ++it)
        dress(*it);
    dress(window);
    // Frames, buttons and boxes are painted from the look, not only from their
    // palettes: every one of them again, not just the window under them.
    window->update();
    for (QWidget *widget : inside)
        widget->update();
}

void Skin::dress(QWidget *widget)
{
    const Kind kind = kindOf(widget);
    if (kind == Kind::None)
        return;
    Plain &plain = notePlain(widget, kind);
    if (!m_drawn) {
        widget->setPalette(plain.palette);
        if (kind == Kind::Label) {
            widget->setFont(plain.font);
            widget->setAutoFillBackground(plain.fill);
        }
        return;
    }
    const Look &l = *m_drawn;
    if ((kind == Kind::Window || kind == Kind::Client) && !plain.marked) {
        // The skin's window background is laid under these by the filter below.
        plain.marked = true;
        widget->setProperty(kind == Kind::Window ? kWindowProperty : kClientProperty, true);
        widget->installEventFilter(this);
    }
    if (kind != Kind::Label) {
        // The kind's roles first, then whatever else the widget set itself.
        widget->setPalette(m_palettes.at(int(kind)).resolve(plain.palette));
        return;
    }
    // A label takes its colour from the frame or window it is on; the skin may give it a font and a fill.
    widget->setFont(labelFontOf(l, plain.font));
    if (l.labelBackground.isSet()) {
        QPalette palette = plain.palette;
        palette.setBrush(QPalette::Window, SkinStyle::brush(l.labelBackground, widget->rect()));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    } else {
        widget->setPalette(plain.palette);
        widget->setAutoFillBackground(plain.fill);
    }
}

bool Skin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType())
        paintBackground(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

void Skin::paintBackground(QWidget *widget)
{
    const auto plain = plains().constFind(widget);
    if (plain == plains().cend() || !plain->marked)
        return;
    const Look *look = lookFor(widget);
    if (!look || !look->windowBackground.isSet())
        return;
    QPainter painter(widget);
    painter.fillRect(widget->rect(), SkinStyle::brush(look->windowBackground, widget->rect()));
}
