// Measures what the desktop tests grab from the X screen (screenshot_screen), in device pixels.
//
//   pixel_measure border <picture.png> <#rrggbb>
//       The picture is a whole popup window. Its border, in the colour given, must run round it
//       whole: on each side, along the middle of the side (clear of the corners), the border starts
//       at the window's outermost pixel (no strip of anything else outside it) and is equally wide
//       on all four sides and all along each side. Prints "left L top T right R bottom B" (each the
//       narrowest and widest run found, "n" or "n-m"); exits 1 when the border is not whole.
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {

struct Run
{
    int least = 1 << 30;
    int most = -1;

    void add(int width)
    {
        least = std::min(least, width);
        most = std::max(most, width);
    }
    QString text() const
    {
        return least == most ? QString::number(least) : QStringLiteral("%1-%2").arg(least).arg(most);
    }
};

// How many pixels of colour there are from (x, y) on, one step of (dx, dy) at a time.
int runOf(const QImage &picture, QRgb colour, int x, int y, int dx, int dy)
{
    int n = 0;
    while (x >= 0 && y >= 0 && x < picture.width() && y < picture.height() &&
           (picture.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) {
        ++n;
        x += dx;
        y += dy;
    }
    return n;
}

int border(const QImage &picture, const QColor &colour)
{
    const int w = picture.width(), h = picture.height();
    if (w < 16 || h < 16) {
        std::printf("a picture of %dx%d is too small for a popup\n", w, h);
        return 1;
    }
    const QRgb c = colour.rgb();
    Run left, top, right, bottom;
    // The middle of each side: a quarter of it in from each corner.
    for (int y = h / 4; y < h - h / 4; ++y) {
        left.add(runOf(picture, c, 0, y, 1, 0));
        right.add(runOf(picture, c, w - 1, y, -1, 0));
    }
    for (int x = w / 4; x < w - w / 4; ++x) {
        top.add(runOf(picture, c, x, 0, 0, 1));
        bottom.add(runOf(picture, c, x, h - 1, 0, -1));
    }
    std::printf("left %s top %s right %s bottom %s\n", qPrintable(left.text()), qPrintable(top.text()),
                qPrintable(right.text()), qPrintable(bottom.text()));
    const Run sides[] = {left, top, right, bottom};
    const bool whole = std::all_of(std::begin(sides), std::end(sides), [&](const Run &r) {
        return r.least >= 1 && r.least == r.most && r.least == left.least;
    });
    return whole ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("border")) {
        const QImage picture(args[2]);
        const QColor colour = QColor::fromString(args[3]);
        if (picture.isNull() || !colour.isValid()) {
            std::printf("cannot read %s or %s\n", qPrintable(args[2]), qPrintable(args[3]));
            return 2;
        }
        return border(picture.convertToFormat(QImage::Format_RGB32), colour);
    }
    std::fprintf(stderr, "usage: pixel_measure border <picture.png> <#rrggbb>\n");
    return 2;
}
