#include "web/engine/DownloadRow.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>
#include <system_error>

namespace {

const QString kRunning = QStringLiteral("正在下载：%1");
const QString kCompleted = QStringLiteral("下载完成：%1");
const QString kFailed = QStringLiteral("下载失败：%1（%2）");
const QString kCancelled = QStringLiteral("下载已取消：%1");
// What a screen reader says for the row's one button: what it does and to which download (Qt's own
// "Cancel" and "Close" say neither).
const QString kCancelName = QStringLiteral("取消下载：%1");
const QString kCloseName = QStringLiteral("关闭下载栏：%1");

// Whether anything has the name: a file, a folder, or a symbolic link, a dangling one included
// (QFileInfo::exists() follows links, and the engine would write through a dangling one to wherever it
// points, outside the folder).
bool nameTaken(const QString &path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path.toStdU16String(), error);
    // A name that cannot be looked at is not taken for free either.
    return error ? error != std::errc::no_such_file_or_directory : std::filesystem::exists(status);
}

// A name beside the final one that nothing uses yet, nor the engine's own temporary beside it.
QString temporaryPathFor(const QString &finalPath)
{
    QString path = finalPath + QStringLiteral(".part");
    for (int n = 1; nameTaken(path) || nameTaken(path + QStringLiteral(".download")); ++n)
        path = QStringLiteral("%1.%2.part").arg(finalPath).arg(n);
    return path;
}

// What went wrong, in the user's words: the network, the server or the disk. The engine reports some
// reasons the enumeration does not name (its own text for them says the user cancelled): those are
// told by the range they are in, as the engine numbers them: 1-19 the disk, 20-29 the network, 30-39
// the server.
QString failureReason(QWebEngineDownloadRequest::DownloadInterruptReason reason)
{
    using R = QWebEngineDownloadRequest;
    // The connection ended before the server had sent all it promised.
    constexpr int kContentLengthMismatch = 38;
    if (int(reason) == kContentLengthMismatch)
        return QStringLiteral("网络错误：连接中断，文件没有收全");
    switch (reason) {
    case R::FileNoSpace:
        return QStringLiteral("磁盘错误：磁盘空间不足");
    case R::FileAccessDenied:
        return QStringLiteral("磁盘错误：没有写入该文件夹的权限");
    case R::FileNameTooLong:
        return QStringLiteral("磁盘错误：文件名太长");
    case R::FileTooLarge:
        return QStringLiteral("磁盘错误：文件太大");
    case R::FileFailed:
    case R::FileVirusInfected:
    case R::FileTransientError:
    case R::FileBlocked:
    case R::FileSecurityCheckFailed:
    case R::FileTooShort:
    case R::FileHashMismatch:
        return QStringLiteral("磁盘错误：无法写入文件");
    case R::NetworkTimeout:
        return QStringLiteral("网络错误：连接超时");
    case R::NetworkDisconnected:
        return QStringLiteral("网络错误：网络已断开");
    case R::NetworkServerDown:
        return QStringLiteral("网络错误：无法连接服务器");
    case R::NetworkFailed:
    case R::NetworkInvalidRequest:
        return QStringLiteral("网络错误：连接中断");
    case R::ServerUnauthorized:
    case R::ServerForbidden:
        return QStringLiteral("服务器错误：服务器拒绝提供此文件");
    case R::ServerBadContent:
        return QStringLiteral("服务器错误：服务器上没有此文件");
    case R::ServerCertProblem:
        return QStringLiteral("服务器错误：服务器的证书有问题");
    case R::ServerUnreachable:
        return QStringLiteral("服务器错误：无法连到服务器");
    case R::ServerFailed:
        return QStringLiteral("服务器错误：服务器出错");
    case R::UserCanceled:
        return QStringLiteral("下载被取消");
    case R::NoReason:
        break;
    }
    const int number = int(reason);
    if (number >= 1 && number < 20)
        return QStringLiteral("磁盘错误：无法写入文件");
    if (number >= 20 && number < 30)
        return QStringLiteral("网络错误：连接中断");
    if (number >= 30 && number < 40)
        return QStringLiteral("服务器错误：服务器出错");
    return QStringLiteral("原因不明");
}

} // namespace

