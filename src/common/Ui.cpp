#include "common/Ui.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>

namespace Ui {

namespace {

// Installed CJK families, best first. fonts-wqy-zenhei is what the set-up installs.
const QStringList kChineseFamilies = {
    QStringLiteral("WenQuanYi Zen Hei"),
    QStringLiteral("WenQuanYi Zen Hei Sharp"),
    QStringLiteral("Noto Sans CJK SC"),
    QStringLiteral("Noto Serif CJK SC"),
    QStringLiteral("AR PL UMing CN"),
    QStringLiteral("Droid Sans Fallback"),
};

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
    const QStringList chineseNames = {
        QStringLiteral("宋体"),       QStringLiteral("SimSun"),          QStringLiteral("幼圆"),
        QStringLiteral("YouYuan"),    QStringLiteral("楷体_GB2312"),     QStringLiteral("KaiTi_GB2312"),
        QStringLiteral("黑体"),       QStringLiteral("文鼎ＰＯＰ－４"), QStringLiteral("MS Sans Serif"),
        QStringLiteral("Comic Sans MS"), QStringLiteral("Copperplate Gothic Bold"),
        QStringLiteral("Copperplate Gothic Light"),
    };
    // Western faces first fall back on DejaVu, then on the CJK family for the Chinese glyphs.
    const QStringList western = {QStringLiteral("DejaVu Sans")};
    for (const QString &name : chineseNames) {
        QStringList subs;
        if (name.startsWith(u'M') || name.startsWith(u'C'))
            subs << western;
        subs << kChineseFamilies;
        QFont::insertSubstitutions(name, subs);
    }
}

bool hasChineseFont()
{
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString &family : kChineseFamilies) {
        if (families.contains(family))
            return true;
    }
    return !families.isEmpty();
}

QFont windowsFont(const QString &family, qreal pointSize, bool bold, bool underline)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

QColor bgrColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QMessageBox::StandardButton showMessage(QWidget *parent, const QString &text, const QString &title,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace Ui

