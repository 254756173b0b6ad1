#include "sheet/SheetDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// The one local file a drop carries, or nothing.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

} // namespace

SheetDrop::SheetDrop(QWidget *window, Open open) : QObject(window), m_open(std::move(open)) {}

void SheetDrop::install(QWidget *window, Open open)
{
    auto *drop = new SheetDrop(window, std::move(open));
    window->setAcceptDrops(true);
    window->installEventFilter(drop);
    for (QWidget *child : window->findChildren<QWidget *>())
        child->installEventFilter(drop);
}

bool SheetDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const QString path = droppedFile(drag->mimeData());
        if (path.isEmpty() && (event->type() == QEvent::DragEnter || m_dragged.isEmpty()))
            break;
        if (!path.isEmpty())
            m_dragged = path;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // The data of a drop from another program is fetched once more when it is dropped, which
        // can fail (X's drop names a moment the source may not answer for): the file the drag
        // carried when it came in is the one dropped.
        QString path = droppedFile(drop->mimeData());
        if (path.isEmpty())
            path = m_dragged;
        m_dragged.clear();
        if (path.isEmpty())
            break;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // At once: a call queued from here has been seen to wait for the next input event. (A
        // file that is refused keeps the source waiting until its message is closed.)
        m_open(path);
        return true;
    }
    case QEvent::DragLeave:
        m_dragged.clear();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
