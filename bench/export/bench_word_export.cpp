// The Word export into an office that is already running, beside the bare UNO
// sequence that any client needs for the same document: connect over the pipe,
// open a new Writer document, insert the same texts, save as "MS Word 97".
// Both run in turn against the same headless office, so that the office's own
// state (documents piling up, caches) weighs on both alike. Also prints the
// cold start: the first export, which has to start the office.
//
// Prints figures; never fails. Run from the build folder: bench/bench_word_export [rounds]

#include "export/WordExport.h"
#include "export/word/Header.h"
#include "export/word/OfficeModule.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

OUString toOUString(const QString &text)
{
    return OUString(reinterpret_cast<const sal_Unicode *>(text.utf16()), sal_Int32(text.size()));
}

// The texts typePriceList types for a sheet, caught by an application that only listens.
class TextCatcher : public WordApplication
{
public:
    QStringList texts;
    bool attach() override { return true; }
    bool start() override { return true; }
    void setVisible(bool) override {}
    void addDocument() override {}
    void setViewType(qint32) override {}
    void setWindowState(qint32) override {}
    qint32 alignment() override { return 0; }
    void setAlignment(qint32) override {}
    void addPageNumbers(qint32, bool) override {}
    void setFontSize(qint16) override {}
    void typeText(const QString &text) override { texts << text; }
    void wholeStory() override {}
    void saveAs(const WordSaveOptions &) override {}
};

ConfigurationSheet benchSheet()
{
    ConfigurationSheet sheet;
    for (const ComponentCategory &category : componentCategories()) {
        sheet.price(category.position) = QString::number(category.position * 113);
        sheet.model(category.position) =
            QString::fromUtf16(category.label) + QStringLiteral(" 型号 %1").arg(category.position);
    }
    sheet.total = QStringLiteral("38421");
    return sheet;
}

// The bare sequence, with nothing of the program in it.
class BareUno
{
public:
    explicit BareUno(const QString &pipeName)
    {
        rtl::Bootstrap::set(
            OUString::createFromAscii("URE_BOOTSTRAP"),
            OUString::createFromAscii("vnd.sun.star.pathname:" TARNIVO_OFFICE_PROGRAM_DIR "/fundamentalrc"));
        m_local = cppu::defaultBootstrap_InitialComponentContext(
            OUString::createFromAscii("file://" TARNIVO_OFFICE_PROGRAM_DIR "/unorc"));
        m_url = toOUString(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipeName));
    }

    void run(const QStringList &texts, const QString &fileName)
    {
        const Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(m_local);
        const Reference<css::uno::XComponentContext> context(resolver->resolve(m_url), UNO_QUERY_THROW);
        const Reference<css::frame::XDesktop2> desktop = css::frame::Desktop::create(context);
        const Reference<css::text::XTextDocument> document(
            desktop->loadComponentFromURL(OUString::createFromAscii("private:factory/swriter"),
                                          OUString::createFromAscii("_blank"), 0, {}),
            UNO_QUERY_THROW);
        const Reference<css::text::XText> text = document->getText();
        const Reference<css::text::XTextCursor> cursor = text->createTextCursor();
        for (const QString &piece : texts)
            text->insertString(Reference<css::text::XTextRange>(cursor.get()), toOUString(piece), false);
        css::beans::PropertyValue arguments[2];
        arguments[0].Name = OUString::createFromAscii("FilterName");
        arguments[0].Value <<= OUString::createFromAscii("MS Word 97");
        arguments[1].Name = OUString::createFromAscii("Overwrite");
        arguments[1].Value <<= true;
        Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
            ->storeAsURL(toOUString(QUrl::fromLocalFile(fileName).toString(QUrl::FullyEncoded)),
                         Sequence<css::beans::PropertyValue>(arguments, 2));
    }

    // Asks the office to close, as a user would; it goes away with its pipes.
    void terminateOffice()
    {
        try {
            const Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(m_local);
            const Reference<css::uno::XComponentContext> context(resolver->resolve(m_url), UNO_QUERY_THROW);
            css::frame::Desktop::create(context)->terminate();
        } catch (const css::uno::Exception &) {
            // The bridge goes down with the office.
        }
    }

