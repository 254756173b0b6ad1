#pragma once

#include <QProxyStyle>

#include <functional>

class QWidget;

namespace SkinFile {
struct Look;
struct Paint;
} // namespace SkinFile

// The program's style once a skin has been shown: the plain style it replaces,
// with frames, buttons, text boxes, drop-down lists, scroll bars and the menus
// painted from the look it is handed for the widget's window, every state
// shown (the focus ring, the default button's mark, fainter disabled text).
// Widgets for which it is handed no look are drawn by the plain style
// untouched. Text colours come from the palettes the engine gives its windows.
//
// The style knows nothing of the engine: it asks its lookup which look a
// widget takes, and tells it of every widget it polishes.
class SkinStyle : public QProxyStyle
{
    Q_OBJECT
public:
    struct Lookup
    {
        // The look a widget is drawn in, completed in every role; null for the plain look.
        std::function<const SkinFile::Look *(const QWidget *)> lookFor;
        // A widget shown for the first time (a dialog, a menu, a list).
        std::function<void(QWidget *)> polished;
    };

    // Puts the style in place for the whole application the first time it is
    // asked for, over a fresh instance of the style the application had.
    static SkinStyle *install(Lookup lookup);

    // True for the window that holds the opened list of a drop-down list: a popup that a combo box
    // owns and that holds the combo's view (found through public API rather than by the name of
    // Qt's private container class).
    static bool isComboListWindow(const QWidget *window);

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::unpolish;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;

    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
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
    SkinStyle(QStyle *plain, Lookup lookup);

    const SkinFile::Look *lookFor(const QWidget *widget) const { return m_lookup.lookFor(widget); }

    bool drawGroupBox(const SkinFile::Look &look, const QStyleOptionComplex *option, QPainter *painter) const;
    bool drawComboBox(const SkinFile::Look &look, const QStyleOptionComplex *option, QPainter *painter,
                      const QWidget *widget) const;
    bool drawScrollBar(const SkinFile::Look &look, const QStyleOptionComplex *option, QPainter *painter,
                       const QWidget *widget) const;
    bool drawMenuBarItem(const SkinFile::Look &look, const QStyleOption *option, QPainter *painter,
                         const QWidget *widget) const;

    Lookup m_lookup;
};
