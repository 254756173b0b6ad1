// A second program that uses sys.ini, for the tests of two programs at once and
// of a reader's memory.
//   sys_ini_client <folder> <key> <count> same   writes key=0 … key=count-1
//   sys_ini_client <folder> <key> <count> each   writes key0=0 … key<count-1>=count-1
//   sys_ini_client <folder> <key> <MB> get       prints the key's value, read with no more
//                                                than MB megabytes of data memory beyond
//                                                what the program holds when it starts
// Exits with 1 when a write or a read fails.
#include "settings/ModIni.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

// The data memory the program holds now, in bytes.
rlim_t dataInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmData:"))
            return rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: sys_ini_client FOLDER KEY COUNT same|each|get\n");
        return 2;
    }
    const ModIni ini(QString::fromLocal8Bit(argv[1]));
    const QString key = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    if (std::strcmp(argv[4], "get") == 0) {
        const rlim_t limit = dataInUse() + rlim_t(count) * 1024 * 1024;
        const struct rlimit data = {limit, limit};
        if (::setrlimit(RLIMIT_DATA, &data) != 0)
            return 1;
        const ModIni::Answer answer = ini.Access(QStringLiteral("GET"), ModIni::kSection, key);
        if (answer.failure) {
            std::fprintf(stderr, "sys_ini_client: error %d %s\n", answer.failure->number(),
                         qPrintable(answer.failure->description()));
            return 1;
        }
        std::fputs(answer.text.toUtf8().constData(), stdout);
        return 0;
    }
    const bool each = std::strcmp(argv[4], "each") == 0;
    for (int i = 0; i < count; ++i) {
        const QString name = each ? key + QString::number(i) : key;
        if (!ini.WriteProfileString(ModIni::kSection, name, QString::number(i))) {
            std::fprintf(stderr, "sys_ini_client: writing %s failed\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
