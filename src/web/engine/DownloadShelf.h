#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <list>
#include <memory>
#include <vector>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWebEngineDownloadRequest;
class QWebEnginePage;

// The downloads of one browser area, in a strip along its bottom edge: one row per download, shown
// while it runs and until the user dismisses its report, and a button that dismisses every report at
// once. A few rows show at a time; more scroll. Hidden when it holds none.
//
// The strip lies over the browser but belongs to the browser's window, as the window's other controls
// do: screen readers find it there, and the window's Tab order takes it in.
//
// Each download is asked about in turn, one dialog at a time, however many a page starts at once. The
// first download of a page goes straight to the Save dialog; from its second on, one box asks whether
// the page may download several files, as browsers do, and the answer holds for that page: allowed, the
// rest come one Save dialog after another; refused, they are cancelled without a word.
class DownloadShelf : public QWidget
{
    Q_OBJECT
public:
    explicit DownloadShelf(QWidget *browser);
    ~DownloadShelf() override;

    // Asks where to save the download, then starts it and shows it. Saying no cancels it, and nothing
    // is saved. Returns once the download is answered: the browser takes the answer then. from is the
    // page it came from: a page that downloads several files is asked about once.
    void add(QWebEngineDownloadRequest *download, QWebEnginePage *from);

    // The shelf's controls that the Tab key visits, in order; none while it is hidden.
    QList<QWidget *> tabStops() const;

    // Where the save dialog opens: the user's download folder, or the home folder while there is none.
    // No folder is ever made for it.
    static QString folder();

signals:
    void questionAnswered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Question;
    struct PageDownloads;

    PageDownloads *pageDownloads(QWebEnginePage *page);
    void askNext();
    void askSavePath(const std::shared_ptr<Question> &question);
    void askManyDownloads(const std::shared_ptr<Question> &question, PageDownloads &from);
    void answer(const std::shared_ptr<Question> &question, const QString &path);
    void addRow(QWebEngineDownloadRequest *download, const QString &path, int order);
    void clearEnded();
    void rowsChanged();
    void place();

    QWidget *m_browser = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowsHolder = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_clear = nullptr;
    // Downloads waiting for an answer, in the order they came; a dialog or box is up for the first
    // unanswered one while m_asking.
    std::list<std::shared_ptr<Question>> m_waiting;
    bool m_asking = false;
    int m_arrivals = 0;
    std::vector<PageDownloads> m_pages;
};
