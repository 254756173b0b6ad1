/*
 * Turns a QLabel into a link: a mouse press or a Space, Return or Enter press colours the text
 * purple through the palette's WindowText, and the matching release colours it dark blue and emits
 * activated(). click() runs both steps at once for the screen reader's press action. The first
 * label built installs an accessibility factory that presents every LinkLabel as a Link named by
 * its caption. m_keyDown remembers the key that began a press, so only that key's release
 * activates the link.
 */
#include "about/LinkLabel.h"

#include "gui/Ui.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {
constexpr quint32 kPressedColor = 0x00800080;  // purple
constexpr quint32 kReleasedColor = 0x00800000; // dark blue

bool pressesLink(const QKeyEvent *key)
{
    const bool known = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so that bit is masked out; any other modifier, such as
    // Shift with Space, leaves the key to QLabel.
    return known && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A link to a screen reader: read by its address, with an action that opens it.
class LinkAccessible : public QAccessibleWidget
{
public:
    explicit LinkAccessible(LinkLabel *label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return link()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            link()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    LinkLabel *link() const { return static_cast<LinkLabel *>(object()); }
};

QAccessibleInterface *linkFactory(const QString &className, QObject *object)
{
    // Returning nullptr leaves objects of any other class to Qt's other factories.
    if (className == QLatin1String("LinkLabel") && object && object->isWidgetType())
        return new LinkAccessible(static_cast<LinkLabel *>(object));
    return nullptr;
}
} // namespace

LinkLabel::LinkLabel(const QString &caption, QWidget *parent) : QLabel(caption, parent)
{
    // A function-local static runs its initializer once, so the factory is installed once however
    // many labels are made.
    static const bool accessible = [] {
        QAccessible::installFactory(linkFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
}

QColor LinkLabel::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void LinkLabel::setTextColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void LinkLabel::click()
{
    press();
    release();
}

void LinkLabel::press()
{
    setTextColor(Ui::bgrColor(kPressedColor));
}

void LinkLabel::release()
{
    setTextColor(Ui::bgrColor(kReleasedColor));
    emit activated();
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps the release for this label.
    event->accept();
    press();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    release();
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    if (!pressesLink(event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    // While one key holds the link down, auto-repeats and a second key are only accepted: Space
    // down then Enter down presses once, and only Space's release activates.
    if (event->isAutoRepeat() || m_keyDown)
        return;
    m_keyDown = event->key();
    press();
}

void LinkLabel::keyReleaseEvent(QKeyEvent *event)
{
    // Only the release of the key stored in m_keyDown ends the press; any other release goes on to
    // QLabel.
    if (event->isAutoRepeat() || event->key() != m_keyDown) {
        QLabel::keyReleaseEvent(event);
        return;
    }
    event->accept();
    m_keyDown = 0;
    release();
}

// The label as it is, with the style's focus frame round it while it has the keyboard focus.
void LinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}
