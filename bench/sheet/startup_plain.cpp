// The floor for start-up: a plain Qt Widgets window with the same number and
// kinds of widgets as the main window (menus, 4 frames, 33 labels, 27 lists,
// 28 boxes, 7 buttons, a scroll bar), the same Chinese captions on its rows and
// advice labels, and the same 540 catalogue entries in its lists, read from the
// staged sys.ini in one pass. No fonts asked for by name, no skin, no styling.
// With --steps it prints its resident memory after each step (see FirstPaint.h).
#include "FirstPaint.h"
#include "common/GbkText.h"
#include "common/ProgramFolder.h"
#include "sheet/ComponentCategory.h"
#include "sheet/ConfigurationSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Every key = value line of the file, values decoded from GBK.
QHash<QByteArray, QString> readCatalogue(const QString &path)
{
    QHash<QByteArray, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(line.left(eq), GbkText::decode(line.mid(eq + 1)));
    }
    return values;
}

} // namespace

int main(int argc, char *argv[])
{
    printStep(argc, argv, "process started");
    QApplication app(argc, argv);
    printStep(argc, argv, "application");
    const QString folder = QDir(ProgramFolder::current()).absoluteFilePath(QStringLiteral(".."));
    const QHash<QByteArray, QString> catalogue = readCatalogue(folder + QStringLiteral("/sys.ini"));

    printStep(argc, argv, "catalogue read");
    QMainWindow window;
    auto *client = new QWidget(&window);
    window.setCentralWidget(client);
    const auto &rows = componentCategories();
    for (int m = 0; m < 5; ++m) {
        QMenu *menu = window.menuBar()->addMenu(QString::fromUtf16(rows[size_t(m)].label));
        for (int i = 0; i < 6; ++i)
            menu->addAction(QStringLiteral("Item %1").arg(i));
    }
    QGroupBox *frames[4];
    for (int f = 0; f < 4; ++f) {
        frames[f] = new QGroupBox(QString::fromUtf16(rows[size_t(f)].label), client);
        frames[f]->setGeometry(8 + (f % 2) * 360, 8 + (f / 2) * 360, 350, 350);
    }
    for (const ComponentCategory &row : rows) {
        const int r = row.position - 1;
        QWidget *frame = frames[r / 13];
        const int y = 32 + 24 * (r % 13);
        (new QLabel(QString::fromUtf16(row.label), frame))->setGeometry(8, y, 60, 17);
        auto *combo = new QComboBox(frame);
        combo->setEditable(true);
        combo->setGeometry(80, y, 185, 20);
        for (int n = 0; n < row.entryCount; ++n)
            combo->addItem(catalogue.value(row.catalogueKey(n).toLatin1()));
        combo->setCurrentIndex(-1);
        (new QLineEdit(frame))->setGeometry(272, y, 65, 18);
    }
    for (int i = 0; i < 5; ++i)
        (new QLabel(QString::fromUtf16(rows[size_t(i)].label), frames[2]))->setGeometry(8, 20 + 20 * i, 60, 17);
    (new QLabel(SheetTexts::kClassAdviceStart, frames[3]))->setGeometry(8, 20, 300, 40);
    (new QLabel(SheetTexts::kBalanceAdviceStart, frames[3]))->setGeometry(8, 80, 300, 40);
    auto *combo = new QComboBox(frames[2]);
    combo->setEditable(true);
    combo->addItems({"10", "9", "8", "7", "6", "5"});
    (new QLineEdit(SheetTexts::kQuantityStart, frames[2]))->setGeometry(80, 20, 90, 18);
    (new QLineEdit(frames[2]))->setGeometry(80, 80, 90, 18);
    for (int i = 0; i < 7; ++i)
        (new QPushButton(QString::fromUtf16(rows[13 + size_t(i)].label), client))
            ->setGeometry(600, 380 + 20 * i, 110, 20);
    (new QScrollBar(Qt::Vertical, client))->setGeometry(560, 380, 9, 120);
    window.resize(754, 530);
    printStep(argc, argv, "window built");
    QuitAfterFirstPaint quit;
    window.installEventFilter(&quit);
    window.show();
    const int status = app.exec();
    printStep(argc, argv, "first paint");
    return status;
}