private:
    Reference<css::uno::XComponentContext> m_local;
    OUString m_url;
};

// The real application, timing each operation; shows where an export's time goes.
class TimedWord : public WordApplication
{
public:
    TimedWord(std::unique_ptr<WordApplication> office, QMap<QString, double> &totals)
        : m_office(std::move(office)), m_totals(totals)
    {
    }
    bool attach() override
    {
        return timed("W1 attach", [&] { return m_office->attach(); });
    }
    bool start() override
    {
        return timed("W2 start", [&] { return m_office->start(); });
    }
    void setVisible(bool v) override
    {
        timed("W3 visible", [&] { m_office->setVisible(v); });
    }
    void addDocument() override
    {
        timed("W4 add document", [&] { m_office->addDocument(); });
    }
    void setViewType(qint32 t) override
    {
        timed("W5 view", [&] { m_office->setViewType(t); });
    }
    void setWindowState(qint32 s) override
    {
        timed("W6 window", [&] { m_office->setWindowState(s); });
    }
    qint32 alignment() override
    {
        return timed("W7 alignment", [&] { return m_office->alignment(); });
    }
    void setAlignment(qint32 a) override
    {
        timed("W8 set alignment", [&] { m_office->setAlignment(a); });
    }
    void addPageNumbers(qint32 a, bool f) override
    {
        timed("W9 page numbers", [&] { m_office->addPageNumbers(a, f); });
    }
    void setFontSize(qint16 p) override
    {
        timed("W10 font size", [&] { m_office->setFontSize(p); });
    }
    void typeText(const QString &t) override
    {
        timed("W11 type text", [&] { m_office->typeText(t); });
    }
    void wholeStory() override
    {
        timed("W12 whole story", [&] { m_office->wholeStory(); });
    }
    void saveAs(const WordSaveOptions &o) override
    {
        timed("W13 save", [&] { m_office->saveAs(o); });
    }

private:
    template <typename F> auto timed(const char *name, F &&f) -> decltype(f())
    {
        QElapsedTimer timer;
        timer.start();
        struct Add
        {
            QMap<QString, double> &totals;
            const char *name;
            QElapsedTimer &timer;
            ~Add() { totals[QString::fromLatin1(name)] += double(timer.nsecsElapsed()) / 1e6; }
        } add{m_totals, name, timer};
        return f();
    }
    std::unique_ptr<WordApplication> m_office;
    QMap<QString, double> &m_totals;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Every office process on our pipe, found by its command line.
QList<qint64> officeProcesses(const QString &pipeName)
{
    QList<qint64> pids;
    const QByteArray marker = QStringLiteral("pipe,name=%1;").arg(pipeName).toUtf8();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (isPid && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(marker))
            pids << pid;
    }
    return pids;
}

// Closes the office this run started; one that does not go within ten seconds is killed, by its ids.
void stopOffice(BareUno &bare, const QString &pipeName)
{
    bare.terminateOffice();
    QElapsedTimer waited;
    waited.start();
    while (!officeProcesses(pipeName).isEmpty() && waited.elapsed() < 10000)
        QThread::msleep(50);
    for (qint64 pid : officeProcesses(pipeName))
        ::kill(pid_t(pid), SIGKILL);
}

} // namespace

