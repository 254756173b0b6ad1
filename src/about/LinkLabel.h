#pragma once

#include <QLabel>

// A label that works as a link: any mouse button down turns its text purple,
// the release turns it dark blue and reports activated(). The release comes to
// the label that got the press even when the mouse has left it. From the
// keyboard it is reached with Tab, and Space, Enter or keypad Enter work as the
// mouse button does: down purple, up dark blue and activated(). A screen reader
// sees a link whose action does the same.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(const QString &caption, QWidget *parent = nullptr);

    QColor textColor() const;
    void setTextColor(const QColor &color);

    // A whole press and release at once, as a screen reader's action asks for.
    void click();

signals:
    void activated();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void press();
    void release();

    int m_keyDown = 0; // the key that pressed the link, until it is released
};
