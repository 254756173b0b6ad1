#include "appearance/SkinStyle.h"

#include "appearance/SkinFile.h"
#include "appearance/SkinRules.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>
#include <functional>

using SkinFile::Look;
using SkinFile::Paint;

namespace {

// Panels up to this many pixels are drawn once into a cached picture and then
// copied: the boxes and buttons of a window are many and of few sizes, and an
// antialiased rounded outline costs far more than copying it.
constexpr int kMaxCachedArea = 200 * 48;

// The room a menu bar item leaves round its text, both sides together: the
// gap from one item's text to the next.
constexpr int kMenuBarItemPadding = 22;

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

// A ring, of the keyboard focus or of the default button's mark: width pixels
// wide, inset pixels inside rect, its corners following a panel rounded by radius.
void drawRing(QPainter *painter, const QRect &rect, int inset, int radius, const QColor &colour,
              int width = SkinRules::kFocusWidth)
{
    if (!colour.isValid())
        return;
    const QRectF outer = QRectF(rect).adjusted(inset, inset, -inset, -inset);
    const QRectF inner = outer.adjusted(width, width, -width, -width);
    const qreal r = std::max(0, radius - inset);
    QPainterPath ring;
    ring.addRoundedRect(outer, r, r);
    ring.addRoundedRect(inner, std::max<qreal>(0, r - width), std::max<qreal>(0, r - width));
    ring.setFillRule(Qt::OddEvenFill);
    // Whole pixels only: a smoothed edge would blend the ring into what is next to it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillPath(ring, colour);
    painter->restore();
}

// Where a focus ring goes in a panel with the given border and fill: right inside
// the border when one colour stands out from both, else one pixel of fill
// further in, where it need stand out from the fill alone. inset is set to
// the ring's distance from the panel's edge.
QColor ringColour(const QColor &wish, const QColor &border, const QList<QColor> &fill, int &inset)
{
    QList<QColor> around = fill;
    around.append(border);
    const QColor close = SkinRules::standOut(wish, around);
    bool fits = true;
    for (const QColor &c : around)
        fits = fits && SkinRules::contrast(close, c) >= 3.0;
    if (fits) {
        inset = 1;
        return close;
    }
    inset = 2;
    return SkinRules::standOut(wish, fill);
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

// The border round an open menu or list, in whole device pixels: as wide on every
// side, and reaching the window's outermost pixels at any scale. A one-pixel line
// drawn in the widget's own units would land between device pixels at a scale
// such as 1.5, leaving a strip of fill outside it on the right and the bottom.
// It is as many device pixels wide as the scale has whole ones (one at 1.25 to
// 1.75, two at 2): the list inside an open list, placed one unit in, never
// leaves fewer than that free on any side, as Qt rounds each of its edges.
void drawPopupBorder(QPainter *painter, const QRect &rect, const QColor &colour)
{
    const QTransform toDevice = painter->deviceTransform();
    const QRectF mapped = toDevice.mapRect(QRectF(rect));
    const QRect device(QPoint(qRound(mapped.left()), qRound(mapped.top())),
                       QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1));
    const int width = std::max(1, int(std::floor(std::min(toDevice.m11(), toDevice.m22()) + 1e-6)));
    painter->save();
    // Device pixels from here on, whatever the painter's own transform.
    painter->setWorldTransform(toDevice.inverted() * painter->worldTransform());
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const QRect &side : QRegion(device) - QRegion(device.adjusted(width, width, -width, -width)))
        painter->fillRect(side, colour);
    painter->restore();
}

// What a panel shows of its state on top of its fill and border: the default
// button's mark (a second line inside the border) and the focus ring.
struct Marks
{
    QColor mark;
    QColor ring;
    int ringInset = 0;

    QString key() const
    {
        return QStringLiteral("%1/%2/%3").arg(mark.rgba(), 0, 16).arg(ring.rgba(), 0, 16).arg(ringInset);
    }
    void draw(QPainter *painter, const QRect &rect, int radius) const
    {
        drawRing(painter, rect, 1, radius, mark, 1);
        drawRing(painter, rect, ringInset, radius, ring);
    }
};

// The same, through the cache when it is small. fill is given as a paint so that
// its gradient can follow the rectangle it is drawn in.
void paintPanel(QPainter *painter, const QRect &rect, const Paint &fill, const QColor &border, int radius,
                const Marks &marks = {})
{
    const QString key = QStringLiteral("panel/%1/%2/").arg(border.rgba(), 0, 16).arg(radius) + marks.key() + u'/' +
                        brushKey(SkinStyle::brush(fill, QRect(0, 0, 1, 1)));
    drawCached(painter, rect, key, [&](QPainter *p, const QRect &r) {
        drawPanel(p, r, SkinStyle::brush(fill, r), border, radius);
        marks.draw(p, r, radius);
    });
}

