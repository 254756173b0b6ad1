// Times the appearance work on the real main window: loading and applying each
// shipped skin, and one hue change through the scroll bar (the look turned,
// the palettes of the window given again, "color" written to sys.ini, and the
// whole window repainted). Each figure is given as wall-clock time and as the
// processor time of this thread, which a busy machine disturbs less.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Prints figures; never fails.
#include "appearance/Appearance.h"
#include "appearance/AppearanceTables.h"
#include "appearance/Skin.h"
#include "gui/Ui.h"
#include "sheet/Form1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double nowMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall-clock and thread processor time of repeated runs of one step.
class Timings
{
public:
    void start()
    {
        m_wall = nowMs(CLOCK_MONOTONIC);
        m_cpu = nowMs(CLOCK_THREAD_CPUTIME_ID);
    }
    void stop()
    {
        m_walls.push_back(nowMs(CLOCK_MONOTONIC) - m_wall);
        m_cpus.push_back(nowMs(CLOCK_THREAD_CPUTIME_ID) - m_cpu);
    }
    void print(const char *what) const
    {
        auto sorted = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        const auto wall = sorted(m_walls);
        const auto cpu = sorted(m_cpus);
        std::printf("%-46s median %6.2f ms (%6.2f-%6.2f)   CPU median %6.2f ms (%6.2f-%6.2f)  %zu runs\n", what,
                    wall[wall.size() / 2], wall.front(), wall.back(), cpu[cpu.size() / 2], cpu.front(), cpu.back(),
                    wall.size());
    }

private:
    double m_wall = 0, m_cpu = 0;
    std::vector<double> m_walls, m_cpus;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Ui::installFontSubstitutions();

    QTemporaryDir folder;
    const QString source = QStringLiteral(TARNIVO_SOURCE_DIR "/data");
    QFile::copy(source + QStringLiteral("/sys.ini"), folder.filePath(QStringLiteral("sys.ini")));
    QDir().mkpath(folder.filePath(QStringLiteral("Skins")));
    for (const QString &name : QDir(source + QStringLiteral("/Skins")).entryList({QStringLiteral("*.skn")}))
        QFile::copy(source + QStringLiteral("/Skins/") + name, folder.filePath(QStringLiteral("Skins/") + name));
    QDir::setCurrent(folder.path());

    Form1 window(folder.path());
    Timings startUp;
    startUp.start();
    window.Load();
    window.show();
    QApplication::processEvents();
    startUp.stop();
    startUp.print("start-up Load() + first paint (shipped sys.ini)");

    auto *skin = window.findChild<Skin *>(QStringLiteral("Skin1"));
    auto *controller = window.findChild<AppearanceController *>();
    auto *scroll = window.findChild<QScrollBar *>(QStringLiteral("VScroll1"));
    if (!skin || !controller || !scroll) {
        std::printf("main window lacks Skin1, its controller or VScroll1\n");
        return 0;
    }

    Timings selects;
    for (int round = 0; round < 3; ++round) {
        for (const MenuSkin &item : kMenuSkins) {
            selects.start();
            controller->SelectSkin(QString::fromUtf16(item.path));
            QApplication::processEvents();
            selects.stop();
        }
    }
    selects.print("skin change: SelectSkin + repaint");

    for (const MenuSkin &item : {kMenuSkins[6], kMenuSkins[2]}) {
        controller->SelectSkin(QString::fromUtf16(item.path));
        QApplication::processEvents();
        Timings hues, commands, paints;
        for (int position = 1; position <= 100; position += 3) {
            hues.start();
            commands.start();
            scroll->setValue(position);
            commands.stop();
            paints.start();
            QApplication::processEvents();
            paints.stop();
            hues.stop();
        }
        const QByteArray name = QString::fromUtf16(item.item).toUtf8();
        hues.print(("hue change via VScroll1 + repaint (" + name + ")").constData());
        commands.print("  of it the command (hue, palettes, sys.ini)");
        paints.print("  of it the repaint");
    }

    Timings applies;
    for (int i = 0; i < 20; ++i) {
        applies.start();
        skin->SetHue((i % 2) ? 100 : 200);
        applies.stop();
    }
    applies.print("SetHue alone (look turned, palettes)");

    // What painting the whole window costs by itself, with a skin and in the plain look.
    auto repaints = [&](const char *what) {
        Timings t;
        for (int i = 0; i < 20; ++i) {
            for (QWidget *widget : window.findChildren<QWidget *>())
                widget->update();
            t.start();
            QApplication::processEvents();
            t.stop();
        }
        t.print(what);
    };
    repaints("whole window repainted, galaxy unchanged");
    skin->LoadSkin(QString());
    skin->ApplySkin(&window);
    QApplication::processEvents();
    repaints("whole window repainted, plain look");
    return 0;
}
