/*
 * Converts a sheet to a record and back. encode walks fields() and writes each field's escaped
 * UTF-8 value as a "name=value" line between the first and last lines. decode splits the bytes at
 * line breaks and checks the line count and both end lines. It then matches each line to the field
 * at the same position and unescapes its value into a fresh sheet, so the order written is the
 * order required when read.
 */
#include "sheet/SheetRecord.h"

#include <QList>
#include <QStringDecoder>
#include <functional>

namespace SheetRecord {

namespace {

constexpr QByteArrayView kFirstLine = "TarnivoV2.1 sheet 1";
constexpr QByteArrayView kLastLine = "end";
// As much as a one-line box of ours takes (QLineEdit's longest text).
constexpr qsizetype kMaxFieldLength = 32767;

// The fields in their order, each with its place in a sheet.
struct Field
{
    QByteArray name;
    // Returns a reference into the sheet, so one entry serves both reading in encode and assigning
    // in decode.
    std::function<QString &(ConfigurationSheet &)> place;
};

const QList<Field> &fields()
{
    // Built once, on first use: model1, price1, model2, price2 and so on for every row, then the
    // five single fields.
    static const QList<Field> list = [] {
        QList<Field> out;
        for (int row = 1; row <= kCategoryCount; ++row) {
            out.append({"model" + QByteArray::number(row),
                        [row](ConfigurationSheet &s) -> QString & { return s.model(row); }});
            out.append({"price" + QByteArray::number(row),
                        [row](ConfigurationSheet &s) -> QString & { return s.price(row); }});
        }
        out.append({"quantity", [](ConfigurationSheet &s) -> QString & { return s.quantity; }});
        out.append({"discount", [](ConfigurationSheet &s) -> QString & { return s.discount; }});
        out.append({"total", [](ConfigurationSheet &s) -> QString & { return s.total; }});
        out.append({"class", [](ConfigurationSheet &s) -> QString & { return s.classAdvice; }});
        out.append({"balance", [](ConfigurationSheet &s) -> QString & { return s.balanceAdvice; }});
        return out;
    }();
    return list;
}

QByteArray escaped(const QString &value)
{
    QByteArray out;
    for (const char c : value.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::optional<QString> unescaped(QByteArrayView bytes)
{
    QByteArray raw;
    raw.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // A bare carriage return, as a file with CRLF endings would leave, makes the record
        // invalid.
        if (c == '\r' || c == '\n')
            return std::nullopt;
        if (c != '\\') {
            raw += c;
            continue;
        }
        // A backslash as the last byte has nothing after it to escape, so the value is refused.
        if (++i == bytes.size())
            return std::nullopt;
        switch (bytes[i]) {
        case '\\':
            raw += '\\';
            break;
        case 'n':
            raw += '\n';
            break;
        case 'r':
            raw += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    // hasError catches invalid UTF-8. The length is counted in UTF-16 units after decoding.
    if (utf8.hasError() || text.size() > kMaxFieldLength)
        return std::nullopt;
    return text;
}

} // namespace

QByteArray encode(const ConfigurationSheet &sheet)
{
    // place needs a non-const sheet, hence the copy.
    ConfigurationSheet copy = sheet;
    QByteArray out = kFirstLine.toByteArray() + '\n';
    for (const Field &field : fields())
        out += field.name + '=' + escaped(field.place(copy)) + '\n';
    out += kLastLine.toByteArray() + '\n';
    return out;
}

std::optional<ConfigurationSheet> decode(QByteArrayView bytes)
{
    // A final newline guarantees that every indexOf below finds one, so end is never -1.
    if (bytes.size() > kMaxBytes || !bytes.endsWith('\n'))
        return std::nullopt;
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        lines.append(bytes.sliced(from, end - from));
        from = end + 1;
    }
    const QList<Field> &list = fields();
    // One line for each field plus the first and last lines.
    if (lines.size() != list.size() + 2 || lines.first() != kFirstLine || lines.last() != kLastLine)
        return std::nullopt;
    ConfigurationSheet sheet;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QByteArrayView line = lines[i + 1];
        const QByteArray &name = list[i].name;
        // The size check keeps the index in range. The '=' test stops "model10=x" from passing
        // where "model1" is expected.
        if (!line.startsWith(name) || line.size() == name.size() || line[name.size()] != '=')
            return std::nullopt;
        const std::optional<QString> value = unescaped(line.sliced(name.size() + 1));
        if (!value)
            return std::nullopt;
        list[i].place(sheet) = *value;
    }
    return sheet;
}

} // namespace SheetRecord
