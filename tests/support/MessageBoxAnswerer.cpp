#include "support/MessageBoxAnswerer.h"

#include "gui/Ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Set on a box that the seam hands over, so that the look at every shown window leaves it alone.
constexpr char kWatched[] = "tarnivoTestWatched";

} // namespace

MessageBoxAnswerer::MessageBoxAnswerer(QList<QMessageBox::StandardButton> answers) : m_answers(std::move(answers))
{
    Ui::setMessageWatcher([this](QMessageBox &box) { answer(box); });
    qApp->installEventFilter(this);
}

MessageBoxAnswerer::~MessageBoxAnswerer()
{
    Ui::setMessageWatcher({});
}

void MessageBoxAnswerer::answer(QMessageBox &box)
{
    box.setProperty(kWatched, true);
    Seen seen;
    seen.text = box.text();
    seen.title = box.windowTitle();
    seen.icon = box.icon();
    seen.buttons = box.standardButtons();
    if (QPushButton *def = box.defaultButton())
        seen.defaultButton = box.standardButton(def);
    m_seen.append(seen);

    if (m_seen.size() > m_answers.size()) {
        QTest::qFail(
            qPrintable(QStringLiteral("a message box the test did not expect: \"%1\" (%2)").arg(seen.text, seen.title)),
            __FILE__, __LINE__);
        box.reject();
        return;
    }
    QAbstractButton *button = box.button(m_answers.at(m_seen.size() - 1));
    if (!button) {
        QTest::qFail(
            qPrintable(QStringLiteral("the message box \"%1\" has no button for the answer given").arg(seen.text)),
            __FILE__, __LINE__);
        box.reject();
        return;
    }
    button->click();
}

// Every other modal window, as it is shown: handled once it is on the screen, from its own
// event loop.
bool MessageBoxAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow() || !widget->isModal())
        return false;
    // A box through the seam is marked before it shows: Ui::execMessage queues the hand-over first.
    QMetaObject::invokeMethod(
        this,
        [this, shown = QPointer<QWidget>(widget)] {
            if (!shown || !shown->isVisible() || shown->property(kWatched).toBool())
                return;
            if (auto *box = qobject_cast<QMessageBox *>(shown.data())) {
                answer(*box);
            } else if (m_other) {
                m_other(shown);
            } else {
                QTest::qFail(qPrintable(QStringLiteral("a modal window the test did not expect: %1")
                                            .arg(QString::fromLatin1(shown->metaObject()->className()))),
                             __FILE__, __LINE__);
                if (auto *dialog = qobject_cast<QDialog *>(shown.data()))
                    dialog->reject();
            }
        },
        Qt::QueuedConnection);
    return false;
}
