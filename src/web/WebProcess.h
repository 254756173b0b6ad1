#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The web window runs in a process of its own: the program started again with kWebWindowArgument.
//
// Why: the browser engine is a large outside component. A page can crash it, hang it, or hold its
// thread in a loop of message boxes; in the main window's process any of that would take the sheet the
// user typed with it. In a process of its own it takes only the web window, and the main process never
// loads the engine at all, so it starts as fast and as small as before.
//
// How the two talk: the main process holds the child's standard input and output as pipes. It writes
// the lines of WebMessage to the input (raise, the look to show, quit); the child answers a raise with
// "raised", and says "closed" the moment its window closes, as it starts to end. The child's errors
// are the main process's own. The main process learns that the child ended from the pipe
// (QProcess::finished), whatever the cause, and the next request starts a fresh one; a child that
// said "closed" counts as ended at once. A raise that the child did not answer before it closed or
// ended was lost on its way out (the window closed just as the user asked for it again): a fresh
// child opens the window then, so that no request is lost.
//
// Lifetime, as with one process: one web window; asking again while it is open brings it to the
// front; Exit in the main window ends it too; closing only the main window leaves it open, and the main
// process then stays (windowless) until the web window closes, so that the program as a whole ends when
// its last window does. The child ends when its window closes.
namespace WebLookup {

// The private first argument that makes the program the web window's process; the program folder
// follows it.
inline constexpr char kWebWindowArgument[] = "--web-window";

// Main process: opens the web window in its process, or brings the open one to the front.
void showWebWindowProcess(const QString &programFolder);
// Main process: the main window's skin (resolved path, empty for none) and hue, for an open web window.
void showLookInWebWindow(const QString &skinPath, int hue);
// Main process: ends the web window's process, at once (Exit). Runs by itself as the application quits.
void endWebWindowProcess();
// Main process: the process id of the web window's process while it runs, else 0.
qint64 webWindowProcessId();

// The web window's process: arguments are the application's, kWebWindowArgument first. Shows the window,
// follows the main process's messages and returns the exit code once the window has closed.
int runWebWindowProcess(const QStringList &arguments);

} // namespace WebLookup
