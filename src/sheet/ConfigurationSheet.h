#pragma once

#include "sheet/ComponentCategory.h"

#include <QString>
#include <array>

// Captions and texts of the sheet that more than one routine writes.
namespace SheetTexts {
inline const QString kClassAdviceStart = QStringLiteral("请先计算您的配置！");
inline const QString kBalanceAdviceStart =
    QStringLiteral("注意！：如果某项商品免费，请在“价格”中输入“0”！如果不填，则该项将不能导出文本！");
inline const QString kQuantityStart = QStringLiteral("1");
inline const QString kDiscountStart = QStringLiteral("10");
} // namespace SheetTexts

// A copy of the sheet's texts as the main window shows them at one moment:
// what the calculation and the exports read. The window's controls stay the
// only live state; this is taken when a command starts.
struct ConfigurationSheet
{
    std::array<QString, kCategoryCount> models;              // Combo2 .. Combo27, in row order
    std::array<QString, kCategoryCount> prices;              // Text2 .. Text27, in row order
    QString quantity = SheetTexts::kQuantityStart;           // Text1
    QString discount = SheetTexts::kDiscountStart;           // Combo1
    QString total;                                           // Text28
    QString classAdvice = SheetTexts::kClassAdviceStart;     // Label31
    QString balanceAdvice = SheetTexts::kBalanceAdviceStart; // Label35

    QString &model(int position) { return models[static_cast<size_t>(position - 1)]; }
    QString &price(int position) { return prices[static_cast<size_t>(position - 1)]; }
    const QString &model(int position) const { return models[static_cast<size_t>(position - 1)]; }
    const QString &price(int position) const { return prices[static_cast<size_t>(position - 1)]; }

    bool operator==(const ConfigurationSheet &) const = default;
};
