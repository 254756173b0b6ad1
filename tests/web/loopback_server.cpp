// The tests' loopback HTTP server as a program of its own, for the tests that drive the staged
// program from outside: prints "port <n>", then each page or file requested, one line each, and
// serves until it is ended.
#include "LoopbackHttpServer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    LoopbackHttpServer server;
    if (!server.isListening())
        return 1;
    std::printf("port %u\n", unsigned(server.port()));
    std::fflush(stdout);
    QObject::connect(&server, &LoopbackHttpServer::requested, [](const QString &path) {
        std::printf("%s\n", path.toUtf8().constData());
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}
