#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

// A tiny HTTP server on 127.0.0.1 for the browser to load from. Every page is covered by one link,
// so that a click anywhere follows it, and its title is its path, followed by " drawn" once the
// browser has drawn it:
// - "/a" and "/b" link each other;
// - "/text" is the exception: its link is a short line of text at the top;
// - "/newwindow" links to "/b" with target="_blank", and "/popup" opens "/b" with window.open;
//   "/popup-unasked" calls window.open('/b') as it loads, unasked;
// - "/files/prices.csv" is a file served as an attachment (fileBytes()); "/files/broken.csv" promises
//   as much but breaks off halfway; "/files/stalled.csv" sends half and then waits forever;
// - "/slow" is never answered;
// - any other path links to "/a".
// - "/postform" is a form that posts q=显卡 to "/posted" with target="_blank"; "/posted" answers any method;
// - "/datablank" links to a data: page with target="_blank", "/datapopup" opens it with window.open;
// - "/auth" asks for a password (Basic, realm "价格库") and takes only kUser and kPassword; its 401 page is
//   titled "401 denied";
// - a request for another host (as a proxy gets it) asks for the proxy's password (realm "代理") and then
//   is answered with a page titled "proxied";
// - "/permissions" asks, on a click, for every permission a page can ask for and puts the answers in
//   its title; "/dialogs" shows, on a click, an alert, a confirm and a prompt and puts the answers in
//   its title;
// - "/late-opener" links to "/b" with target="_blank"; 1.5 s after it loads it shows an alert, then asks
//   for "/late-fired";
// - "/pickers" asks, on a click, for the three file-system pickers and puts the answers in its title;
// - "/printview" opens, on a click, an empty window and writes a page into it;
// - "/alertloop" shows 200 alerts in a row as it loads; it asks for "/alertloop-started" before the
//   first and "/alertloop-ended" after the last;
// - "/titled" is titled "首页 index/报价"; "/find" holds "内存" three times;
// - "/files/die.bin" sends part of a file and then drops the connection, each time;
// - "/named?<name>" is an attachment the server names <name> (percent-encoded in the address);
//   "/dl/<rest>" is a file with no name of its own, so that the address suggests one;
// - "/many?n=<n>" starts n downloads as it loads, 150 ms apart, of "/many-file/1" to "/many-file/<n>", attachments
//   named "many-<i>.txt" holding manyFileBytes("<i>");
// - "/held" starts a download of "/held-file" as it loads; that answer is held back until answerHeld(),
//   and is then an attachment named "held.txt";
// It notes each page and file requested (not the favicon).
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString target; // as sent: a path, or a whole address through a proxy
        QByteArray headers;
        QByteArray body;
    };

    static constexpr char kUser[] = "buyer";
    static constexpr char kPassword[] = "s3cret";

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &path) const;
    const QStringList &requestedPaths() const { return m_requested; }
    const QList<Request> &requests() const { return m_requests; }

    // The content of the attachments: the name the server gives them, and their bytes.
    static QString attachmentName(const QString &path);
    static const QByteArray &fileBytes();
    static QByteArray manyFileBytes(const QByteArray &number);

    // Answers every request for "/held-file" that still waits.
    void answerHeld();

    // A port on 127.0.0.1 where nothing listens.
    static quint16 closedPort();

signals:
    void requested(const QString &path);

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QStringList m_requested;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QPointer<QTcpSocket>> m_held;
};
