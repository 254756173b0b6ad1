#include "support/MessageBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

MessageBoxAnswerer::MessageBoxAnswerer(QList<QMessageBox::StandardButton> answers) : m_answers(std::move(answers))
{
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    m_timer.start(10);
}

void MessageBoxAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box) {
        if (m_other)
            m_other(modal);
        return;
    }
    Seen seen;
    seen.text = box->text();
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    if (QPushButton *def = box->defaultButton())
        seen.defaultButton = box->standardButton(def);
    m_seen.append(seen);

    const auto answer = m_answers.isEmpty()
                            ? QMessageBox::Ok
                            : m_answers.at(std::min<qsizetype>(m_seen.size() - 1, m_answers.size() - 1));
    QAbstractButton *button = box->button(answer);
    if (button)
        button->click();
    else
        box->reject();
}
