#include "gui/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QTimer>

#include <algorithm>

namespace Accessibility {

namespace {

// Marks the widget that carries a window's announcements.
constexpr char kNotificationProperty[] = "tarnivoNotification";

// A drop-down list read by its field name (its accessible name), and then by its value: the text
// it shows. The text of an editable list is read through its text box's own interface. A list
// without a name of its own is read by its text, as Qt reads it.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
using ObjectAttributes = QAccessibleAttributesInterface;
#else
// Qt before 6.8 has no way to give object attributes.
struct ObjectAttributes
{
};
#endif

class FieldComboBox : public QAccessibleWidget, public QAccessibleTextInterface, public ObjectAttributes
{
public:
    explicit FieldComboBox(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return comboBox()->lineEdit() ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (type == QAccessible::AttributesInterface)
            return static_cast<QAccessibleAttributesInterface *>(this);
#endif
        return QAccessibleWidget::interface_cast(type);
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The value as the text the list shows, typed or picked: Orca 48 reads a list by this
    // object attribute before anything else, and else by the entry its open list stands on, which
    // is not what was typed.
    QList<QAccessible::Attribute> attributeKeys() const override
    {
        return {QAccessible::Attribute::Custom};
    }
    QVariant attributeValue(QAccessible::Attribute key) const override
    {
        if (key != QAccessible::Attribute::Custom)
            return QVariant();
        return QVariant::fromValue(QHash<QString, QString>{{ QStringLiteral("valuetext"), comboBox()->currentText() }});
    }
#endif

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            if (!comboBox()->accessibleName().isEmpty())
                return comboBox()->accessibleName();
            if (!comboBox()->currentText().isEmpty())
                return comboBox()->currentText();
            return QAccessibleWidget::text(t);
        case QAccessible::Value:
            return comboBox()->currentText();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // Editable, as Qt's own interface says of a list with a text box: Orca 48 reads a list that is
    // not by the entry its open list stands on, not by the text typed in its box.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = comboBox()->lineEdit() != nullptr;
        state.expandable = true;
        state.expanded = comboBox()->view()->isVisible();
        return state;
    }

