// Start-up reads the catalogue with 540 separate GET calls, each going to the
// file anew. This times that loop on two files:
//
// - the shipped sys.ini (about 22 kB);
// - a large one made here at run time: 280,000 lines (20 MB) of other keys in
//   the section before the catalogue, as a file grows when a user keeps price
//   notes in it. Half of those lines begin like catalogue keys ("CPU…",
//   "主板…"), so a reader cannot skip them by their first byte;
// - one line of 10 MB right after the section header, before the catalogue:
//   what a reader that goes back over a line, or grows its buffer a little at
//   a time, pays for quadratically.
//
// Beside each, 540 bare open+read+close of the same file: the floor for a
// reader that copies the file and caches nothing.
#include "common/GbkText.h"
#include "settings/ModIni.h"
#include "sheet/ComponentCategory.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kLargeLines = 280000;

QString shippedFolder()
{
    static QTemporaryDir dir;
    static bool copied = QFile::copy(QStringLiteral(TARNIVO_SHIPPED_INI), dir.filePath(QStringLiteral("sys.ini")));
    if (!copied)
        qFatal("cannot copy the shipped sys.ini");
    return dir.path();
}

// The shipped catalogue with lines put between its header and its first key.
QByteArray shippedWithLinesAfterHeader(const QByteArray &lines)
{
    QFile shipped(QStringLiteral(TARNIVO_SHIPPED_INI));
    if (!shipped.open(QIODevice::ReadOnly))
        qFatal("cannot read the shipped sys.ini");
    const QByteArray catalogue = shipped.readAll();
    const qsizetype bodyBegin = catalogue.indexOf('\n') + 1;
    return catalogue.first(bodyBegin) + lines + catalogue.sliced(bodyBegin);
}

// The shipped catalogue with kLargeLines note lines put between its header and
// its first key.
QByteArray largeIni()
{
    const QByteArray cpuNote = GbkText::encode(QStringLiteral("CPU报价记录"));
    const QByteArray boardNote = GbkText::encode(QStringLiteral("主板报价记录"));
    const QByteArray otherNote = GbkText::encode(QStringLiteral("备注"));
    const QByteArray text =
        GbkText::encode(QStringLiteral("=2024年第三季度 中关村报价 含税 以实际成交为准 ")) + "0123456789";
    QByteArray notes;
    notes.reserve(qsizetype(kLargeLines) * 80);
    for (int i = 0; i < kLargeLines; ++i) {
        const QByteArray &prefix = i % 4 == 0 ? cpuNote : i % 4 == 1 ? boardNote : otherNote;
        notes += prefix + QByteArray::number(i) + text + "\r\n";
    }
    return shippedWithLinesAfterHeader(notes);
}

// The shipped catalogue with one 10 MB line of note text after its header.
QByteArray longLineIni()
{
    const QByteArray piece = GbkText::encode(QStringLiteral("备注=中关村报价 含税 以实际成交为准 ")) + "0123456789 ";
    QByteArray line;
    line.reserve(10 * 1024 * 1024 + piece.size());
    while (line.size() < 10 * 1024 * 1024)
        line += piece;
    return shippedWithLinesAfterHeader(line + "\r\n");
}

QString folderWith(QByteArray (*make)())
{
    auto *dir = new QTemporaryDir; // lives as long as the program
    QFile file(dir->filePath(QStringLiteral("sys.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(make()) <= 0)
        qFatal("cannot write a large sys.ini");
    return dir->path();
}

QString folderFor(const benchmark::State &state)
{
    static const QString large = folderWith(largeIni);
    static const QString longLine = folderWith(longLineIni);
    switch (state.range(0)) {
    case 0:
        return shippedFolder();
    case 1:
        return large;
    default:
        return longLine;
    }
}

void CatalogueLoad(benchmark::State &state)
{
    const ModIni ini(folderFor(state));
    const QString get = QStringLiteral("GET");
    qsizetype filled = 0;
    for (auto _ : state) {
        filled = 0;
        for (const ComponentCategory &row : componentCategories())
            for (int n = 0; n < row.entryCount; ++n)
                filled += !ini.IniAccess(get, ModIni::kSection, row.catalogueKey(n)).isEmpty();
        benchmark::DoNotOptimize(filled);
    }
    // Every entry of the shipped catalogue is found in both files.
    if (filled != 540)
        state.SkipWithError("not every catalogue entry was found");
    state.counters["file_MB"] = double(QFile(folderFor(state) + QStringLiteral("/sys.ini")).size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * 540);
}

void BareFileReads(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(folderFor(state) + QStringLiteral("/sys.ini"));
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        size_t bytes = 0;
        for (int i = 0; i < 540; ++i) {
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            ssize_t n = 0;
            while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
                bytes += size_t(n);
            ::close(fd);
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * 540);
}

} // namespace

// Argument 0: the shipped catalogue; 1: the large file of short lines; 2: the long line.
BENCHMARK(CatalogueLoad)->ArgName("file")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BareFileReads)->ArgName("file")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
