#pragma once

#include <QString>
#include <array>

// The layout of the text export (电脑配置单.txt), shared by the writer and the reader that
// reopens an export into the sheet, so that the two cannot drift apart.
namespace TextExportLayout {

inline const QString kFileName = QStringLiteral("电脑配置单.txt");
inline const QString kYen = QStringLiteral("￥");
inline const QString kLineEnd = QStringLiteral("\r\n");

// A row line: the label, blanks up to the row's column T1, the yen sign and the price, blanks up
// to T2 = T1 + kPriceColumnsToModel, the model. A price that passes T2 ends the line, and the model
// stands at T2 on the next one, after T2 - 1 blanks.
inline constexpr int kPriceColumnsToModel = 10;

// The three closing lines: the label, blanks up to kClosingValueColumn, then the value between a
// fixed text before it and one after it.
inline constexpr int kClosingValueColumn = 5;
struct ClosingLine
{
    const char16_t *label;
    const char16_t *before;
    const char16_t *after;
};
inline constexpr std::array<ClosingLine, 3> kClosingLines = {{
    {u"数量:", u"", u"套"}, // the quantity
    {u"折扣:", u"", u"折"}, // the discount
    {u"总价:", u"￥", u""}, // the total
}};

} // namespace TextExportLayout
