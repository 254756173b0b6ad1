#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <functional>

// Answers the program's message boxes with the answers the test gave beforehand, one a box in
// order, and notes what each box said. It takes the boxes through the program's own seam
// (Ui::setMessageWatcher), handed over once each box is on the screen, so nothing polls. A box
// beyond the answers given fails the running test and is closed unanswered: a test that
// expects no box constructs it with no answers. Other modal windows (a file dialog, say) go to
// the handler set for them, and fail the test where none is set; a message box that came around
// the seam (the web engine's own script boxes) is answered from the same list.
class MessageBoxAnswerer : public QObject
{
    Q_OBJECT
public:
    struct Seen
    {
        QString text;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    explicit MessageBoxAnswerer(QList<QMessageBox::StandardButton> answers = {});
    ~MessageBoxAnswerer() override;

    // One more answer, for a box the test now expects.
    void expect(QMessageBox::StandardButton answer) { m_answers.append(answer); }

    // Any other modal window goes to this handler, once it is shown; the handler must close it.
    void setOtherModalHandler(std::function<void(QWidget *)> handler) { m_other = std::move(handler); }

    const QList<Seen> &seen() const { return m_seen; }
    int count() const { return int(m_seen.size()); }
    const Seen &last() const { return m_seen.last(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answer(QMessageBox &box);

    QList<QMessageBox::StandardButton> m_answers;
    QList<Seen> m_seen;
    std::function<void(QWidget *)> m_other;
};
