#include "web/WebMessage.h"

#include <QUrl>

#include <algorithm>

namespace WebMessage {

namespace {

constexpr QByteArrayView kRaise = "raise";
constexpr QByteArrayView kLook = "look";
constexpr QByteArrayView kQuit = "quit";
constexpr QByteArrayView kRaised = "raised";
constexpr QByteArrayView kClosed = "closed";

// A hue as the encoder writes it: one to three decimal digits, 0 .. kMaxHue.
std::optional<int> parseHue(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxHue)
        return std::nullopt;
    return value;
}

} // namespace

QByteArray encode(const Message &message)
{
    switch (message.kind) {
    case Kind::Raise:
        return kRaise.toByteArray() + '\n';
    case Kind::Quit:
        return kQuit.toByteArray() + '\n';
    case Kind::Look:
        break;
    }
    const int hue = std::clamp(message.hue, 0, kMaxHue);
    return kLook.toByteArray() + ' ' + QByteArray::number(hue) + ' ' + QUrl::toPercentEncoding(message.skinPath) + '\n';
}

std::optional<Message> parse(QByteArrayView line)
{
    if (line == kRaise)
        return Message{Kind::Raise, 0, QString()};
    if (line == kQuit)
        return Message{Kind::Quit, 0, QString()};
    if (!line.startsWith(kLook) || line.size() < kLook.size() + 1 || line.at(kLook.size()) != ' ')
        return std::nullopt;
    const QByteArrayView rest = line.sliced(kLook.size() + 1);
    const qsizetype blank = rest.indexOf(' ');
    if (blank < 0)
        return std::nullopt;
    const std::optional<int> hue = parseHue(rest.first(blank));
    if (!hue)
        return std::nullopt;
    const QByteArrayView encoded = rest.sliced(blank + 1);
    // Only what the encoder writes: percent-encoding leaves no blank or control byte in the line.
    for (const char c : encoded) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f)
            return std::nullopt;
    }
    const QByteArray decoded = QByteArray::fromPercentEncoding(encoded.toByteArray());
    // A file path holds no NUL byte, and the path must be UTF-8 that reads back the same.
    if (decoded.contains('\0'))
        return std::nullopt;
    const QString path = QString::fromUtf8(decoded);
    if (path.toUtf8() != decoded)
        return std::nullopt;
    return Message{Kind::Look, *hue, path};
}

QByteArray encode(Reply reply)
{
    return (reply == Reply::Raised ? kRaised : kClosed).toByteArray() + '\n';
}

std::optional<Reply> parseReply(QByteArrayView line)
{
    if (line == kRaised)
        return Reply::Raised;
    if (line == kClosed)
        return Reply::Closed;
    return std::nullopt;
}

QList<QByteArray> LineReader::feed(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        if (!m_skipping) {
            if (m_partial.size() + piece.size() > kMaxLineBytes) {
                m_partial.clear();
                m_skipping = true;
            } else {
                m_partial.append(piece);
            }
        }
        if (end < 0)
            break;
        if (!m_skipping)
            lines.append(m_partial);
        m_partial.clear();
        m_skipping = false;
        bytes = bytes.sliced(end + 1);
    }
    return lines;
}

} // namespace WebMessage
