#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// Lets a window take files dropped on it from a file manager: a local file dropped anywhere on it
// (its boxes included, which would otherwise take the file's name as text) is handed to open.
class SheetDrop : public QObject
{
public:
    using Open = std::function<void(const QString &path)>;

    // Watches window and every child it has now; the watcher belongs to window.
    static void install(QWidget *window, Open open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SheetDrop(QWidget *window, Open open);

    Open m_open;
    QString m_dragged; // the file of the drag under way, as it came in
};
