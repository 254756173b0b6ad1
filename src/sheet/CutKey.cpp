#include "sheet/CutKey.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace CutKey {

namespace {

QLineEdit *editOf(QObject *watched)
{
    for (QObject *object = watched; object; object = object->parent()) {
        if (auto *edit = qobject_cast<QLineEdit *>(object))
            return edit;
        if (auto *list = qobject_cast<QComboBox *>(object))
            return list->lineEdit();
    }
    return nullptr;
}

} // namespace

QLineEdit *boxToCut(QObject *watched, const QKeyEvent *key)
{
    if (key->keyCombination() != QKeyCombination(Qt::ControlModifier, Qt::Key_X))
        return nullptr;
    QLineEdit *edit = editOf(watched);
    if (!edit || edit->isReadOnly() || !edit->hasSelectedText() || !edit->isEnabled())
        return nullptr;
    // A password box would not give its text away either; none of ours is one.
    if (edit->echoMode() != QLineEdit::Normal)
        return nullptr;
    return edit;
}

} // namespace CutKey
