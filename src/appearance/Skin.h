#pragma once

#include "appearance/SkinFile.h"

#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <optional>

class QWidget;

// The skin engine: one instance per window (named "Skin1"), with three
// operations: load a skin file, apply the loaded skin to a window, set a hue.
//
// The engine owns the windows. A skin is drawn by the program's style
// (SkinStyle, one for the whole application) together with palettes: the
// engine installs the style with a lookup (lookFor) that hands it the look of
// the skin that owns a widget's window, completed in every role from the plain
// look (SkinRules), and the style paints frames, buttons, boxes, lists, scroll
// bars and menus from it; the palettes the engine gives carry the text and
// background colours, disabled text among them. The dialogs a window opens (message boxes,
// the Open Skin dialog, its menus and lists) take the skin of that window; a
// window that is nobody's (the About box) takes the skin shown last.
//
// A path that names no readable skin (missing, a folder, empty, binary, larger
// than SkinFile::kMaxBytes, or with any error in it) leaves the engine with no
// skin, and applying it then gives the window its plain look back.
class Skin : public QObject
{
    Q_OBJECT
public:
    explicit Skin(QObject *parent = nullptr);
    ~Skin() override;

    // Backslashes count as folder separators. A relative path is looked up from
    // the current folder first, then from the program's folder.
    void LoadSkin(const QString &path);
    // The loaded skin, in the current hue, on window, everything in it and the
    // dialogs it opens; with no skin loaded, their plain look.
    void ApplySkin(QWidget *window);
    // Turns every colour of the skin by hue degrees (0 and 360 give the skin's
    // own colours) and shows the result on the window last applied.
    void SetHue(int hue);

    // The folder a relative path falls back to; the running program's folder
    // unless set.
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    QString programFolder() const;

    bool isLoaded() const { return m_look.has_value(); }
    int hue() const { return m_hue; }
    // The skin as loaded (colours unturned), and as shown in the current hue,
    // with the plain look in every role the file leaves out.
    const std::optional<SkinFile::Look> &look() const { return m_look; }
    std::optional<SkinFile::Look> shownLook() const;
    // The file the last LoadSkin read, and why it was refused (empty when it was not).
    QString loadedFile() const { return m_loadedFile; }
    QString loadError() const { return m_loadError; }
    QWidget *window() const { return m_window; }

    // Marks on the widgets that carry a skin's window background (a window, a
    // main window's central widget, a dialog): the engine lays its fill there.
    static constexpr char kWindowProperty[] = "skinWindow";
    static constexpr char kClientProperty[] = "skinClient";

    // Where a skin path leads: the file found, or an empty text.
    static QString resolvePath(const QString &path, const QString &programFolder);

    // The skin that draws widget: the one applied to its window, else to the
    // window that opened it; for a window nobody opened, the skin shown last.
    // Null when there is none: the widget keeps its plain look.
    static Skin *skinFor(const QWidget *widget);
    // What skinFor(widget) shows, every role filled in (SkinRules::completed),
    // or null for the plain look.
    static const SkinFile::Look *lookFor(const QWidget *widget);
    // Gives widget the palette (and, for a skinned label, the font) its kind
    // takes under this skin, or its plain ones back when no skin is loaded.
    void dress(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes window as this skin's own.
    void own(QWidget *window);
    // Draws the skin in the current hue (or the plain look) on the window and
    // on the windows that follow it.
    void show();
    // Dresses window and everything in it, and has it all painted again.
    void dressAll(QWidget *window);
    // Lays the skin's window background under a widget that carries it.
    void paintBackground(QWidget *widget);

    std::optional<SkinFile::Look> m_look;
    std::optional<SkinFile::Look> m_drawn; // what the window shows: m_look in the hue, as last applied,
                                           // with the plain look in every role it leaves out
    QList<QPalette> m_palettes;            // for m_drawn, by kind of widget
    int m_hue = 0;
    QString m_programFolder;
    QString m_loadedFile;
    QString m_loadError;
    QPointer<QWidget> m_window;
};
