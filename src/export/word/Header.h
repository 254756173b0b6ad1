#pragma once

#include "export/word/WordApplication.h"
#include "sheet/ConfigurationSheet.h"

#include <QString>

class QWidget;

// Types the price list into the document at the selection, then selects the
// whole document. An error stops the typing: it is reported to the user with
// " in header." and whatever was typed stays for the export to save.
void typePriceList(QWidget *parent, WordApplication &word, const ConfigurationSheet &sheet);

namespace WordHeader {

// The closing lines' labels, padded like the row labels to 17 display columns.
inline const QString kQuantityLabel = QStringLiteral("数量             ");
inline const QString kDiscountLabel = QStringLiteral("折扣             ");
inline const QString kTotalLabel = QStringLiteral("总价：           ");
inline const QString kYen = QStringLiteral("￥");
inline const QString kSets = QStringLiteral("套");
inline const QString kTenths = QStringLiteral("折");
// A carriage return ends a paragraph.
inline const QString kParagraphEnd = QStringLiteral("\r");

} // namespace WordHeader
