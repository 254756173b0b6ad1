#include "gui/Ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>

namespace Ui {

namespace {

// Installed CJK families, best first. fonts-wqy-zenhei is what the set-up installs.
const QStringList kChineseFamilies = {
    QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Zen Hei Sharp"),
    QStringLiteral("Noto Sans CJK SC"),  QStringLiteral("Noto Serif CJK SC"),
    QStringLiteral("AR PL UMing CN"),    QStringLiteral("Droid Sans Fallback"),
};

// The Windows faces the windows ask for, each with the installed families that
// stand in for it, best first.
const QList<QStringList> &windowsFaces()
{
    static const QList<QStringList> faces = [] {
        const QStringList chineseNames = {
            QStringLiteral("宋体"),
            QStringLiteral("SimSun"),
            QStringLiteral("幼圆"),
            QStringLiteral("YouYuan"),
            QStringLiteral("楷体_GB2312"),
            QStringLiteral("KaiTi_GB2312"),
            QStringLiteral("黑体"),
            QStringLiteral("文鼎ＰＯＰ－４"),
            QStringLiteral("MS Sans Serif"),
            QStringLiteral("Comic Sans MS"),
            QStringLiteral("Copperplate Gothic Bold"),
            QStringLiteral("Copperplate Gothic Light"),
        };
        // Western faces first fall back on DejaVu, then on the CJK family for the Chinese glyphs.
        const QStringList western = {QStringLiteral("DejaVu Sans")};
        QList<QStringList> list;
        for (const QString &name : chineseNames) {
            QStringList entry = {name};
            if (name.startsWith(u'M') || name.startsWith(u'C'))
                entry << western;
            entry << kChineseFamilies;
            list << entry;
        }
        return list;
    }();
    return faces;
}

// The width a window manager's title bar needs to show a title whole: the title in a bold face, beside
// the window's icon and three buttons, each about as wide as the bar is high. Qt sizes a message box
// by its text and leaves only some 50 pixels beside its title: with a short text, the title was cut.
int titleBarWidth(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 4 * (metrics.height() + 8) + 24;
}

} // namespace

void installFontSubstitutions()
{
    for (const QStringList &face : windowsFaces())
        QFont::insertSubstitutions(face.first(), face.mid(1));
}

QString installedFamily(const QString &family)
{
    // Looked up once per name: asking the font system for a family it does not
    // have costs a fallback search every time a font of that name is loaded.
    static QHash<QString, QString> resolved;
    if (const auto found = resolved.constFind(family); found != resolved.cend())
        return *found;
    static const QStringList installed = QFontDatabase::families();
    // The installed family's own spelling (substitutes come back in lower case).
    auto spelling = [](const QString &name) {
        const auto it = std::find_if(installed.cbegin(), installed.cend(), [&](const QString &known) {
            return known.compare(name, Qt::CaseInsensitive) == 0;
        });
        return it == installed.cend() ? QString() : *it;
    };
    QString result = spelling(family);
    if (result.isEmpty()) {
        QStringList candidates;
        for (const QStringList &face : windowsFaces())
            if (face.first().compare(family, Qt::CaseInsensitive) == 0)
                candidates << face.mid(1);
        candidates << QFont::substitutes(family);
        for (const QString &candidate : candidates) {
            result = spelling(candidate);
            if (!result.isEmpty())
                break;
        }
    }
    if (result.isEmpty())
        result = family;
    resolved.insert(family, result);
    return result;
}

bool hasChineseFont()
{
    return !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty();
}

QFont windowsFont(const QString &family, qreal pointSize, bool bold, bool underline)
{
    QFont font(installedFamily(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

QColor bgrColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

namespace {

class EnterPressesButton : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

} // namespace

void enterPressesButtons(QWidget *window)
{
    static auto *filter = new EnterPressesButton(qApp);
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        button->installEventFilter(filter);
}

QMessageBox::StandardButton showMessage(QWidget *parent, const QString &text, const QString &title,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    // A box belongs to a window, so that a compositor that places a dialog over its window (as
    // Wayland ones do) can: one that names none belongs to the window the user is working in.
    QMessageBox box(icon, title, text, buttons, parent ? parent : QApplication::activeWindow());
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(execMessage(box));
}

namespace {

MessageWatcher &messageWatcher()
{
    static MessageWatcher watcher;
    return watcher;
}

} // namespace

int execMessage(QMessageBox &box)
{
    if (const MessageWatcher &watcher = messageWatcher()) {
        // Queued, so that it runs inside the box's own event loop, with the box on the screen.
        QMetaObject::invokeMethod(
            &box,
            [watcher, shown = QPointer<QMessageBox>(&box)] {
                if (shown)
                    watcher(*shown);
            },
            Qt::QueuedConnection);
    }
    return box.exec();
}

void setMessageWatcher(MessageWatcher watcher)
{
    messageWatcher() = std::move(watcher);
}

} // namespace Ui
