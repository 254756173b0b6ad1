// An editor of sys.ini that saves the way editors do, as another program beside ours:
//   sys_ini_editor <folder> <saves> inplace   empties the file and writes it (as "cat > sys.ini")
//   sys_ini_editor <folder> <saves> rename    writes a new file and renames it over sys.ini
// Each save is the file as it was at the start plus the line "editor=<n>". A while after each
// save it reads the file back and counts what another writer has done to it meanwhile:
//   lost   saves of which the file shows nothing: no "editor=<n>" (nor a later one)
//   wiped  reads that found a line of the original file missing (the catalogue, say)
// and prints "lost <n> wiped <n>". Exits with 1 when it cannot save.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

void pause(long ms)
{
    const struct timespec wait = {ms / 1000, (ms % 1000) * 1000000};
    ::nanosleep(&wait, nullptr);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray readFile(const QByteArray &path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 || (std::strcmp(argv[3], "inplace") != 0 && std::strcmp(argv[3], "rename") != 0)) {
        std::fprintf(stderr, "usage: sys_ini_editor FOLDER SAVES inplace|rename\n");
        return 2;
    }
    const QByteArray path = QByteArray(argv[1]) + "/sys.ini";
    const QByteArray temporary = QByteArray(argv[1]) + "/sys.ini.editor";
    const int saves = QByteArray(argv[2]).toInt();
    const bool inPlace = std::strcmp(argv[3], "inplace") == 0;
    const QByteArray original = readFile(path);
    QList<QByteArray> lines = original.split('\n');
    lines.removeAll(QByteArray());
    lines.removeAll(QByteArray("\r"));
    int lost = 0;
    int wiped = 0;
    for (int n = 0; n < saves; ++n) {
        const QByteArray save = original + "editor=" + QByteArray::number(n) + "\r\n";
        const int fd = inPlace ? ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC)
                               : ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || !writeAll(fd, save) || ::close(fd) != 0) {
            std::fprintf(stderr, "sys_ini_editor: save %d failed: %s\n", n, std::strerror(errno));
            return 1;
        }
        if (!inPlace && ::rename(temporary.constData(), path.constData()) != 0) {
            std::fprintf(stderr, "sys_ini_editor: rename %d failed: %s\n", n, std::strerror(errno));
            return 1;
        }
        pause(15);
        const QByteArray now = readFile(path);
        const qsizetype at = now.indexOf("\neditor=");
        const int shown = at < 0 ? -1 : now.mid(at + 8, now.indexOf('\r', at) - at - 8).toInt();
        if (shown < n)
            ++lost;
        for (const QByteArray &line : lines) {
            if (!line.startsWith("color=") && !now.contains(line)) {
                ++wiped;
                break;
            }
        }
        pause(15);
    }
    std::printf("lost %d wiped %d\n", lost, wiped);
    return 0;
}
