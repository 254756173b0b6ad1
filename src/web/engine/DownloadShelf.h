#pragma once

#include <QWidget>

class QVBoxLayout;
class QWebEngineDownloadRequest;

// The downloads of one browser area, in a strip along its bottom edge: one row per download, shown
// while it runs and until the user dismisses its report. Hidden when it holds none.
class DownloadShelf : public QWidget
{
    Q_OBJECT
public:
    explicit DownloadShelf(QWidget *browser);

    // Asks where to save the download, then starts it and shows it. Saying no cancels it, and nothing
    // is saved.
    void add(QWebEngineDownloadRequest *download);

    // Where the save dialog opens: the user's download folder, or the home folder while there is none.
    // No folder is ever made for it.
    static QString folder();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void place();

    QVBoxLayout *m_rows = nullptr;
};