// An exception out of a benchmark may end it there (std::terminate): it is a measurement, not the program.
int main(int argc, char **argv) // NOLINT(bugprone-exception-escape)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    QTemporaryDir work;
    const QString pipeName = QStringLiteral("tarnivo_bench_%1").arg(QCoreApplication::applicationPid());
    OfficeOptions options = OfficeModule::defaultOptions();
    options.pipeName = pipeName;
    options.profileUrl = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    options.startTimeoutMs = 60000;
    const QString moduleFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../dist");
    const auto makeApplication = [&] { return OfficeModule::create(moduleFolder, options); };

    // A message box would mean a failed run: say so and close it rather than wait.
    bool failed = false;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            std::fprintf(stderr, "export reported an error\n");
            failed = true;
            modal->close();
        }
    });
    watchdog.start(50);

    const ConfigurationSheet sheet = benchSheet();
    TextCatcher catcher;
    typePriceList(nullptr, catcher, sheet);

    qint32 phase = 0;
    int folderNumber = 0;
    const auto nextFolder = [&] {
        QString folder = work.filePath(QString::number(++folderNumber));
        QDir().mkpath(folder);
        return folder;
    };

    QElapsedTimer timer;
    timer.start();
    WordExport::ExportWordWith(nullptr, nextFolder(), sheet, phase, makeApplication);
    const double coldNewProfile = double(timer.nsecsElapsed()) / 1e6;
    if (failed || officeProcesses(pipeName).isEmpty()) {
        std::fprintf(stderr, "no office could be started\n");
        return 0;
    }

    BareUno bare(pipeName);
    // One round of each first, untimed: both paths warm their own code.
    WordExport::ExportWordWith(nullptr, nextFolder(), sheet, phase, makeApplication);
    bare.run(catcher.texts, nextFolder() + QStringLiteral("/bare.doc"));

    QList<double> exportMs;
    QList<double> bareMs;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which goes first, so that neither always meets a fuller office.
        for (int turn = 0; turn < 2; ++turn) {
            const bool exportTurn = (round + turn) % 2 == 0;
            const QString folder = nextFolder();
            timer.restart();
            if (exportTurn)
                WordExport::ExportWordWith(nullptr, folder, sheet, phase, makeApplication);
            else
                bare.run(catcher.texts, folder + QStringLiteral("/bare.doc"));
            (exportTurn ? exportMs : bareMs) << double(timer.nsecsElapsed()) / 1e6;
        }
    }

    // A second cold start, with the profile the first one made.
    stopOffice(bare, pipeName);
    timer.restart();
    WordExport::ExportWordWith(nullptr, nextFolder(), sheet, phase, makeApplication);
    const double coldExistingProfile = double(timer.nsecsElapsed()) / 1e6;

    std::printf("Word export, %d rows, %lld typed texts, %d rounds each\n", kCategoryCount,
                qlonglong(catcher.texts.size()), rounds);
    // The machine may be busy with other work: besides the medians, the best
    // times and the median of each round's own ratio, which drift and load
    // affect least.
    QList<double> roundRatios;
    for (int round = 0; round < rounds; ++round)
        roundRatios << exportMs[round] / bareMs[round];
    const auto best = [](const QList<double> &values) { return *std::min_element(values.begin(), values.end()); };
    std::printf("  export into the running office: median %7.1f ms  best %7.1f ms\n", median(exportMs), best(exportMs));
    std::printf("  bare UNO sequence:              median %7.1f ms  best %7.1f ms\n", median(bareMs), best(bareMs));
    std::printf("  ratio export / bare: %.2fx of medians, %.2fx of best times, %.2fx median of the rounds' ratios"
                "  (goal <= 1.2x)\n",
                median(exportMs) / median(bareMs), best(exportMs) / best(bareMs), median(roundRatios));
    QMap<QString, double> steps;
    for (int round = 0; round < rounds; ++round) {
        WordExport::ExportWordWith(nullptr, nextFolder(), sheet, phase, [&]() -> std::unique_ptr<WordApplication> {
            return std::make_unique<TimedWord>(makeApplication(), steps);
        });
    }
    std::printf("  where an export's time goes (mean per export):\n");
    for (auto it = steps.cbegin(); it != steps.cend(); ++it)
        std::printf("    %-18s %7.1f ms\n", qPrintable(it.key()), it.value() / rounds);
    std::printf("  cold start (office started by the export): new profile %.0f ms, existing profile %.0f ms\n",
                coldNewProfile, coldExistingProfile);
    if (failed)
        std::printf("  (an export reported an error during the run; the figures are suspect)\n");

    stopOffice(bare, pipeName);
    return 0;
}