    // The open list first, then the text box, as Qt's own interface orders them.
    int childCount() const override
    {
        return comboBox()->lineEdit() ? 2 : 1;
    }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(comboBox()->view());
        if (index == 1 && comboBox()->lineEdit())
            return QAccessible::queryAccessibleInterface(comboBox()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == comboBox()->view())
            return 0;
        if (comboBox()->lineEdit() && child->object() == comboBox()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QLineEdit *edit = comboBox()->lineEdit();
        if (edit && QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y))
            return child(1);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return {showMenuAction(), setFocusAction()};
    }
    void doAction(const QString &action) override
    {
        if (action != showMenuAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (comboBox()->view()->isVisible())
            comboBox()->hidePopup();
        else
            comboBox()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override
    {
        return {};
    }

    // The text, read from the text box.
    void selection(int index, int *start, int *end) const override
    {
        edit()->selection(index, start, end);
    }
    int selectionCount() const override
    {
        return edit()->selectionCount();
    }
    void addSelection(int start, int end) override
    {
        edit()->addSelection(start, end);
    }
    void removeSelection(int index) override
    {
        edit()->removeSelection(index);
    }
    void setSelection(int index, int start, int end) override
    {
        edit()->setSelection(index, start, end);
    }
    int cursorPosition() const override
    {
        return edit()->cursorPosition();
    }
    void setCursorPosition(int position) override
    {
        edit()->setCursorPosition(position);
    }
    QString text(int start, int end) const override
    {
        return edit()->text(start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return edit()->textBeforeOffset(offset, boundary, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return edit()->textAfterOffset(offset, boundary, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return edit()->textAtOffset(offset, boundary, start, end);
    }
    int characterCount() const override
    {
        return edit()->characterCount();
    }
    QRect characterRect(int offset) const override
    {
        return edit()->characterRect(offset);
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->offsetAtPoint(point);
    }
    void scrollToSubstring(int start, int end) override
    {
        edit()->scrollToSubstring(start, end);
    }
    QString attributes(int offset, int *start, int *end) const override
    {
        return edit()->attributes(offset, start, end);
    }

private:
    QComboBox *comboBox() const
    {
        return static_cast<QComboBox *>(object());
    }
    QAccessibleTextInterface *edit() const
    {
        return QAccessible::queryAccessibleInterface(comboBox()->lineEdit())->textInterface();
    }
};

// A one-line text box. Qt's own interface (Qt 6.4) answers the text-attribute query with an empty
// run at every offset, and a screen reader that builds the line from those runs (Orca) drops its
// last character: "2000" was heard as "200". Here the whole text is one run. The rest reads the
// box as Qt does: the text as shown (a password as stars), the cursor and the selection.
class TextBox : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface
{
public:
    explicit TextBox(QLineEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        QString text = QAccessibleWidget::text(t);
        if (text.isEmpty() && t == QAccessible::Description)
            text = edit()->placeholderText();
        return text;
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        if (!edit()->isReadOnly())
            edit()->setText(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.readOnly = edit()->isReadOnly();
        state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        state.selectableText = true;
        return state;
    }

    // The text interface.
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index != 0 || !edit()->hasSelectedText())
            return;
        *start = edit()->selectionStart();
        *end = *start + int(edit()->selectedText().size());
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        const QString all = shown();
        start = std::clamp(start, 0, int(all.size()));
        end = end < 0 ? int(all.size()) : std::clamp(end, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(shown().size()); }
    // The character's box on the screen: its distance from the cursor, whose box the box reports
    // to input methods, measured in the box's font.
    QRect characterRect(int offset) const override
    {
        const QString all = shown();
        if (offset < 0 || offset >= all.size())
            return {};
        const QRect cursor = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QFontMetrics metrics(edit()->font());
        const int fromCursor =
            metrics.horizontalAdvance(all.left(offset)) - metrics.horizontalAdvance(all.left(edit()->cursorPosition()));
        const QRect box(cursor.left() + fromCursor, cursor.top(), metrics.horizontalAdvance(all.at(offset)),
                        cursor.height());
        return QRect(edit()->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override
    {
        edit()->setCursorPosition(end);
        edit()->setCursorPosition(start);
    }
    // One run of attributes over the whole text, with none set apart.
    QString attributes(int offset, int *start, int *end) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset >= count) {
            *start = *end = std::clamp(offset, 0, count);
            return {};
        }
        *start = 0;
        *end = count;
        return {};
    }

    // The editable text interface: what a reader types in goes in as the user's own edit would.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        if (edit()->isReadOnly())
            return;
        QString all = edit()->text();
        start = std::clamp(start, 0, int(all.size()));
        end = std::clamp(end, start, int(all.size()));
        edit()->setText(all.replace(start, end - start, text));
    }

private:
    QLineEdit *edit() const { return static_cast<QLineEdit *>(object()); }
    QString shown() const
    {
        switch (edit()->echoMode()) {
        case QLineEdit::Normal:
            return edit()->text();
        case QLineEdit::NoEcho:
            return {};
        default:
            return QString(edit()->text().size(), u'*');
        }
    }
};

// A label of text, read by its accessible name if it has one, else by its text alone, even an
// empty one: Qt reads an empty label by the title of the frame around it, which tells the
// listener something the screen does not show.
class PlainLabel : public QAccessibleWidget
{
public:
    explicit PlainLabel(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<QLabel *>(object());
        if (t == QAccessible::Name)
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

#define TARNIVO_NO_VPTR_CHECK __attribute__((no_sanitize("vptr"))) // gcc and clang alike
// Qt asks about every object that takes the focus, among them the web engine's own, whose type
// information is hidden in its library: the sanitizer's check of the dynamic type would take
// such an object for a corrupt one, though nothing here reads more than QObject's own members.
TARNIVO_NO_VPTR_CHECK QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("QComboBox")) {
        return new FieldComboBox(static_cast<QComboBox *>(widget));
    }
    if (className == QLatin1String("QLineEdit"))
        return new TextBox(static_cast<QLineEdit *>(widget));
    if (className == QLatin1String("QLabel")) {
        auto *label = static_cast<QLabel *>(widget);
        // Pictures, rich text and a label that names another control keep Qt's own reading.
        if (label->pixmap().isNull() && !label->movie() && label->textFormat() != Qt::RichText && !label->buddy())
            return new PlainLabel(label);
        return nullptr;
    }
    if (widget->property(kNotificationProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Notification);
    // Reached only by a class with no interface of its own on the way up from the object's class.
    // Open lists, menus and tool tips (popups) keep Qt's reading.
    if (className == QLatin1String("QWidget") && widget->isWindow()) {
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Window)
            return new QAccessibleWidget(widget, QAccessible::Window);
        if (type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet)
            return new QAccessibleWidget(widget, QAccessible::Dialog);
    }
    return nullptr;
}

// Tells the screen reader of a list's current entry once the list has taken the focus, after Qt's
// own word for the list as a whole.
class CurrentEntryOnFocus : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A list without a current entry gets one as it takes the focus, and Qt tells of that.
        // (A list being destroyed is no longer one, and is left alone.)
        if (event->type() != QEvent::FocusIn)
            return false;
        auto *view = qobject_cast<QAbstractItemView *>(watched);
        if (view && view->currentIndex().isValid())
            QTimer::singleShot(0, view, [view] { announce(view); });
        return false;
    }

private:
    static void announce(QAbstractItemView *view)
    {
        const QModelIndex current = view->currentIndex();
        if (!view->hasFocus() || !current.isValid() || !QAccessible::isActive())
            return;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
        QAccessibleInterface *entry = table ? table->cellAt(current.row(), current.column()) : nullptr;
        const int child = entry ? list->indexOfChild(entry) : -1;
        if (child < 0)
            return;
        QAccessibleEvent focus(view, QAccessible::Focus);
        focus.setChild(child);
        QAccessible::updateAccessibility(&focus);
    }
};

} // namespace

void announceCurrentEntryOnFocus(QAbstractItemView *view)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    static CurrentEntryOnFocus filter;
    view->installEventFilter(&filter);
#else
    Q_UNUSED(view);
#endif
}

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

void announce(QWidget *window, const QString &text)
{
    QWidget *notification = nullptr;
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->property(kNotificationProperty).toBool())
            notification = child;
    }
    if (!notification) {
        notification = new QWidget(window);
        notification->setProperty(kNotificationProperty, true);
        notification->setObjectName(QStringLiteral("announcement"));
        notification->setFocusPolicy(Qt::NoFocus);
        notification->setAttribute(Qt::WA_TransparentForMouseEvents);
        notification->setGeometry(0, 0, 0, 0);
    }
    // Hidden and shown again, so that the same text said twice is heard twice.
    notification->hide();
    notification->setAccessibleName(text);
    notification->show();
}

} // namespace Accessibility
