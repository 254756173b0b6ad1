#include "web/engine/DownloadShelf.h"

#include "web/WebInput.h"
#include "web/engine/DownloadRow.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>

namespace {

// The name offered for a download: a plain file name whatever the server or the address suggested,
// and for a kept page its title, so that no folder part of it can take the file elsewhere.
QString offeredName(const QWebEngineDownloadRequest *download)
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
    const QString title = download->page() ? download->page()->title() : QString();
    return WebInput::pageFileName(title, extension);
}

// The file dialog's answer, or an empty text when the user cancels. The dialog keeps Qt's own
// title and texts for saving ("Save As"), in the user's language.
QString askSavePath(QWidget *parent, const QString &suggestedName)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SaveDownload"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The same dialog everywhere, whatever the desktop offers.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDirectory(DownloadShelf::folder());
    // A plain name: it stays in that folder.
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

DownloadShelf::DownloadShelf(QWidget *browser) : QWidget(browser)
{
    setObjectName(QStringLiteral("downloads"));
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    browser->installEventFilter(this);
    hide();
}

void DownloadShelf::add(QWebEngineDownloadRequest *download)
{
    // A download the browser starts over after it broke off keeps the place already chosen.
    for (DownloadRow *row : findChildren<DownloadRow *>(Qt::FindDirectChildrenOnly)) {
        if (row->downloadId() == download->id()) {
            row->follow(download);
            return;
        }
    }
    // The browser waits for the answer: a download left unaccepted when this returns is dropped.
    const QString path = askSavePath(window(), offeredName(download));
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    m_rows->addWidget(new DownloadRow(download, path, this));
    place();
    show();
    raise();
}

QString DownloadShelf::folder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return !downloads.isEmpty() && QDir(downloads).exists() ? downloads : QDir::homePath();
}

bool DownloadShelf::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

bool DownloadShelf::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildRemoved) {
        if (m_rows->count() == 0)
            hide();
        else
            place();
    }
    return handled;
}

void DownloadShelf::place()
{
    const QWidget *browser = parentWidget();
    const int height = std::min(sizeHint().height(), browser->height());
    setGeometry(0, browser->height() - height, browser->width(), height);
}
