#pragma once

#include <QProxyStyle>

namespace SkinFile {
struct Look;
struct Paint;
} // namespace SkinFile

// The program's style once a skin has been shown: the plain style it replaces,
// with frames, buttons, text boxes, drop-down lists, the vertical scroll bar
// and the menu bar painted from the colours and gradients of the skin that
// owns the widget's window (Skin::lookFor). Widgets of a window without a skin
// are drawn by the plain style untouched. Text colours come from the palettes
// the skin gives its windows (Skin::dress).
class SkinStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Puts the style in place for the whole application the first time it is
    // asked for, over a fresh instance of the style the application had.
    static SkinStyle *install();

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::unpolish;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

    // A fill as a brush over rect: one colour, or its gradient from the top of rect to the bottom.
    static QBrush brush(const SkinFile::Paint &paint, const QRect &rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SkinStyle(QStyle *plain);

    bool drawGroupBox(const SkinFile::Look &look, const QStyleOptionComplex *option, QPainter *painter) const;
    bool drawComboBox(const SkinFile::Look &look, const QStyleOptionComplex *option, QPainter *painter,
                      const QWidget *widget) const;
    bool drawScrollBar(const SkinFile::Look &look, const QStyleOptionComplex *option, QPainter *painter,
                       const QWidget *widget) const;
    bool drawMenuBarItem(const SkinFile::Look &look, const QStyleOption *option, QPainter *painter,
                         const QWidget *widget) const;
};
