// Measures what the desktop tests grab from the X screen (screenshot_screen), in device pixels.
//
//   pixel_measure border <picture.png> <#rrggbb>
//       The picture is a whole popup window. Its border, in the colour given, must run round it
//       whole: on each side, along the middle of the side (clear of the corners), the border starts
//       at the window's outermost pixel (no strip of anything else outside it) and is equally wide
//       on all four sides and all along each side. Prints "left L top T right R bottom B" (each the
//       narrowest and widest run found, "n" or "n-m"); exits 1 when the border is not whole.
//
//   pixel_measure clearance <side> <edge> <list|box> <unfocused.png> <focused.png> <focused.png> <text.png>...
//       Pictures of one text box or list, all of the same place: empty and unfocused, empty and
//       focused twice (the caret blinks: the one closer to the unfocused picture shows none), then
//       focused with its text, as many as it takes to catch the caret. The focus ring is what
//       focusing changed; the text and caret are what the text changed. Prints the pixels of fill
//       between them, "left L right R top T bottom B" (negative: drawn over the ring), where a
//       list's right is measured to its drop-down button. Exits 1 when left or right is below side,
//       or top or bottom below edge.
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

bool differs(const QImage &a, const QImage &b, int x, int y)
{
    return (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff);
}

// The run of changed pixels from (x, y) on, in the direction (dx, dy): where it ends, one past its last pixel.
int pastRun(const QImage &a, const QImage &b, int x, int y, int dx, int dy)
{
    while (x >= 0 && y >= 0 && x < a.width() && y < a.height() && !differs(a, b, x, y)) {
        x += dx;
        y += dy;
    }
    while (x >= 0 && y >= 0 && x < a.width() && y < a.height() && differs(a, b, x, y)) {
        x += dx;
        y += dy;
    }
    return dx ? x : y;
}

int clearance(int side, int edge, bool list, const QList<QImage> &pictures)
{
    const QImage &unfocused = pictures[0];
    for (const QImage &p : pictures) {
        if (p.size() != unfocused.size()) {
            std::printf("the pictures are not all of one size\n");
            return 2;
        }
    }
    const int w = unfocused.width(), h = unfocused.height();
    auto changes = [&](const QImage &a, const QImage &b) {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += differs(a, b, x, y);
        return n;
    };
    const QImage &focused =
        changes(unfocused, pictures[1]) <= changes(unfocused, pictures[2]) ? pictures[1] : pictures[2];
    if (changes(unfocused, focused) == 0) {
        std::printf("focusing changed nothing: no focus ring\n");
        return 1;
    }
    // The first pixels inside the ring, along the middle row and column.
    const int innerLeft = pastRun(unfocused, focused, 0, h / 2, 1, 0);
    const int innerRight = pastRun(unfocused, focused, w - 1, h / 2, -1, 0);
    const int innerTop = pastRun(unfocused, focused, w / 2, 0, 0, 1);
    const int innerBottom = pastRun(unfocused, focused, w / 2, h - 1, 0, -1);
    int limitRight = innerRight;
    if (list) {
        // The drop-down button: what differs from the fill inside the ring, in the right half.
        for (int y = innerTop; y <= innerBottom; ++y)
            for (int x = w / 2; x <= innerRight; ++x)
                if ((focused.pixel(x, y) & 0xffffff) != (focused.pixel(innerLeft, y) & 0xffffff))
                    limitRight = std::min(limitRight, x - 1);
        if (limitRight == innerRight) {
            std::printf("no drop-down button inside the ring\n");
            return 1;
        }
    }
    int left = w, right = w, top = h, bottom = h;
    bool ink = false;
    for (qsizetype i = 3; i < pictures.size(); ++i) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (!differs(focused, pictures[i], x, y))
                    continue;
                ink = true;
                left = std::min(left, x - innerLeft);
                right = std::min(right, limitRight - x);
                top = std::min(top, y - innerTop);
                bottom = std::min(bottom, innerBottom - y);
            }
        }
    }
    if (!ink) {
        std::printf("the text changed nothing\n");
        return 1;
    }
    std::printf("left %d right %d top %d bottom %d\n", left, right, top, bottom);
    return left >= side && right >= side && top >= edge && bottom >= edge ? 0 : 1;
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
    if (args.size() >= 9 && args[1] == QLatin1String("clearance")) {
        QList<QImage> pictures;
        for (qsizetype i = 5; i < args.size(); ++i) {
            const QImage picture(args[i]);
            if (picture.isNull()) {
                std::printf("cannot read %s\n", qPrintable(args[i]));
                return 2;
            }
            pictures.append(picture.convertToFormat(QImage::Format_RGB32));
        }
        return clearance(args[2].toInt(), args[3].toInt(), args[4] == QLatin1String("list"), pictures);
    }
    std::fprintf(stderr, "usage: pixel_measure border <picture.png> <#rrggbb>\n"
                         "       pixel_measure clearance <side> <edge> <list|box> <unfocused.png> <focused.png> "
                         "<focused.png> <text.png>...\n");
    return 2;
}