// The marks of a focused panel (and of a default button) over the given fill and border.
Marks marksFor(const QStyleOption *option, const QColor &wish, const QColor &border, const Paint &fill, bool isDefault)
{
    Marks marks;
    if (!isDefault && !(option->state & QStyle::State_HasFocus))
        return marks;
    const QList<QColor> under = SkinRules::colours(fill);
    if (isDefault)
        marks.mark = SkinRules::standOut(border, under);
    if (option->state & QStyle::State_HasFocus) {
        marks.ring = ringColour(wish, marks.mark.isValid() ? marks.mark : border, under, marks.ringInset);
        if (marks.mark.isValid())
            ++marks.ringInset;
    }
    return marks;
}

// Text as the look gives it, or, on a disabled control, plainly fainter on the
// fill it is drawn on (the middle of a gradient, where text sits, unless told
// which band of it the text covers).
QColor textColour(const QStyleOption *option, const QColor &text, const Paint &under, double from = 0.25,
                  double to = 0.75)
{
    if (option->state & QStyle::State_Enabled)
        return text;
    return SkinRules::faded(text, SkinRules::colours(under, from, to));
}

// The small filled arrow of a drop-down list or a scroll bar button, 7 by 4 pixels.
void paintArrow(QPainter *painter, const QRect &rect, const QColor &colour, Qt::ArrowType direction)
{
    if (!colour.isValid())
        return;
    // On whole pixels: its wide side fills a row of pixels in its own colour,
    // as text's strokes do, rather than two rows smoothed into the fill.
    const QPointF middle = QRectF(rect).center();
    const bool upright = direction == Qt::UpArrow || direction == Qt::DownArrow;
    const QPointF c(upright ? std::floor(middle.x()) + 0.5 : std::round(middle.x()),
                    upright ? std::round(middle.y()) : std::floor(middle.y()) + 0.5);
    // Pointing down; the other ways are this turned about the centre.
    QPointF points[] = {{-3.5, -2}, {3.5, -2}, {0, 2}};
    for (QPointF &point : points) {
        const QPointF d = point;
        switch (direction) {
        case Qt::UpArrow:
            point = {d.x(), -d.y()};
            break;
        case Qt::LeftArrow:
            point = {-d.y(), d.x()};
            break;
        case Qt::RightArrow:
            point = {d.y(), d.x()};
            break;
        default:
            break;
        }
        point += c;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPolygon(points, 3);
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

// The frame round the opened list of a drop-down list.
bool isListPopup(const QWidget *widget)
{
    return SkinStyle::isComboListWindow(widget);
}

bool buttonShaped(const Look &l)
{
    return l.buttonBackground.isSet() || l.buttonBorder.isValid();
}

bool editShaped(const Look &l)
{
    return l.editBackground.isSet() || l.editBorder.isValid();
}

// The drop-down button of a list: where the plain style puts it, inside the
// border and clear of where a focus ring runs, so that the ring goes round the
// box's own fill alone.
QRect comboButton(const QStyle &style, const QStyleOptionComplex *option, const QWidget *widget)
{
    const QRect arrow = style.subControlRect(QStyle::CC_ComboBox, option, QStyle::SC_ComboBoxArrow, widget);
    const int clear = 3 + SkinRules::kFocusWidth;
    return arrow.intersected(option->rect.adjusted(clear, clear, -clear, -clear));
}

// The pixels of a box's own fill kept clear between its focus ring and its text or caret.
constexpr int kTextClear = 2;

// How far in from a text box's edge its focus ring ends: the ring's inset, which
// the box's colours decide (focused or not, so that the text never moves), and its width.
int ringInnerEdge(const Look &l, const QStyleOption *option)
{
    const Paint fill = l.editBackground.isSet() ? l.editBackground : Paint{{option->palette.base().color()}};
    int inset = 0;
    ringColour(l.editFocus, editEdge(l), SkinRules::colours(fill), inset);
    return inset + SkinRules::kFocusWidth;
}

// Where a box's text and caret go, which is also where they are cut: clear of
// the focus ring by kTextClear at the sides. Above and below, the boxes of the
// sheet are too low for that and the font's whole letters: there the room
// starts a pixel inside the ring, and ends a pixel inside it where the letters
// still fit, else right at it, so that neither the text nor the caret (the
// font's full height) is drawn over the ring. At a fractional scale the ring
// and the cut land on device pixels each by its own rounding, so the room
// always ends a pixel inside the ring there.
QRect textRoom(const QRect &rect, int ringInner, const QFontMetrics &metrics, const QWidget *widget)
{
    const int side = ringInner + kTextClear;
    const int above = ringInner + 1;
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    const bool fractional = std::abs(ratio - std::round(ratio)) > 0.01;
    const bool fits = rect.height() - above - (ringInner + 1) >= metrics.ascent();
    const int below = fits || fractional ? ringInner + 1 : ringInner;
    return rect.adjusted(side, above, -side, -below);
}

} // namespace

SkinStyle::SkinStyle(QStyle *plain, Lookup lookup) : QProxyStyle(plain), m_lookup(std::move(lookup))
{
    setObjectName(QStringLiteral("SkinStyle"));
}

bool SkinStyle::isComboListWindow(const QWidget *window)
{
    if (!window || window->windowType() != Qt::Popup)
        return false;
    const auto *combo = qobject_cast<const QComboBox *>(window->parentWidget());
    return combo && combo->view() && combo->view()->window() == window;
}

SkinStyle *SkinStyle::install(Lookup lookup)
{
    if (auto *installed = qobject_cast<SkinStyle *>(QApplication::style()))
        return installed;
    // The proxy owns its base: it gets an instance of its own of the plain style.
    QStyle *plain = QStyleFactory::create(QApplication::style()->name());
    auto *style = new SkinStyle(plain ? plain : QStyleFactory::create(QStringLiteral("Fusion")), std::move(lookup));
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

QSize SkinStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                  const QWidget *widget) const
{
    // Menu bar items with room round their text, as the program's menus always had.
    if (type == CT_MenuBarItem && lookFor(widget))
        return QSize(size.width() + kMenuBarItemPadding,
                     QProxyStyle::sizeFromContents(type, option, size, widget).height());
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

bool SkinStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        if (auto *bar = qobject_cast<QMenuBar *>(watched)) {
            if (const Look *look = lookFor(bar)) {
                // The whole bar in one fill, its bottom line in one piece.
                QPainter painter(bar);
                const QRect r = bar->rect();
                painter.fillRect(r, brush(look->menuBackground, r));
                // As a filled strip, so that it reaches both ends at any scale.
                painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), look->menuBorder);
            }
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

void SkinStyle::unpolish(QWidget *widget)
{
    if (qobject_cast<QMenuBar *>(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

void SkinStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QMenuBar *>(widget))
        widget->installEventFilter(this);
    // A dialog, menu or list shown for the first time takes the skin of its window.
    m_lookup.polished(widget);
}

QRect SkinStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    // A text box's text, clear of its focus ring (a box inside a list is placed by the list).
    if (element == SE_LineEditContents) {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        const Look *l = lookFor(widget);
        if (l && frame && frame->lineWidth > 0 && editShaped(*l))
            return textRoom(option->rect, ringInnerEdge(*l, option), option->fontMetrics, widget);
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QRect SkinStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                                const QWidget *widget) const
{
    // A list's text, clear of its focus ring and cut a little before its button.
    if (control == CC_ComboBox && sub == SC_ComboBoxEditField) {
        const Look *l = lookFor(widget);
        if (l && editShaped(*l)) {
            QRect room = textRoom(option->rect, ringInnerEdge(*l, option), option->fontMetrics, widget);
            room.setRight(std::min(room.right(), comboButton(*this, option, widget).left() - 1 - kTextClear));
            return room;
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

int SkinStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                         QStyleHintReturn *returnData) const
{
    // Disabled text is drawn fainter, once: an etched copy under it only blurs it.
    if (hint == SH_EtchDisabledText && lookFor(widget))
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // Room for the skin's border round an open menu.
    if (metric == PM_MenuPanelWidth && lookFor(widget))
        return 1;
    // Items side by side: the room round their texts makes the gap.
    if (metric == PM_MenuBarItemSpacing && lookFor(widget))
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    const Look *look = lookFor(widget);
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
            const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            const bool isDefault = button && (button->features & QStyleOptionButton::DefaultButton);
            const QColor edge = buttonEdge(l);
            paintPanel(painter, option->rect, fill, edge, l.buttonRadius,
                       marksFor(option, l.editFocus, edge, fill, isDefault));
            return;
        }
        break;
    case PE_PanelLineEdit: {
        // A box inside a drop-down list or spin box is drawn with its owner.
        const bool inner = widget && (qobject_cast<const QComboBox *>(widget->parentWidget()) ||
                                      qobject_cast<const QAbstractSpinBox *>(widget->parentWidget()));
        // Its owner has painted the fill and the focus ring under it already.
        if (inner && editShaped(l))
            return;
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        if (editShaped(l) && frame && frame->lineWidth > 0) {
            const Paint fill = l.editBackground.isSet() ? l.editBackground : Paint{{option->palette.base().color()}};
            const QColor edge = editEdge(l);
            paintPanel(painter, option->rect, fill, edge, l.editRadius,
                       marksFor(option, l.editFocus, edge, fill, false));
            return;
        }
        break;
    }
    case PE_FrameFocusRect:
        // The current entry of a list: a ring that stands out from the entry's fill,
        // picked or not, and from the list round it.
        if (qobject_cast<const QAbstractItemView *>(widget)) {
            const QPalette::ColorGroup group = !(option->state & State_Enabled) ? QPalette::Disabled
                                               : (option->state & State_Active) ? QPalette::Active
                                                                                : QPalette::Inactive;
            const QColor fill =
                option->palette.color(group, (option->state & State_Selected) ? QPalette::Highlight : QPalette::Base);
            drawRing(painter, option->rect, 0, 0, SkinRules::standOut(l.editFocus, {fill}));
        }
        return;
    case PE_FrameDefaultButton:
        // Buttons and boxes show the focus and the default with their own panels.
        if (!qobject_cast<const QAbstractItemView *>(widget))
            return;
        break;
    case PE_PanelMenu:
        // An open menu, or the panel under an open drop-down list, with the skin's border round it.
        painter->fillRect(option->rect, isListPopup(widget) ? l.listBackground : l.menuPopup);
        drawPopupBorder(painter, option->rect, l.menuBorder);
        return;
    case PE_FrameMenu:
        // Drawn over the menu's items: the menu clips it to a band one unit wide,
        // which at a fractional scale is not the band of whole pixels the border takes.
        painter->save();
        painter->setClipping(false);
        drawPopupBorder(painter, option->rect, l.menuBorder);
        painter->restore();
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    const Look *look = lookFor(widget);
    if (!look)
        return QProxyStyle::drawControl(element, option, painter, widget);
    const Look &l = *look;
    switch (element) {
    case CE_PushButtonLabel:
        // The About box is nobody's window: its button's text takes the skin's colour here.
        if (l.buttonText.isValid()) {
            if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
                QStyleOptionButton own = *button;
                own.palette.setColor(QPalette::ButtonText, textColour(option, l.buttonText, l.buttonBackground));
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
            const QColor text = textColour(option, l.editText, l.editBackground);
            own.palette.setColor(QPalette::ButtonText, text);
            own.palette.setColor(QPalette::Text, text);
            return QProxyStyle::drawControl(element, &own, painter, widget);
        }
        break;
    case CE_ShapedFrame:
        if (isListPopup(widget)) {
            // The whole panel in the list's fill: the list inside covers all but the
            // pixels round it, which are the border and, at some scales, one of fill.
            painter->fillRect(option->rect, l.listBackground);
            drawPopupBorder(painter, option->rect, l.menuBorder);
            return;
        }
        break;
    case CE_MenuBarEmptyArea:
        // The bar's background is laid whole before its items (see eventFilter).
        return;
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
    // Only the highlight and the text: the bar's background is laid whole
    // under all items at once (see eventFilter), as item by item it would show
    // seams between them at fractional scales.
    const bool enabled = option->state & State_Enabled;
    const bool selected = enabled && (option->state & (State_Selected | State_Sunken));
    if (selected && l.menuSelection.isValid()) {
        const QRect bar = widget ? widget->rect() : option->rect;
        // Clear of the bar's bottom line.
        painter->fillRect(option->rect.intersected(bar.adjusted(0, 0, 0, -1)), l.menuSelection);
    }
    QPalette palette = option->palette;
    const QColor text = selected ? l.menuSelectionText : textColour(option, l.menuText, l.menuBackground);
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
    if (const Look *look = lookFor(widget)) {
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
    const QColor text = textColour(option, l.frameTitle.isValid() ? l.frameTitle : l.labelText,
                                   l.frameTitleBackground.isSet() ? l.frameTitleBackground : background);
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
    const QColor edge = editEdge(l);
    const Paint fill = l.editBackground.isSet() ? l.editBackground : Paint{{option->palette.base().color()}};
    const QRect arrow = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
    const Paint &face = l.buttonBackground.isSet() ? l.buttonBackground : l.editBackground;
    const QRect button = comboButton(*proxy(), option, widget);
    // The arrow, faded on a disabled list as its text is, on the band of the
    // button's fill it covers (4 pixels in its middle). It is part of the
    // cache key, so that a disabled list never shows an enabled one's picture.
    const double band = button.height() > 0 ? 2.0 / button.height() : 0.5;
    const QColor mark =
        textColour(option, l.buttonText.isValid() ? l.buttonText : l.editText, face, 0.5 - band, 0.5 + band);
    const Marks marks = marksFor(option, l.editFocus, edge, fill, false);
    const QString key = QStringLiteral("combo/%1/%2/%3/%4,%5,%6,%7/")
                            .arg(marks.key())
                            .arg(edge.rgba(), 0, 16)
                            .arg(mark.rgba(), 0, 16)
                            .arg(arrow.x() - option->rect.x())
                            .arg(arrow.y() - option->rect.y())
                            .arg(arrow.width())
                            .arg(arrow.height()) +
                        brushKey(brush(fill, QRect(0, 0, 1, 1))) + u'/' + brushKey(brush(face, QRect(0, 0, 1, 1)));
    drawCached(painter, option->rect, key, [&](QPainter *p, const QRect &r) {
        drawPanel(p, r, brush(fill, r), edge, l.editRadius);
        const QRect place = button.translated(r.topLeft() - option->rect.topLeft());
        drawPanel(p, place, brush(face, place), edge, std::min(l.editRadius, 2));
        paintArrow(p, place, mark, Qt::DownArrow);
        marks.draw(p, r, l.editRadius);
    });
    return true;
}

bool SkinStyle::drawScrollBar(const Look &l, const QStyleOptionComplex *option, QPainter *painter,
                              const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar || !l.buttonBackground.isSet())
        return false;
    const bool vertical = bar->orientation == Qt::Vertical;
    const QColor edge = buttonEdge(l);
    const Paint &under = l.frameBackground.isSet() ? l.frameBackground : l.windowBackground;
    const QColor groove = under.isSet() ? under.average().darker(112) : option->palette.window().color();
    drawPanel(painter, option->rect, groove, edge, 0);

    auto part = [&](SubControl sub) { return proxy()->subControlRect(CC_ScrollBar, bar, sub, widget); };
    auto face = [&](SubControl sub) {
        const bool pressed = (bar->activeSubControls & sub) && (option->state & State_Sunken);
        return pressed && l.buttonPressed.isSet() ? l.buttonPressed : l.buttonBackground;
    };
    const QColor arrows = textColour(option, l.buttonText, l.buttonBackground);
    for (SubControl sub : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
        const QRect r = part(sub);
        if (r.isEmpty())
            continue;
        paintPanel(painter, r, face(sub), edge, 0);
        const bool back = sub == SC_ScrollBarSubLine;
        paintArrow(painter, r, arrows,
                   vertical ? (back ? Qt::UpArrow : Qt::DownArrow) : (back ? Qt::LeftArrow : Qt::RightArrow));
    }
    Paint faces = l.buttonBackground;
    faces.stops += l.buttonPressed.stops;
    const bool focused = option->state & State_HasFocus;
    // A bar too narrow for a ring inside it and an arrow inside the ring (the
    // hue bar is 9 pixels) shows its focus without covering its parts: the
    // border becomes the ring, 3:1 from the border and what is next to it,
    // and the thumb takes a focus colour 3:1 from its own fill.
    const int thickness = vertical ? option->rect.width() : option->rect.height();
    const bool narrow = thickness < 2 * (2 + SkinRules::kFocusWidth) + 7;
    const QRect slider = part(SC_ScrollBarSlider);
    if (!slider.isEmpty() && bar->maximum > bar->minimum)
        paintPanel(painter, slider,
                   focused && narrow ? Paint{{SkinRules::standOut(l.editFocus, SkinRules::colours(faces))}}
                                     : face(SC_ScrollBarSlider),
                   edge, 0);
    if (focused && narrow) {
        QList<QColor> around = SkinRules::colours(faces);
        around << groove << edge;
        drawRing(painter, option->rect, 0, 0, SkinRules::standOut(l.editFocus, around), 1);
    } else if (focused) {
        // Round the whole bar one pixel inside its border; over each part in a
        // colour that stands out from that part's fill.
        QRegion buttons;
        for (SubControl sub : {SC_ScrollBarSubLine, SC_ScrollBarAddLine, SC_ScrollBarSlider})
            buttons += part(sub);
        const QRegion groovePart = QRegion(option->rect) - buttons;
        for (const auto &[region, colours] :
             {std::pair{buttons, SkinRules::colours(faces)}, std::pair{groovePart, QList<QColor>{groove}}}) {
            painter->save();
            painter->setClipRegion(region, Qt::IntersectClip);
            drawRing(painter, option->rect, 2, 0, SkinRules::standOut(l.editFocus, colours));
            painter->restore();
        }
    }
    return true;
}
