#include "LoopbackHttpServer.h"

#include <QTcpSocket>

#include <utility>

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

// A page that is one area to click, running the script when it is clicked, titled like linkPage().
QByteArray clickPage(const QString &path, const QString &script)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>html,body{margin:0;height:100%}#area{width:100%;height:100%}</style>"
                          "</head><body><div id=\"area\">%1</div><script>"
                          "document.getElementById('area').onclick = async () => { %2 };"
                          "requestAnimationFrame(() => requestAnimationFrame(() => "
                          "{ document.title += ' drawn'; }));</script></body></html>")
        .arg(path.toHtmlEscaped(), script)
        .toUtf8();
}

QByteArray titledPage(const QString &title, const QString &body = QString())
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body>%2</body></html>")
        .arg(title.toHtmlEscaped(), body)
        .toUtf8();
}

// Every permission a page can ask for, each answer put in the title as "<what>:<answer>".
const char kAskPermissions[] = R"(
  const settle = (name, promise) => promise.then(() => name + ':granted',
                                                 e => name + ':' + ((e && (e.name || e.message)) || 'refused'));
  const location = new Promise((ok, no) => navigator.geolocation.getCurrentPosition(ok, e => no({ name: 'code' + e.code })));
  const answers = await Promise.all([
    settle('geolocation', location),
    Notification.requestPermission().then(answer => 'notifications:' + answer),
    settle('camera', navigator.mediaDevices.getUserMedia({ video: true })),
    settle('microphone', navigator.mediaDevices.getUserMedia({ audio: true })),
    settle('screen', navigator.mediaDevices.getDisplayMedia({ video: true })),
    settle('clipboard', navigator.clipboard.readText()),
  ]);
  document.title = 'answered ' + answers.join(' ');
)";

const char kShowDialogs[] = R"(
  alert('价格已更新\n<b>不是粗体</b>');
  const confirmed = confirm('确认吗？');
  const typed = prompt('数量', '1');
  document.title = 'answered ' + confirmed + ' ' + typed;
)";

// The three file-system pickers, each answer put in the title as "<picker>:<answer>".
const char kAskPickers[] = R"(
  const settle = (name, call) => { try { return call().then(() => name + ':granted', e => name + ':' + (e && e.name)); }
                                   catch (e) { return Promise.resolve(name + ':' + (e && e.name)); } };
  const answers = await Promise.all([
    settle('open', () => window.showOpenFilePicker()),
    settle('save', () => window.showSaveFilePicker({ suggestedName: '../../x' })),
    settle('directory', () => window.showDirectoryPicker()),
  ]);
  document.title = 'answered ' + answers.join(' ');
)";

// The "print view" many sites open: a new empty window written by the page itself. In this engine it
// has ended the browser's process.
const char kPrintView[] = R"(
  const view = window.open();
  view.document.write('<h1>print view</h1>');
  view.document.close();
)";

// Message boxes in a loop, as a hostile page shows them: from the moment it loads, noted before the
// first box and after the last.
const char kAlertLoop[] = R"(
<script>
  fetch('/alertloop-started').then(() => {
    for (let i = 0; i < 200; ++i)
      alert('x' + i);
    fetch('/alertloop-ended');
  });
</script>
)";

// A page that starts n downloads as it loads, one link after another, as a hostile or clumsy page
// does; noted by the server as "/many-file/<i>" each. They go a little apart: the engine lets a page
// start no more than ten in a second, and drops the rest. Each is timed from the one before, so that a
// busy machine, which holds timers back, never lets them come in a burst.
QByteArray manyDownloadsPage(int count)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>/many</title></head><body>"
                          "<p>%1 files</p><script>"
                          "let i = 0;"
                          "function next() {"
                          "  if (++i > %1) return;"
                          "  const link = document.createElement('a');"
                          "  link.href = '/many-file/' + i; link.download = '';"
                          "  document.body.appendChild(link); link.click();"
                          "  setTimeout(next, 150);"
                          "}"
                          "setTimeout(next, 150);</script></body></html>")
        .arg(count)
        .toUtf8();
}

// A page that starts, as it loads, one download the server holds back.
const char kHeldDownload[] = R"(
<script>
  const link = document.createElement('a');
  link.href = '/held-file'; link.download = '';
  document.body.appendChild(link); link.click();
</script>
)";

