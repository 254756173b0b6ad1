#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWebEngineDownloadRequest>

class QLabel;
class QProgressBar;
class QDialogButtonBox;

// One download in the browser's download shelf: what it is, how far it has come, and how it ended.
// The browser writes it under a temporary name in the chosen folder; only a complete download is
// renamed to the chosen name, and anything else is removed, so a half file never sits under the name
// the user expects the whole one at.
class DownloadRow : public QFrame
{
    Q_OBJECT
public:
    // Starts the accepted-to-be download into finalPath and shows it.
    DownloadRow(QWebEngineDownloadRequest *download, const QString &finalPath, QWidget *parent);
    // A download still running when its window goes is cancelled with it.
    ~DownloadRow() override;

    // The browser's number for the download.
    quint32 downloadId() const;
    // Takes the download over, under the same temporary name: the browser starts a download that broke
    // off over again with a request of its own.
    void follow(QWebEngineDownloadRequest *download);
    // Whether the download has ended (saved, failed or cancelled) and the row only reports it.
    bool hasEnded() const { return m_ended; }
    // The row's one button: cancel while it runs, close once it has ended.
    QWidget *button() const;

signals:
    void ended();

private:
    void showProgress();
    void stateChanged(QWebEngineDownloadRequest::DownloadState state);
    void end(const QString &report);
    void removeTemporary() const;

    QPointer<QWebEngineDownloadRequest> m_download;
    QString m_finalPath;
    QString m_temporaryPath;
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    bool m_ended = false;
};
