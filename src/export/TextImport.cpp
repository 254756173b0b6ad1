#include "export/TextImport.h"

#include "common/GbkText.h"
#include "export/TextExportLayout.h"
#include "settings/WholeFile.h"

#include <QList>
#include <QStringDecoder>

namespace TextImport {

namespace {

using namespace TextExportLayout;

// The file's text, or nothing when it is in neither of its encodings.
std::optional<QString> textOf(QByteArrayView bytes)
{
    constexpr QByteArrayView utf8Mark = "\xEF\xBB\xBF";
    QString text;
    if (bytes.startsWith(utf8Mark)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(bytes.sliced(utf8Mark.size()));
        if (utf8.hasError())
            return std::nullopt;
    } else {
        text = GbkText::decode(bytes);
        if (text.contains(QChar::ReplacementCharacter))
            return std::nullopt;
    }
    return text;
}

// The lines, each ended with CR LF or LF; nothing when the last one has no end.
std::optional<QList<QStringView>> linesOf(const QString &text)
{
    QList<QStringView> lines;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype end = text.indexOf(u'\n', from);
        if (end < 0)
            return std::nullopt;
        const qsizetype length = end > from && text.at(end - 1) == u'\r' ? end - 1 - from : end - from;
        const QStringView line = QStringView(text).sliced(from, length);
        if (line.contains(u'\r'))
            return std::nullopt;
        lines.append(line);
        from = end + 1;
    }
    return lines;
}

bool onlyBlanks(QStringView text)
{
    for (const QChar c : text) {
        if (c != u' ')
            return false;
    }
    return true;
}

// The value of a closing line, or nothing when the line is not that one.
std::optional<QString> closingValue(QStringView line, const ClosingLine &closing)
{
    const QString start = QString::fromUtf16(closing.label).leftJustified(kClosingValueColumn - 1, u' ') +
                          QString::fromUtf16(closing.before);
    const QString end = QString::fromUtf16(closing.after);
    if (line.size() < start.size() + end.size() || !line.startsWith(start) || !line.endsWith(end))
        return std::nullopt;
    return line.sliced(start.size(), line.size() - start.size() - end.size()).toString();
}

// The price as the writer wrote it: the nine columns between the yen sign and T2 are the price
// and the blanks after it, which cannot be told apart; the shortest price gives the same line,
// and a price of blanks alone is kept as one blank (an empty price would leave the row out).
QString priceOf(QStringView columns)
{
    qsizetype length = columns.size();
    while (length > 0 && columns.at(length - 1) == u' ')
        --length;
    return length == 0 && !columns.isEmpty() ? QStringLiteral(" ") : columns.first(length).toString();
}

} // namespace

std::optional<ConfigurationSheet> ReadPuzzleBytes(QByteArrayView bytes)
{
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    const std::optional<QString> text = textOf(bytes);
    if (!text)
        return std::nullopt;
    const std::optional<QList<QStringView>> found = linesOf(*text);
    if (!found || found->size() < qsizetype(kClosingLines.size()))
        return std::nullopt;
    const QList<QStringView> &lines = *found;

    ConfigurationSheet sheet;
    const qsizetype rowLines = lines.size() - qsizetype(kClosingLines.size());
    QString *closingValues[] = {&sheet.quantity, &sheet.discount, &sheet.total};
    for (size_t i = 0; i < kClosingLines.size(); ++i) {
        const std::optional<QString> value = closingValue(lines[rowLines + qsizetype(i)], kClosingLines[i]);
        if (!value)
            return std::nullopt;
        *closingValues[i] = *value;
    }

    const auto &categories = componentCategories();
    size_t next = 0; // rows come in the table's order, each at most once
    for (qsizetype at = 0; at < rowLines; ++at) {
        const QStringView line = lines[at];
        const ComponentCategory *row = nullptr;
        for (; next < categories.size() && !row; ++next) {
            const ComponentCategory &candidate = categories[next];
            const QString start =
                QString::fromUtf16(candidate.textLabel).leftJustified(candidate.textColumn - 1, u' ') + kYen;
            if (line.startsWith(start))
                row = &candidate;
        }
        if (!row)
            return std::nullopt;
        const qsizetype priceAt = row->textColumn; // the column after the yen sign, counted from 0
        const qsizetype modelAt = row->textColumn + kPriceColumnsToModel - 1;
        const QStringView rest = line.sliced(priceAt);
        const bool wrapped = rest.size() > kPriceColumnsToModel - 1 && at + 1 < rowLines &&
                             lines[at + 1].size() >= modelAt && onlyBlanks(lines[at + 1].first(modelAt));
        QString price;
        QString model;
        if (wrapped) {
            // A price that passed T2: the model is on the next line, at T2.
            price = rest.toString();
            model = lines[++at].sliced(modelAt).toString();
        } else if (line.size() >= modelAt) {
            price = priceOf(line.sliced(priceAt, modelAt - priceAt));
            model = line.sliced(modelAt).toString();
        } else {
            price = priceOf(rest); // the blanks before T2 were taken off
        }
        if (price.isEmpty())
            return std::nullopt; // a row without a price is never written
        sheet.price(row->position) = price;
        sheet.model(row->position) = model;
    }
    return sheet;
}

std::optional<ConfigurationSheet> ReadPuzzle(const QString &path, QString *why)
{
    QByteArray bytes;
    QString reason;
    switch (WholeFile::readRegular(path, kMaxBytes, bytes)) {
    case WholeFile::ReadResult::Read:
        break;
    case WholeFile::ReadResult::Folder:
        reason = QStringLiteral("这是一个文件夹。");
        break;
    case WholeFile::ReadResult::NotAFile:
        reason = QStringLiteral("这不是一个普通文件。");
        break;
    case WholeFile::ReadResult::TooLarge:
        reason = QStringLiteral("文件太大，不是配置单文本。");
        break;
    case WholeFile::ReadResult::Missing:
    case WholeFile::ReadResult::Failed:
        reason = QStringLiteral("无法读取这个文件。");
        break;
    }
    std::optional<ConfigurationSheet> sheet;
    if (reason.isEmpty() && !(sheet = ReadPuzzleBytes(bytes)))
        reason = QStringLiteral("它不是本程序“生成TXT文档”导出的配置单文本。");
    if (why)
        *why = reason;
    return sheet;
}

} // namespace TextImport
