#include "LoopbackHttpServer.h"

#include <QTcpSocket>

namespace {

QByteArray linkPage(const QString &path, const QString &target, const QString &linkAttributes)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>html,body{margin:0;height:100%}a{display:block;width:100%;height:100%}</style>"
                          "</head><body><a id=\"link\" href=\"%2\" %3>%1 links to %2</a>"
                          // Once frames are drawn, the page takes clicks; its title says so.
                          "<script>requestAnimationFrame(() => requestAnimationFrame(() => "
                          "{ document.title += ' drawn'; }));</script></body></html>")
        .arg(path.toHtmlEscaped(), target, linkAttributes)
        .toUtf8();
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_pending.remove(socket);
                socket->deleteLater();
            });
        }
    });
    m_server.listen(QHostAddress::LocalHost);
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

QString LoopbackHttpServer::attachmentName(const QString &path)
{
    return path.section(u'/', -1);
}

const QByteArray &LoopbackHttpServer::fileBytes()
{
    // Large enough to arrive in several pieces, with every byte value in it.
    static const QByteArray bytes = [] {
        QByteArray b;
        for (int i = 0; i < 3 * 1024 * 1024; ++i)
            b.append(char((i * 7 + i / 251) & 0xff));
        return b;
    }();
    return bytes;
}

quint16 LoopbackHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LoopbackHttpServer::serve(QTcpSocket *socket)
{
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.remove(0, end + 4);
    const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QString();
    const bool noted = !path.isEmpty() && path != QLatin1String("/favicon.ico");
    if (noted)
        m_requested.append(path);

    if (path == QLatin1String("/slow")) {
        // Never answered: a page that stays loading until the browser gives up or is stopped.
        emit requested(path);
        return;
    }
    if (path.startsWith(QLatin1String("/files/"))) {
        const QByteArray &bytes = fileBytes();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                      "Content-Disposition: attachment; filename=\"" +
                      attachmentName(path).toLatin1() + "\"\r\nContent-Length: " + QByteArray::number(bytes.size()) +
                      "\r\nConnection: close\r\n\r\n");
        if (path == QLatin1String("/files/prices.csv")) {
            socket->write(bytes);
            socket->disconnectFromHost();
        } else if (path == QLatin1String("/files/broken.csv")) {
            // Every time: the browser tries again a few times before it gives up.
            socket->write(bytes.left(bytes.size() / 2));
            socket->disconnectFromHost();
        } else {
            // Stalled: half now, the rest never; the connection stays open.
            socket->write(bytes.left(bytes.size() / 2));
        }
        emit requested(path);
        return;
    }

    QByteArray status = "200 OK";
    QByteArray body;
    if (path == QLatin1String("/favicon.ico"))
        status = "404 Not Found";
    else if (path == QLatin1String("/text"))
        body = linkPage(path, QStringLiteral("/a"), QString()).replace("display:block;width:100%;height:100%", "");
    else if (path == QLatin1String("/newwindow"))
        body = linkPage(path, QStringLiteral("/b"), QStringLiteral("target=\"_blank\""));
    else if (path == QLatin1String("/popup-unasked"))
        body = linkPage(path, QStringLiteral("/a"), QString())
                   .replace("</body>", "<script>window.open('/b');</script></body>");
    else if (path == QLatin1String("/popup"))
        body = linkPage(path, QStringLiteral("/b"),
                        QStringLiteral("onclick=\"opened = window.open(this.href); return false;\""));
    else
        body = linkPage(path, path == QLatin1String("/a") ? QStringLiteral("/b") : QStringLiteral("/a"), QString());
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
    if (noted)
        emit requested(path);
}
