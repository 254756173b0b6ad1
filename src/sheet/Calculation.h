#pragma once

#include "common/CommandError.h"
#include "sheet/ConfigurationSheet.h"

#include <QString>
#include <array>
#include <optional>

// The values the main window keeps from its last calculation.
struct CalculationValues
{
    qint32 Quantity = 0;
    std::array<qint32, kCategoryCount> RowPrices{};
    float Discount = 0.0f;
    qint32 TotalPrice = 0;
};

// The input a calculation blames when it stops: the quantity, one row's price, the discount, or
// the total (a sum or product too large). The window maps it to its control.
struct CalculationInput
{
    enum class Field { Quantity, Price, Discount, Total };
    Field field = Field::Quantity;
    int position = 0; // the row (1 to 26) of a Price

    bool operator==(const CalculationInput &) const = default;
};

// What a calculation writes to the sheet. A field is set only when the
// calculation got as far as the step that writes it; a failure stops it there.
struct CalculationOutcome
{
    std::optional<QString> total;         // Text28
    std::optional<QString> classAdvice;   // Label31
    std::optional<QString> balanceAdvice; // Label35 (may be the empty text)
    std::optional<CommandError> failure;  // why it stopped
    CalculationInput failedInput;         // what it stopped at (with a failure)
    double PerSetPrice = 0.0;             // total ÷ quantity, not rounded (when reached)
};

// Prices the sheet: total = sum of the row prices × quantity × discount / 10,
// then the class advice from the price per set and the CPU/graphics balance
// advice. The stored values are overwritten step by step as they are computed.
CalculationOutcome Calculate(const ConfigurationSheet &sheet, CalculationValues &stored);

// The caption for a price per set, as the class advice gives it.
QString classAdviceFor(double perSetPrice);