bool hasCredentials(const QByteArray &headers, const QByteArray &header)
{
    const QByteArray expected =
        header + ": Basic " + (QByteArray(LoopbackHttpServer::kUser) + ':' + LoopbackHttpServer::kPassword).toBase64();
    for (const QByteArray &line : headers.split('\n')) {
        if (line.trimmed().compare(expected, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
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

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The connections still open are the server's children and close as it goes, after the members
    // their handlers use: the handlers go first.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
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

QByteArray LoopbackHttpServer::manyFileBytes(const QByteArray &number)
{
    return "file " + number + '\n';
}

void LoopbackHttpServer::answerHeld()
{
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_held, {})) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        const QByteArray body = "held\n";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                      "Content-Disposition: attachment; filename=\"held.txt\"\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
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
    Request request;
    request.headers = buffer.left(end + 2);
    qsizetype length = 0;
    for (const QByteArray &line : request.headers.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    if (buffer.size() < end + 4 + length)
        return;
    request.body = buffer.mid(end + 4, length);
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.remove(0, end + 4 + length);
    request.method = requestLine.value(0);
    QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QString();
    // Through the proxy to this server itself: the same as asked directly.
    const QString self = QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
    if (path.startsWith(self))
        path = path.mid(self.size() - 1);
    request.target = path;
    const bool noted = !path.isEmpty() && !path.endsWith(QLatin1String("/favicon.ico"));
    if (noted) {
        m_requested.append(path);
        m_requests.append(request);
    }

    if (path.startsWith(QLatin1String("http://"))) {
        // Through a proxy: this server is the proxy, and it wants its password.
        if (!hasCredentials(request.headers, "Proxy-Authorization")) {
            const QByteArray denied = titledPage(QStringLiteral("407 denied"));
            socket->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                          "Proxy-Authenticate: Basic realm=\"office-proxy\"\r\n"
                          "Content-Type: text/html; charset=utf-8\r\nContent-Length: " +
                          QByteArray::number(denied.size()) + "\r\nConnection: close\r\n\r\n" + denied);
        } else {
            const QByteArray page = titledPage(QStringLiteral("proxied"));
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                          QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
        }
        socket->disconnectFromHost();
        emit requested(path);
        return;
    }
    if (path == QLatin1String("/auth") && !hasCredentials(request.headers, "Authorization")) {
        const QByteArray denied = titledPage(QStringLiteral("401 denied"));
        socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"price-list\"\r\n"
                      "Content-Type: text/html; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(denied.size()) + "\r\nConnection: close\r\n\r\n" + denied);
        socket->disconnectFromHost();
        emit requested(path);
        return;
    }
    if (path == QLatin1String("/files/die.bin")) {
        // Part of the file, then the connection is dropped; a range asked for is not honoured.
        const QByteArray &bytes = fileBytes();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                      "Content-Disposition: attachment; filename=\"die.bin\"\r\nContent-Length: " +
                      QByteArray::number(bytes.size()) + "\r\n\r\n");
        socket->write(bytes.left(bytes.size() / 4));
        socket->flush();
        socket->abort();
        emit requested(path);
        return;
    }
    if (path.startsWith(QLatin1String("/named?")) || path.startsWith(QLatin1String("/dl/"))) {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        if (path.startsWith(QLatin1String("/named?")))
            head += "Content-Disposition: attachment; filename*=UTF-8''" + path.mid(7).toLatin1() + "\r\n";
        const QByteArray body = "hostile";
        socket->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                      body);
        socket->disconnectFromHost();
        emit requested(path);
        return;
    }

    if (path.startsWith(QLatin1String("/many-file/"))) {
        const QByteArray number = path.mid(11).toLatin1();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                      "Content-Disposition: attachment; filename=\"many-" +
                      number + ".txt\"\r\nContent-Length: " + QByteArray::number(manyFileBytes(number).size()) +
                      "\r\nConnection: close\r\n\r\n" + manyFileBytes(number));
        socket->disconnectFromHost();
        emit requested(path);
        return;
    }
    if (path == QLatin1String("/held-file")) {
        m_held.append(socket);
        emit requested(path);
        return;
    }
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
    else if (path == QLatin1String("/postform"))
        body = linkPage(path, QStringLiteral("/a"), QString())
                   .replace("<a id=\"link\"",
                            "<form style=\"height:100%\" method=\"post\" action=\"/posted\" target=\"_blank\">"
                            "<input type=\"hidden\" name=\"q\" value=\"显卡\">"
                            "<button id=\"link\" type=\"submit\" style=\"width:100%;height:100%\"")
                   .replace("</a>", "</button></form>");
    else if (path == QLatin1String("/posted"))
        body = titledPage(QStringLiteral("posted"));
    else if (path == QLatin1String("/datablank"))
        body = linkPage(path, QStringLiteral("data:text/html,<title>data page</title>"),
                        QStringLiteral("target=\"_blank\""));
    else if (path == QLatin1String("/datapopup"))
        body = clickPage(path, QStringLiteral("window.open('data:text/html,<title>data page</title>');"));
    else if (path == QLatin1String("/auth"))
        body = titledPage(QStringLiteral("/auth ok"));
    else if (path == QLatin1String("/permissions"))
        body = clickPage(path, QString::fromUtf8(kAskPermissions));
    else if (path == QLatin1String("/late-opener"))
        body = linkPage(path, QStringLiteral("/b"), QStringLiteral("target=\"_blank\""))
                   .replace("</body>", "<script>setTimeout(() => { alert('late'); fetch('/late-fired'); }, 1500);"
                                       "</script></body>");
    else if (path == QLatin1String("/pickers"))
        body = clickPage(path, QString::fromUtf8(kAskPickers));
    else if (path == QLatin1String("/printview"))
        body = clickPage(path, QString::fromUtf8(kPrintView));
    else if (path == QLatin1String("/alertloop"))
        body = titledPage(path, QString::fromUtf8(kAlertLoop));
    else if (path == QLatin1String("/alertloop-started") || path == QLatin1String("/alertloop-ended"))
        body = titledPage(path);
    else if (path == QLatin1String("/dialogs"))
        body = clickPage(path, QString::fromUtf8(kShowDialogs));
    else if (path == QLatin1String("/titled"))
        body = linkPage(path, QStringLiteral("/a"), QString()).replace("<title>/titled", "<title>首页 index/报价");
    else if (path.startsWith(QLatin1String("/many?n=")))
        body = manyDownloadsPage(path.mid(8).toInt());
    else if (path == QLatin1String("/held"))
        body = titledPage(path, QString::fromUtf8(kHeldDownload));
    else if (path == QLatin1String("/find"))
        body = titledPage(QStringLiteral("/find"), QStringLiteral("<p>内存 一条</p><p>内存 两条</p><p>内存 三条</p>"));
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
