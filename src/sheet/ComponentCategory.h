#pragma once

#include <QString>
#include <array>

// One of the 26 rows of the configuration sheet, in screen order.
struct ComponentCategory
{
    int position;              // 1 to 26, top to bottom; rows 1-13 in Frame1, 14-26 in Frame2
    const char16_t *label;     // caption of the row's label on screen
    int labelWidth;            // width of that label, twips
    const char16_t *keyPrefix; // catalogue key = prefix + entry number
    int entryCount;            // catalogue entries 0 .. entryCount - 1
    const char16_t *textLabel; // the row's label in the text export
    int textColumn;            // column of the yen sign in the text export (characters, from 1)
    const char16_t *wordLabel; // the row's label in the Word document, padded to 17 display columns

    QString labelName() const { return QStringLiteral("SkinLabel%1").arg(position + 2); }
    QString modelListName() const { return QStringLiteral("Combo%1").arg(position + 1); }
    QString priceBoxName() const { return QStringLiteral("Text%1").arg(position + 1); }
    QString catalogueKey(int entry) const { return QString::fromUtf16(keyPrefix) + QString::number(entry); }
    bool inMainFrame() const { return position <= kRowsInMainFrame; }
    // 1 to 13: the row's place within its frame, top to bottom.
    int rowInFrame() const { return inMainFrame() ? position : position - kRowsInMainFrame; }

    // Rows 1-13 (主要配件) are in Frame1, the rest (可选配件) in Frame2.
    static constexpr int kRowsInMainFrame = 13;
};

inline constexpr int kCategoryCount = 26;

// The rows in position order.
const std::array<ComponentCategory, kCategoryCount> &componentCategories();

// Row positions the calculation's balance advice compares.
inline constexpr int kCpuPosition = 1;
inline constexpr int kGraphicsPosition = 6;
