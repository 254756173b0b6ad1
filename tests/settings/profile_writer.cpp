// A second program that writes sys.ini, for the tests of two writers at once.
//   profile_writer <folder> <key> <count> same   writes key=0 … key=count-1
//   profile_writer <folder> <key> <count> each   writes key0=0 … key<count-1>=count-1
// Exits with 1 when a write fails.
#include "settings/ModIni.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: profile_writer FOLDER KEY COUNT same|each\n");
        return 2;
    }
    const ModIni ini(QString::fromLocal8Bit(argv[1]));
    const QString key = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    const bool each = std::strcmp(argv[4], "each") == 0;
    for (int i = 0; i < count; ++i) {
        const QString name = each ? key + QString::number(i) : key;
        if (!ini.WriteProfileString(ModIni::kSection, name, QString::number(i))) {
            std::fprintf(stderr, "profile_writer: writing %s failed\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
