// Saves a picture of part of the X screen, frames and all windows of any program included:
// screenshot_screen <out.png> [x y width height]. Run it on the display to grab.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && args.size() != 6) {
        qWarning("usage: screenshot_screen <out.png> [x y width height]");
        return 2;
    }
    int area[4] = {0, 0, -1, -1};
    for (int i = 0; i < 4 && args.size() == 6; ++i)
        area[i] = args.at(i + 2).toInt();
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0, area[0], area[1], area[2], area[3]);
    return picture.save(args.at(1)) ? 0 : 1;
}
