#pragma once

#include <QPixmap>
#include <QWidget>

class LinkLabel;

namespace About {

// Shows the About box centred over the main window: loads it afresh when it is
// not open, else brings the open one to the front.
void showAbout(QWidget *mainWindow);

} // namespace About

// The About box: the credits on a picture, two links and "EXIT". A window of
// its own, without a frame and without an owner, deleted when it closes.
class Form2 : public QWidget
{
    Q_OBJECT
public:
    Form2();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openHomepage();
    void openEmail();

    QPixmap m_background;
    LinkLabel *m_homepage = nullptr;
    LinkLabel *m_email = nullptr;
};
