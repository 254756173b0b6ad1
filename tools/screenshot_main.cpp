// Shows the main window with the shipped catalogue, prices a sample build, opens
// one model list and saves a picture of the screen: screenshot_main <out.png>
#include "common/ProgramFolder.h"
#include "gui/Ui.h"
#include "sheet/Form1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Ui::installFontSubstitutions();
    // The working folder is the parent of the program's folder. It is made current so relative
    // paths resolve there, and it is also handed to the form.
    const QString folder = QDir(ProgramFolder::current()).absoluteFilePath(QStringLiteral(".."));
    QDir::setCurrent(folder);
    Form1 window(folder);
    window.Load();
    // Each pair is a zero-based row and the entry to pick in it. Row 1 maps to Combo2 and Text2.
    // prices goes with picks by position, nine entries each.
    const std::pair<int, int> picks[] = {{1, 2}, {2, 1}, {3, 4}, {4, 0}, {5, 2}, {6, 5}, {11, 3}, {12, 1}, {13, 6}};
    const int prices[] = {2199, 189, 1299, 799, 549, 4599, 459, 299, 1499};
    int i = 0;
    for (auto [row, entry] : picks) {
        auto *combo = window.findChild<QComboBox *>(QStringLiteral("Combo%1").arg(row + 1));
        combo->setCurrentIndex(entry);
        window.findChild<QLineEdit *>(QStringLiteral("Text%1").arg(row + 1))->setText(QString::number(prices[i++]));
    }
    // Run once every model and price is filled in, so the totals shown cover the whole build.
    window.Calculate();
    window.move(8, 8);
    window.show();
    // The list opens at 500 ms and the screen is grabbed at 1200 ms, so the list is still open in
    // the picture.
    QTimer::singleShot(500, [&] { window.findChild<QComboBox *>(QStringLiteral("Combo7"))->showPopup(); });
    QTimer::singleShot(1200, [&] {
        const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("main.png");
        // The grab starts at the screen's origin and is 16 pixels wider and taller than the frame,
        // covering the window moved to 8, 8.
        QGuiApplication::primaryScreen()
            ->grabWindow(0, 0, 0, window.frameGeometry().width() + 16, window.frameGeometry().height() + 16)
            .save(out);
        app.quit();
    });
    return app.exec();
}
