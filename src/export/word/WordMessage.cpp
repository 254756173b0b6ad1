#include "export/word/WordMessage.h"

#include "gui/Ui.h"

#include <QApplication>

namespace {

int g_busyDepth = 0;

} // namespace

BusyCursor::BusyCursor()
{
    ++g_busyDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    --g_busyDepth;
    QApplication::restoreOverrideCursor();
}

void showWordMessage(QWidget *parent, const QString &text)
{
    const bool busy = g_busyDepth > 0;
    if (busy)
        QApplication::restoreOverrideCursor();
    Ui::showMessage(parent, text, Ui::kProgramTitle, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}
