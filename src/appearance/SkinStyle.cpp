#include "appearance/SkinStyle.h"

#include "appearance/Skin.h"
#include "appearance/SkinFile.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <functional>

using SkinFile::Look;
using SkinFile::Paint;

namespace {

// Panels up to this many pixels are drawn once into a cached picture and then
// copied: the boxes and buttons of a window are many and of few sizes, and an
// antialiased rounded outline costs far more than copying it.
constexpr int kMaxCachedArea = 200 * 48;

// A name for a brush's colours, as part of a cache key.
QString brushKey(const QBrush &brush)
{
    QString key = QString::number(int(brush.style()));
    if (const QGradient *gradient = brush.gradient()) {
        for (const QGradientStop &stop : gradient->stops())
            key += QStringLiteral("/%1:%2").arg(stop.first).arg(stop.second.rgba(), 0, 16);
    } else {
        key += u'/' + QString::number(brush.color().rgba(), 16);
    }
    return key;
}

// Draws rect through a cached picture when it is small, else straight away.
// key must name everything the drawing depends on but the size.
void drawCached(QPainter *painter, const QRect &rect, const QString &key,
                const std::function<void(QPainter *, const QRect &)> &draw)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (rect.width() * rect.height() > kMaxCachedArea || rect.isEmpty()) {
        draw(painter, rect);
        return;
    }
    const QString name = QStringLiteral("skin:%1x%2@%3:").arg(rect.width()).arg(rect.height()).arg(ratio) + key;
    QPixmap picture;
    if (!QPixmapCache::find(name, &picture)) {
        picture = QPixmap(rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter own(&picture);
        draw(&own, QRect(QPoint(0, 0), rect.size()));
        own.end();
        QPixmapCache::insert(name, picture);
    }
    painter->drawPixmap(rect.topLeft(), picture);
}

// A rounded panel with a one-pixel border, as the skin draws buttons, boxes and frames.
void drawPanel(QPainter *painter, const QRect &rect, const QBrush &fill, const QColor &border, int radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, radius > 0);
    painter->setPen(border.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
    painter->setBrush(fill);
    const qreal r = std::max(0, radius);
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    painter->restore();
}

// A large rounded outline: straight sides drawn plainly, only the corners smoothed
// (smoothing the whole outline of a frame costs as much as all its boxes).
void drawOutline(QPainter *painter, const QRect &rect, const QColor &colour, int radius)
{
    const int r = std::clamp(radius, 0, std::min(rect.width(), rect.height()) / 2);
    const int left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
    painter->save();
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(left + r, top, right - r, top);
    painter->drawLine(left + r, bottom, right - r, bottom);
    painter->drawLine(left, top + r, left, bottom - r);
    painter->drawLine(right, top + r, right, bottom - r);
    if (r > 0) {
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal d = 2 * r;
        painter->drawArc(QRectF(left + 0.5, top + 0.5, d, d), 90 * 16, 90 * 16);
        painter->drawArc(QRectF(right - d + 0.5, top + 0.5, d, d), 0, 90 * 16);
        painter->drawArc(QRectF(left + 0.5, bottom - d + 0.5, d, d), 180 * 16, 90 * 16);
        painter->drawArc(QRectF(right - d + 0.5, bottom - d + 0.5, d, d), 270 * 16, 90 * 16);
    }
    painter->restore();
}

// The same, through the cache when it is small. fill is given as a paint so that
// its gradient can follow the rectangle it is drawn in.
void paintPanel(QPainter *painter, const QRect &rect, const Paint &fill, const QColor &border, int radius)
{
    const QString key = QStringLiteral("panel/%1/%2/").arg(border.rgba(), 0, 16).arg(radius) +
                        brushKey(SkinStyle::brush(fill, QRect(0, 0, 1, 1)));
    drawCached(painter, rect, key,
               [&](QPainter *p, const QRect &r) { drawPanel(p, r, SkinStyle::brush(fill, r), border, radius); });
}

// The small filled arrow of a drop-down list or a scroll bar button, 7 by 4 pixels.
void paintArrow(QPainter *painter, const QRect &rect, const QColor &colour, bool up)
{
    if (!colour.isValid())
        return;
    const QPointF c = QRectF(rect).center();
    const QPointF down[] = {{c.x() - 3.5, c.y() - 2}, {c.x() + 3.5, c.y() - 2}, {c.x(), c.y() + 2}};
    const QPointF upward[] = {{c.x() - 3.5, c.y() + 2}, {c.x() + 3.5, c.y() + 2}, {c.x(), c.y() - 2}};
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPolygon(up ? upward : down, 3);
    painter->restore();
}

QColor buttonEdge(const Look &l)
{
    return l.buttonBorder.isValid() ? l.buttonBorder : l.buttonBackground.average().darker(160);
}

QColor editEdge(const Look &l)
{
    return l.editBorder.isValid() ? l.editBorder : l.editBackground.average().darker(150);
}

bool buttonShaped(const Look &l)
{
    return l.buttonBackground.isSet() || l.buttonBorder.isValid();
}

bool editShaped(const Look &l)
{
    return l.editBackground.isSet() || l.editBorder.isValid();
}

} // namespace

