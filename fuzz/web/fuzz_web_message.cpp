// What arrives on the web window's process's standard input, cut into pieces of any size. Every line
// the reader hands out is at most WebMessage::kMaxLineBytes long and holds no newline; every message
// read has a hue in 0 .. 360 and writes back to a line that reads as the same message. The bytes read
// as a skin path go through a "look" line and come back unchanged (a path with NUL is refused).
// A line read as a reply of the web window's process writes back as that line. Nothing crashes.
//
// The first byte picks the size of the pieces fed to the reader.
#include "web/WebMessage.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &line)
{
    std::fprintf(stderr, "fuzz_web_message: %s: \"%s\"\n", what, line.toPercentEncoding().constData());
    std::abort();
}

void checkLine(const QByteArray &line)
{
    if (line.size() > WebMessage::kMaxLineBytes)
        fail("a line longer than the limit", line);
    if (line.contains('\n'))
        fail("a line with a newline", line);
    const std::optional<WebMessage::Message> message = WebMessage::parse(line);
    if (!message)
        return;
    if (message->hue < 0 || message->hue > WebMessage::kMaxHue)
        fail("a hue out of range", line);
    const QByteArray again = WebMessage::encode(*message);
    if (!again.endsWith('\n') || WebMessage::parse(again.chopped(1)) != message)
        fail("a message written back reads differently", line);
}

// The same line as a reply of the web window's process: one read writes back as that very line.
void checkReply(const QByteArray &line)
{
    const std::optional<WebMessage::Reply> reply = WebMessage::parseReply(line);
    if (reply && WebMessage::encode(*reply) != line + '\n')
        fail("a reply written back reads differently", line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = qsizetype(data[0] % 64) + 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    WebMessage::LineReader reader;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        for (const QByteArray &line :
             reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)))) {
            checkLine(line);
            checkReply(line);
        }
    }

    const QString path = QString::fromUtf8(bytes);
    const WebMessage::Message look{WebMessage::Kind::Look, int(data[0]) + 100, path};
    const QByteArray line = WebMessage::encode(look).chopped(1);
    const std::optional<WebMessage::Message> back = WebMessage::parse(line);
    if (path.contains(QChar(0))) {
        if (back)
            fail("a path with NUL is read", line);
    } else if (back != look) {
        fail("a skin path does not come back", line);
    }
    return 0;
}
