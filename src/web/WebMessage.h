#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// What the main window says to the web window's process, one line each on the process's standard input:
//   raise                   bring the window to the front (the user asked for it again)
//   look <hue> <skin path>  show this skin in this hue (the main window's changed); the path is
//                           percent-encoded UTF-8, and empty for the plain look
//   quit                    end the process (Exit in the main window)
// and what the web window's process says back, one line each on its standard output:
//   raised                  the window is in front, as a raise asked
//   closed                  the window has closed and the process is ending: it follows no message
//                           any more, so a raise sent before this line came may have been dropped
// The lines are read as outside input all the same: the other end may be gone or replaced, and the
// pipe may be cut anywhere. A line that is not one of these is dropped, and so is a line longer than
// kMaxLineBytes. Qt Core only, so that the fuzz target links it without a window.
namespace WebMessage {

enum class Kind { Raise, Look, Quit };

struct Message
{
    Kind kind = Kind::Raise;
    // For Look: degrees, 0 .. 360, and the skin file (empty: no skin).
    int hue = 0;
    QString skinPath;

    friend bool operator==(const Message &, const Message &) = default;
};

inline constexpr qsizetype kMaxLineBytes = 8192;
inline constexpr int kMaxHue = 360;

enum class Reply { Raised, Closed };

// The line for a message, newline included. A hue outside 0 .. 360 is clamped into it.
QByteArray encode(const Message &message);

// The message of one line (without its newline), or nothing when the line is none.
std::optional<Message> parse(QByteArrayView line);

// The line for a reply, newline included.
QByteArray encode(Reply reply);

// The reply of one line (without its newline), or nothing when the line is none.
std::optional<Reply> parseReply(QByteArrayView line);

// Cuts what arrives on the pipe, in pieces of any size, into lines.
class LineReader
{
public:
    // The whole lines completed by these bytes, in order, without their newlines. A line that grows
    // past kMaxLineBytes is dropped up to its newline.
    QList<QByteArray> feed(QByteArrayView bytes);

private:
    QByteArray m_partial;
    bool m_skipping = false;
};

} // namespace WebMessage