SkinStyle::SkinStyle(QStyle *plain) : QProxyStyle(plain)
{
    setObjectName(QStringLiteral("SkinStyle"));
}

SkinStyle *SkinStyle::install()
{
    if (auto *installed = qobject_cast<SkinStyle *>(QApplication::style()))
        return installed;
    // The proxy owns its base: it gets an instance of its own of the plain style.
    QStyle *plain = QStyleFactory::create(QApplication::style()->name());
    auto *style = new SkinStyle(plain ? plain : QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setStyle(style);
    return style;
}

QBrush SkinStyle::brush(const Paint &paint, const QRect &rect)
{
    if (paint.stops.size() < 2)
        return paint.isSet() ? QBrush(paint.stops.first()) : QBrush();
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    const qsizetype last = paint.stops.size() - 1;
    for (qsizetype i = 0; i <= last; ++i)
        gradient.setColorAt(double(i) / double(last), paint.stops[i]);
    return QBrush(gradient);
}

void SkinStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // A dialog, menu or list shown for the first time takes the skin of its window.
    if (Skin *skin = Skin::skinFor(widget))
        skin->dress(widget);
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    const Look *look = Skin::lookFor(widget);
    if (!look)
        return QProxyStyle::drawPrimitive(element, option, painter, widget);
    const Look &l = *look;
    switch (element) {
    case PE_PanelButtonCommand:
        if (buttonShaped(l)) {
            const bool pressed = option->state & (State_Sunken | State_On);
            const bool hover = (option->state & State_MouseOver) && (option->state & State_Enabled);
            const Paint &fill = pressed && l.buttonPressed.isSet() ? l.buttonPressed
                                : hover && l.buttonHover.isSet()   ? l.buttonHover
                                : l.buttonBackground.isSet()       ? l.buttonBackground
                                                                   : Paint{{option->palette.button().color()}};
            const bool focus = (option->state & State_HasFocus) && l.editFocus.isValid();
            paintPanel(painter, option->rect, fill, focus ? l.editFocus : buttonEdge(l), l.buttonRadius);
            return;
        }
        break;
    case PE_PanelLineEdit: {
        // A box inside a drop-down list or spin box is drawn with its owner.
        const bool inner = widget && (qobject_cast<const QComboBox *>(widget->parentWidget()) ||
                                      qobject_cast<const QAbstractSpinBox *>(widget->parentWidget()));
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        if (editShaped(l) && !inner && frame && frame->lineWidth > 0) {
            const bool focus = (option->state & State_HasFocus) && l.editFocus.isValid();
            const Paint fill = l.editBackground.isSet() ? l.editBackground : Paint{{option->palette.base().color()}};
            paintPanel(painter, option->rect, fill, focus ? l.editFocus : editEdge(l), l.editRadius);
            return;
        }
        break;
    }
    case PE_PanelMenu:
        if (l.menuPopup.isValid()) {
            painter->fillRect(option->rect, l.menuPopup);
            return;
        }
        break;
    case PE_FrameMenu:
        if (l.menuBorder.isValid()) {
            painter->save();
            painter->setPen(l.menuBorder);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    const Look *look = Skin::lookFor(widget);
    if (!look)
        return QProxyStyle::drawControl(element, option, painter, widget);
    const Look &l = *look;
    switch (element) {
    case CE_PushButtonLabel:
        // The About box is nobody's window: its button's text takes the skin's colour here.
        if (l.buttonText.isValid()) {
            if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
                QStyleOptionButton own = *button;
                own.palette.setColor(QPalette::ButtonText, l.buttonText);
                return QProxyStyle::drawControl(element, &own, painter, widget);
            }
        }
        break;
    case CE_ComboBoxLabel:
        // A drop-down list that cannot be typed in shows its text on the box's
        // background, which the skin paints in the text box colours.
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
            combo && !combo->editable && editShaped(l) && l.editText.isValid()) {
            QStyleOptionComboBox own = *combo;
            own.palette.setColor(QPalette::ButtonText, l.editText);
            own.palette.setColor(QPalette::Text, l.editText);
            return QProxyStyle::drawControl(element, &own, painter, widget);
        }
        break;
    case CE_MenuBarEmptyArea:
        if (l.menuBackground.isSet()) {
            const QRect bar = widget ? widget->rect() : option->rect;
            painter->fillRect(option->rect, brush(l.menuBackground, bar));
            if (l.menuBorder.isValid()) {
                painter->save();
                painter->setPen(l.menuBorder);
                painter->drawLine(bar.bottomLeft(), bar.bottomRight());
                painter->restore();
            }
            return;
        }
        break;
    case CE_MenuBarItem:
        if (drawMenuBarItem(l, option, painter, widget))
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

bool SkinStyle::drawMenuBarItem(const Look &l, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item || !l.menuBackground.isSet())
        return false;
    const QRect bar = widget ? widget->rect() : option->rect;
    painter->fillRect(option->rect, brush(l.menuBackground, bar));
    const bool enabled = option->state & State_Enabled;
    const bool selected = enabled && (option->state & (State_Selected | State_Sunken));
    if (selected && l.menuSelection.isValid())
        painter->fillRect(option->rect, l.menuSelection);
    if (l.menuBorder.isValid() && option->rect.bottom() >= bar.bottom()) {
        painter->save();
        painter->setPen(l.menuBorder);
        painter->drawLine(option->rect.left(), bar.bottom(), option->rect.right(), bar.bottom());
        painter->restore();
    }
    QPalette palette = option->palette;
    const QColor text = selected && l.menuSelectionText.isValid() ? l.menuSelectionText : l.menuText;
    if (text.isValid())
        palette.setColor(QPalette::ButtonText, text);
    int alignment = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    if (!proxy()->styleHint(SH_UnderlineShortcut, option, widget))
        alignment |= Qt::TextHideMnemonic;
    proxy()->drawItemText(painter, option->rect, alignment, palette, enabled, item->text, QPalette::ButtonText);
    return true;
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (const Look *look = Skin::lookFor(widget)) {
        switch (control) {
        case CC_GroupBox:
            if (drawGroupBox(*look, option, painter))
                return;
            break;
        case CC_ComboBox:
            if (drawComboBox(*look, option, painter, widget))
                return;
            break;
        case CC_ScrollBar:
            if (drawScrollBar(*look, option, painter, widget))
                return;
            break;
        default:
            break;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

bool SkinStyle::drawGroupBox(const Look &l, const QStyleOptionComplex *option, QPainter *painter) const
{
    const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    const Paint &background = l.frameBackground.isSet() ? l.frameBackground : l.windowBackground;
    if (!box || !(background.isSet() || l.frameBorder.isValid()))
        return false;
    const QRect rect = option->rect;
    // The whole frame in its fill, the rounded border on it, the title in the top left corner.
    if (background.isSet())
        painter->fillRect(rect, brush(background, rect));
    if (l.frameBorder.isValid())
        drawOutline(painter, rect, l.frameBorder, l.frameRadius);
    if (box->text.isEmpty())
        return true;
    const QFontMetrics &metrics = option->fontMetrics;
    const QRect title(rect.left(), rect.top(), metrics.horizontalAdvance(box->text) + 12, metrics.height() + 2);
    if (l.frameTitleBackground.isSet()) {
        const qreal r = std::max(0, l.frameRadius);
        QPainterPath path;
        path.addRoundedRect(QRectF(title).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        // Rounded only where the frame's corner is and across from it, as a tab.
        path.addRect(QRectF(title.right() + 1 - r, title.top(), r, r));
        path.addRect(QRectF(title.left(), title.bottom() + 1 - r, r, r));
        path.setFillRule(Qt::WindingFill);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, r > 0);
        painter->fillPath(path, brush(l.frameTitleBackground, title));
        painter->restore();
    }
    QPalette palette = option->palette;
    const QColor text = l.frameTitle.isValid() ? l.frameTitle : l.labelText;
    if (text.isValid())
        palette.setColor(QPalette::WindowText, text);
    proxy()->drawItemText(painter, title, Qt::AlignCenter | Qt::TextShowMnemonic, palette,
                          option->state & State_Enabled, box->text, QPalette::WindowText);
    return true;
}

bool SkinStyle::drawComboBox(const Look &l, const QStyleOptionComplex *option, QPainter *painter,
                             const QWidget *widget) const
{
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!combo || !editShaped(l))
        return false;
    const bool focus = (option->state & State_HasFocus) && l.editFocus.isValid();
    const QColor edge = editEdge(l);
    const Paint fill = l.editBackground.isSet() ? l.editBackground : Paint{{option->palette.base().color()}};
    // The drop-down button inside the border, where the plain style puts it.
    const QRect arrow = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
    const Paint &face = l.buttonBackground.isSet() ? l.buttonBackground : l.editBackground;
    const QColor mark = l.buttonText.isValid() ? l.buttonText : l.editText;
    const QString key = QStringLiteral("combo/%1/%2/%3/%4,%5,%6,%7/")
                            .arg(focus)
                            .arg(edge.rgba(), 0, 16)
                            .arg(mark.rgba(), 0, 16)
                            .arg(arrow.x() - option->rect.x())
                            .arg(arrow.y() - option->rect.y())
                            .arg(arrow.width())
                            .arg(arrow.height()) +
                        brushKey(brush(fill, QRect(0, 0, 1, 1))) + u'/' + brushKey(brush(face, QRect(0, 0, 1, 1)));
    drawCached(painter, option->rect, key, [&](QPainter *p, const QRect &r) {
        drawPanel(p, r, brush(fill, r), focus ? l.editFocus : edge, l.editRadius);
        const QRect button =
            arrow.translated(r.topLeft() - option->rect.topLeft()).intersected(r.adjusted(1, 1, -1, -1));
        p->fillRect(button, brush(face, button));
        p->save();
        p->setPen(edge);
        p->drawLine(button.topLeft() - QPoint(1, 0), button.bottomLeft() - QPoint(1, 0));
        p->restore();
        paintArrow(p, button, mark, false);
    });
    return true;
}

bool SkinStyle::drawScrollBar(const Look &l, const QStyleOptionComplex *option, QPainter *painter,
                              const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar || bar->orientation != Qt::Vertical || !l.buttonBackground.isSet())
        return false;
    const QColor edge = buttonEdge(l);
    const Paint &under = l.frameBackground.isSet() ? l.frameBackground : l.windowBackground;
    const QColor groove = under.isSet() ? under.average().darker(112) : option->palette.window().color();
    drawPanel(painter, option->rect, groove, edge, 0);

    auto part = [&](SubControl sub) { return proxy()->subControlRect(CC_ScrollBar, bar, sub, widget); };
    auto face = [&](SubControl sub) {
        const bool pressed = (bar->activeSubControls & sub) && (option->state & State_Sunken);
        return pressed && l.buttonPressed.isSet() ? l.buttonPressed : l.buttonBackground;
    };
    for (SubControl sub : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
        const QRect r = part(sub);
        if (r.isEmpty())
            continue;
        paintPanel(painter, r, face(sub), edge, 0);
        paintArrow(painter, r, l.buttonText, sub == SC_ScrollBarSubLine);
    }
    const QRect slider = part(SC_ScrollBarSlider);
    if (!slider.isEmpty() && bar->maximum > bar->minimum)
        paintPanel(painter, slider, face(SC_ScrollBarSlider), edge, 0);
    return true;
}