DownloadRow::DownloadRow(QWebEngineDownloadRequest *download, const QString &finalPath, QWidget *parent)
    : QFrame(parent), m_finalPath(finalPath), m_temporaryPath(temporaryPathFor(finalPath))
{
    setObjectName(QStringLiteral("download"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_text = new QLabel(kRunning.arg(QFileInfo(finalPath).fileName()), this);
    m_text->setObjectName(QStringLiteral("downloadText"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("downloadProgress"));
    m_bar->setRange(0, 0);
    m_bar->setMaximumWidth(200);
    // Cancel while it runs, Close once it has ended, in Qt's own words.
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("downloadButtons"));
    m_buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(kCancelName.arg(QFileInfo(finalPath).fileName()));
    setAccessibleName(m_text->text());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_bar);
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::clicked, this, [this] {
        if (m_ended)
            deleteLater();
        else if (m_download)
            m_download->cancel();
    });
    follow(download);
}

QWidget *DownloadRow::button() const
{
    const QList<QAbstractButton *> buttons = m_buttons->buttons();
    return buttons.isEmpty() ? nullptr : buttons.first();
}

quint32 DownloadRow::downloadId() const
{
    return m_download ? m_download->id() : 0;
}

void DownloadRow::follow(QWebEngineDownloadRequest *download)
{
    if (m_download)
        m_download->disconnect(this);
    m_download = download;
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, &DownloadRow::showProgress);
    connect(download, &QWebEngineDownloadRequest::totalBytesChanged, this, &DownloadRow::showProgress);
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, &DownloadRow::stateChanged);

    const QFileInfo temporary(m_temporaryPath);
    download->setDownloadDirectory(temporary.absolutePath());
    download->setDownloadFileName(temporary.fileName());
    download->accept();
}

DownloadRow::~DownloadRow()
{
    if (!m_ended && m_download) {
        m_download->disconnect(this);
        m_download->cancel();
        removeTemporary();
    }
}

void DownloadRow::showProgress()
{
    const qint64 total = m_download->totalBytes();
    if (total <= 0) {
        m_bar->setRange(0, 0);
        return;
    }
    // Permille, so that files past 2 GB still fit the bar's int.
    m_bar->setRange(0, 1000);
    m_bar->setValue(int(m_download->receivedBytes() * 1000 / total));
}

void DownloadRow::stateChanged(QWebEngineDownloadRequest::DownloadState state)
{
    if (m_ended)
        return;
    const QString name = QFileInfo(m_finalPath).fileName();
    switch (state) {
    case QWebEngineDownloadRequest::DownloadCompleted: {
        // Over a file the user agreed to replace, in one step.
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(m_temporaryPath).toStdString(),
                                QFile::encodeName(m_finalPath).toStdString(), error);
        if (error) {
            removeTemporary();
            end(kFailed.arg(name, QString::fromLocal8Bit(error.message())));
        } else {
            end(kCompleted.arg(QDir::toNativeSeparators(m_finalPath)));
        }
        break;
    }
    case QWebEngineDownloadRequest::DownloadInterrupted: {
        end(kFailed.arg(name, failureReason(m_download->interruptReason())));
        // The browser keeps an interrupted download to resume it; nothing here resumes, so it goes.
        m_download->cancel();
        removeTemporary();
        break;
    }
    case QWebEngineDownloadRequest::DownloadCancelled:
        end(kCancelled.arg(name));
        removeTemporary();
        break;
    default:
        break;
    }
}

void DownloadRow::end(const QString &report)
{
    m_ended = true;
    m_text->setText(report);
    setAccessibleName(report);
    m_bar->hide();
    m_buttons->setStandardButtons(QDialogButtonBox::Close);
    m_buttons->button(QDialogButtonBox::Close)->setAccessibleName(kCloseName.arg(QFileInfo(m_finalPath).fileName()));
    emit ended();
}

void DownloadRow::removeTemporary() const
{
    // The browser itself writes to "<name>.download" until it has the whole file.
    QFile::remove(m_temporaryPath);
    QFile::remove(m_temporaryPath + QStringLiteral(".download"));
}
