#pragma once

#include <QHash>
#include <QObject>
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
// It notes each page and file requested (not the favicon).
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QObject *parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString &path) const;
    const QStringList &requestedPaths() const { return m_requested; }

    // The content of the attachments: the name the server gives them, and their bytes.
    static QString attachmentName(const QString &path);
    static const QByteArray &fileBytes();

    // A port on 127.0.0.1 where nothing listens.
    static quint16 closedPort();

signals:
    void requested(const QString &path);

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QStringList m_requested;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
