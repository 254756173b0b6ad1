#pragma once

#include <QLabel>

// A label whose look comes from its window's skin: its text colour from the
// palette of the frame or window it is on, and the font and fill the skin
// gives labels (see Skin::dress). Other code only reads and sets its caption.
class SkinLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SkinLabel(const QString &caption = QString(), QWidget *parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
};
