#include "web/engine/DownloadShelf.h"

#include "web/WebInput.h"
#include "web/engine/DownloadRow.h"
#include "web/engine/ViewOverlay.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>

namespace {

// The name offered for a download: a plain file name whatever the server or the address suggested,
// and for a kept page its title, so that no folder part of it can take the file elsewhere.
QString offeredName(const QWebEngineDownloadRequest *download, const QWebEnginePage *from)
{
    if (!download->isSavePageDownload()) {
        // The engine's own stand-in for no name at all says nothing to the user: ours is offered.
        QString suggested = download->suggestedFileName();
        if (suggested == WebInput::kEngineFallbackName || suggested.startsWith(WebInput::kEngineFallbackName + u'.'))
            suggested.replace(0, WebInput::kEngineFallbackName.size(), WebInput::kFallbackName);
        return WebInput::plainFileName(suggested);
    }
    const QString extension = download->savePageFormat() == QWebEngineDownloadRequest::MimeHtmlSaveFormat
                                  ? QStringLiteral(".mhtml")
                                  : QStringLiteral(".html");
    const QString title = from ? from->title() : QString();
    return WebInput::pageFileName(title, extension);
}

const QString kManyTitle = QStringLiteral("下载多个文件");
const QString kManyText =
    QStringLiteral("此网页想要下载多个文件。\n\n网站：%1\n\n允许后，每个文件仍会逐一询问保存位置。");
const QString kAllow = QStringLiteral("允许(&A)");
const QString kDeny = QStringLiteral("禁止(&D)");
const QString kClearText = QStringLiteral("清除已完成");
const QString kClearName = QStringLiteral("清除已完成的下载");
const QString kShelfName = QStringLiteral("下载栏");

// Rows shown at a time; more scroll, so that the shelf never covers much of the page.
constexpr int kRowsShown = 3;

// "host" or "host:port" of the page, or its whole address when it names no host (a file).
QString siteOf(const QUrl &address)
{
    if (address.host().isEmpty())
        return address.toDisplayString(QUrl::RemoveUserInfo);
    return address.port() < 0 ? address.host() : QStringLiteral("%1:%2").arg(address.host()).arg(address.port());
}

bool isTabStop(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

// A download waiting for its answer.
struct DownloadShelf::Question
{
    QPointer<QWebEngineDownloadRequest> download;
    QPointer<QWebEnginePage> page;
    QString offered;
    int order = 0;
    bool answered = false;
    // Where to save it; empty when it is not to be saved.
    QString path;
};

// What a page in view has downloaded, and what its user said to its downloading several files. A new
// address in the page starts afresh.
struct DownloadShelf::PageDownloads
{
    enum class Several { Unasked, Allowed, Refused };
    QPointer<QWebEnginePage> page;
    QUrl address;
    int asked = 0;
    Several several = Several::Unasked;
};

DownloadShelf::DownloadShelf(QWidget *browser) : QWidget(ViewOverlay::parentFor(browser)), m_browser(browser)
{
    setObjectName(QStringLiteral("downloads"));
    setAccessibleName(kShelfName);
    setAutoFillBackground(true);
    m_rowsHolder = new QWidget;
    m_rowsHolder->setObjectName(QStringLiteral("downloadRows"));
    m_rows = new QVBoxLayout(m_rowsHolder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_rows->addStretch(1);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_rowsHolder);
    m_clear = new QPushButton(kClearText, this);
    m_clear->setObjectName(QStringLiteral("clearDownloads"));
    m_clear->setAccessibleName(kClearName);
    m_clear->setAutoDefault(false);
    m_clear->hide();
    connect(m_clear, &QPushButton::clicked, this, &DownloadShelf::clearEnded);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_clear, 0, Qt::AlignTop);
    browser->installEventFilter(this);
    hide();
}

DownloadShelf::~DownloadShelf()
{
    // A download still waiting for its answer gets none: it is not saved.
    for (const std::shared_ptr<Question> &question : m_waiting) {
        question->answered = true;
        question->path.clear();
    }
    emit questionAnswered();
}

void DownloadShelf::add(QWebEngineDownloadRequest *download, QWebEnginePage *from)
{
    // A download the browser starts over after it broke off keeps the place already chosen.
    for (DownloadRow *row : m_rowsHolder->findChildren<DownloadRow *>(Qt::FindDirectChildrenOnly)) {
        if (row->downloadId() == download->id()) {
            row->follow(download);
            return;
        }
    }
    auto question = std::make_shared<Question>();
    question->download = download;
    // A page kept by its user (the page's menu) is no page downloading of its own accord.
    if (!download->isSavePageDownload())
        question->page = from;
    question->offered = offeredName(download, from);
    question->order = ++m_arrivals;
    m_waiting.push_back(question);
    askNext();
    // The browser takes the answer when this returns, and drops a download left unanswered. Further
    // downloads may come in while this one waits (in calls of their own, nested in this one); each waits
    // for its turn, and only one dialog is up at a time.
    QPointer<DownloadShelf> self(this);
    if (!question->answered) {
        QEventLoop wait;
        connect(this, &DownloadShelf::questionAnswered, &wait, [&wait, question] {
            if (question->answered)
                wait.quit();
        });
        // The application may be ending: then the loop does not run, and the download goes unsaved.
        wait.exec();
    }
    if (!question->download)
        return;
    if (!self || !question->answered || question->path.isEmpty()) {
        download->cancel();
        return;
    }
    addRow(download, question->path, question->order);
}

DownloadShelf::PageDownloads *DownloadShelf::pageDownloads(QWebEnginePage *page)
{
    if (!page)
        return nullptr;
    std::erase_if(m_pages, [](const PageDownloads &known) { return !known.page; });
    const QUrl address = page->url().adjusted(QUrl::RemoveFragment);
    for (PageDownloads &known : m_pages) {
        if (known.page != page)
            continue;
        if (known.address != address)
            known = PageDownloads{page, address};
        return &known;
    }
    m_pages.push_back(PageDownloads{page, address});
    return &m_pages.back();
}

void DownloadShelf::askNext()
{
    while (!m_asking) {
        const auto next = std::find_if(m_waiting.begin(), m_waiting.end(),
                                       [](const std::shared_ptr<Question> &question) { return !question->answered; });
        if (next == m_waiting.end())
            return;
        const std::shared_ptr<Question> question = *next;
        PageDownloads *from = question->download ? pageDownloads(question->page) : nullptr;
        if (!question->download || (from && from->several == PageDownloads::Several::Refused)) {
            answer(question, QString());
            continue;
        }
        if (from && from->asked > 0 && from->several == PageDownloads::Several::Unasked) {
            askManyDownloads(question, *from);
            return;
        }
        if (from)
            ++from->asked;
        askSavePath(question);
    }
}

void DownloadShelf::askManyDownloads(const std::shared_ptr<Question> &question, PageDownloads &from)
{
    m_asking = true;
    auto *box = new QMessageBox(QMessageBox::Question, kManyTitle, kManyText.arg(siteOf(from.address)),
                                QMessageBox::Yes | QMessageBox::No, window());
    box->setObjectName(QStringLiteral("ManyDownloads"));
    box->setTextFormat(Qt::PlainText);
    box->button(QMessageBox::Yes)->setText(kAllow);
    box->button(QMessageBox::No)->setText(kDeny);
    // A page that starts downloads of its own accord is not trusted by default.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWebEnginePage> page = question->page;
    connect(box, &QMessageBox::finished, this, [this, box, page] {
        const bool allowed = box->clickedButton() == box->button(QMessageBox::Yes);
        if (PageDownloads *from = pageDownloads(page))
            from->several = allowed ? PageDownloads::Several::Allowed : PageDownloads::Several::Refused;
        m_asking = false;
        askNext();
    });
    box->show();
}

void DownloadShelf::askSavePath(const std::shared_ptr<Question> &question)
{
    m_asking = true;
    // Qt's own title and texts for saving ("Save As"), in the user's language; the same dialog
    // everywhere, whatever the desktop offers.
    auto *dialog = new QFileDialog(window());
    dialog->setObjectName(QStringLiteral("SaveDownload"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setDirectory(folder());
    // A plain name: it stays in that folder.
    dialog->selectFile(question->offered);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, this, [this, dialog, question](int result) {
        const QStringList chosen = dialog->selectedFiles();
        dialog->deleteLater();
        m_asking = false;
        answer(question, result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString());
        askNext();
    });
    dialog->show();
}

void DownloadShelf::answer(const std::shared_ptr<Question> &question, const QString &path)
{
    question->answered = true;
    question->path = path;
    m_waiting.remove(question);
    emit questionAnswered();
}

void DownloadShelf::addRow(QWebEngineDownloadRequest *download, const QString &path, int order)
{
    auto *row = new DownloadRow(download, path, m_rowsHolder);
    row->setProperty("order", order);
    // In the order the downloads came, whatever order their answers were taken in; the stretch last.
    int index = 0;
    while (index < m_rows->count() - 1 && m_rows->itemAt(index)->widget()->property("order").toInt() < order)
        ++index;
    m_rows->insertWidget(index, row);
    connect(row, &DownloadRow::ended, this, &DownloadShelf::rowsChanged);
    connect(row, &QObject::destroyed, this, &DownloadShelf::rowsChanged, Qt::QueuedConnection);
    rowsChanged();
    show();
    raise();
}

void DownloadShelf::clearEnded()
{
    for (DownloadRow *row : m_rowsHolder->findChildren<DownloadRow *>(Qt::FindDirectChildrenOnly)) {
        if (row->hasEnded())
            delete row;
    }
    rowsChanged();
}

void DownloadShelf::rowsChanged()
{
    const QList<DownloadRow *> rows = m_rowsHolder->findChildren<DownloadRow *>(Qt::FindDirectChildrenOnly);
    if (rows.isEmpty()) {
        // The focus was on a row that went: it goes back to the page.
        if (isAncestorOf(QApplication::focusWidget()))
            m_browser->setFocus(Qt::OtherFocusReason);
        hide();
        return;
    }
    m_clear->setVisible(std::any_of(rows.begin(), rows.end(), [](const DownloadRow *row) { return row->hasEnded(); }));
    place();
}

QList<QWidget *> DownloadShelf::tabStops() const
{
    QList<QWidget *> stops;
    if (!isVisible())
        return stops;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (const auto *row = qobject_cast<const DownloadRow *>(m_rows->itemAt(i)->widget()))
            stops << row->button();
    }
    stops << m_clear;
    stops.removeIf([](const QWidget *widget) { return !isTabStop(widget); });
    return stops;
}

QString DownloadShelf::folder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return !downloads.isEmpty() && QDir(downloads).exists() ? downloads : QDir::homePath();
}

bool DownloadShelf::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_browser && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QWidget::eventFilter(watched, event);
}

void DownloadShelf::place()
{
    // A few rows at a time; the rest scroll.
    int rowsHeight = 0;
    int shown = 0;
    for (int i = 0; i < m_rows->count() && shown < kRowsShown; ++i) {
        if (QWidget *row = m_rows->itemAt(i)->widget()) {
            rowsHeight += row->sizeHint().height();
            ++shown;
        }
    }
    m_scroll->setFixedHeight(rowsHeight);
    const int height =
        std::min(std::max(rowsHeight, m_clear->isVisible() ? m_clear->sizeHint().height() : 0), m_browser->height());
    const QRect area = ViewOverlay::viewArea(this, m_browser);
    setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}
