// A drag source of another program, for dropping a file on the main window as a file manager does:
//   tarnivo_drag_file <file>
// shows a small window titled "drag source"; a press of the left button in it starts a real drag
// (XDND) of the file, offered as a file URL and as text. Prints "dropped" or "refused" once the
// drag has ended, and exits.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class Source : public QWidget
{
public:
    explicit Source(QString path) : m_path(std::move(path))
    {
        setWindowTitle(QStringLiteral("drag source"));
        resize(120, 80);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(m_path)});
        data->setText(m_path);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::puts(done == Qt::CopyAction ? "dropped" : "refused");
        std::fflush(stdout);
        QApplication::quit();
    }

private:
    QString m_path;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: tarnivo_drag_file FILE\n", stderr);
        return 2;
    }
    Source source(QString::fromLocal8Bit(argv[1]));
    source.move(0, 0);
    source.show();
    return app.exec();
}
