/*
 * Calculate turns a configuration sheet into a total price and advice. It reads the quantity, each
 * category's price and the discount into stored. It then sums the prices, multiplies the sum by
 * the quantity and scales the result by the discount. From the total it derives the per-set price,
 * a caption chosen by price band, and a caption comparing the CPU and graphics prices. Any failing
 * step throws a StepFailure that names the input to blame. Calculate catches it once, so out keeps
 * whatever it had filled before the failure.
 */
#include "sheet/Calculation.h"

#include "common/NumberText.h"

namespace {

// These are the captions classAdviceFor returns, from the highest per-set price band to the
// lowest; the last two are the CPU/graphics balance captions.
const QString kFree = QStringLiteral("免费的？！不要白不要！");
const QString kEnthusiast = QStringLiteral("我想您一定是电脑发烧友吧！您的电脑已经让俺流口水了！");
const QString kLuxury = QStringLiteral("您的电脑配置比较豪华，图形设计和大型3D游戏都应该没什么问题！");
const QString kHighEnd = QStringLiteral("您的电脑算得上是高档机了！好好利用吧！");
const QString kMainstream = QStringLiteral("您的电脑是现在的主流配置！性能应该不错。");
const QString kValue = QStringLiteral("性价比较高的电脑，普通图形处理和绝大多数3D游戏应该能应付得过来。");
const QString kOffice = QStringLiteral("价位较低的电脑，适合办公。");
const QString kBudget = QStringLiteral("价位很低的电脑，文字编辑和一些常用的工具软件应该能应付得过来。");
const QString kWeakGraphics = QStringLiteral("您的显卡太次了！发挥不出CPU的效能！");
const QString kWeakCpu = QStringLiteral("显卡太高档或CPU太差了！");

// position is 1-based, so position 1 reads componentCategories()[0].
QString rowName(int position)
{
    return QStringLiteral("“%1”").arg(QString::fromUtf16(componentCategories()[size_t(position - 1)].label));
}

// A failure of one step, with the input it blames.
struct StepFailure
{
    CommandError error;
    CalculationInput input;
};

// These are the inputs a failure can blame; priceOf tags one price box by its row position.
const CalculationInput kQuantity{CalculationInput::Field::Quantity};
const CalculationInput kDiscount{CalculationInput::Field::Discount};
const CalculationInput kTotal{CalculationInput::Field::Total};
CalculationInput priceOf(int position)
{
    return {CalculationInput::Field::Price, position};
}

// Runs one step; a CommandError from it is tagged with the input at fault and what was being done.
template <typename F> auto step(const CalculationInput &input, const QString &detail, F &&body) -> decltype(body())
{
    // Only a CommandError is tagged; any other exception passes through untouched.
    try {
        return body();
    } catch (const CommandError &error) {
        throw StepFailure{error.withDetail(detail), input};
    }
}

// Reads one box as a number. A text that is no number of the kind asked for is
// told as such; a number too large for it is told as out of range, with the range.
template <typename F>
auto reading(const CalculationInput &input, const QString &subject, const QString &kind, const QString &range, F &&body)
    -> decltype(body())
{
    try {
        return body();
    } catch (const CommandError &error) {
        // An Overflow error is reported with the allowed range; any other error number is reported
        // as text that is not a number of the kind asked for.
        const QString detail = error.number() == CommandError::Overflow
                                   ? QStringLiteral("%1超出范围，%2。").arg(subject, range)
                                   : QStringLiteral("%1必须是一个%2。").arg(subject, kind);
        throw StepFailure{error.withDetail(detail), input};
    }
}

const QString kInteger = QStringLiteral("整数");
// This is the qint32 range, which fits the integer boxes and the stored fields.
const QString kIntegerRange = QStringLiteral("必须在 -2147483648 到 2147483647 之间");

} // namespace

// The bands are tested from the top down: 10000 exactly falls to the luxury band, 9500 too, and
// any negative price ends as budget.
QString classAdviceFor(double perSetPrice)
{
    // Only exactly zero counts as free.
    if (perSetPrice == 0)
        return kFree;
    if (perSetPrice > 10000)
        return kEnthusiast;
    if (perSetPrice > 9000)
        return kLuxury;
    if (perSetPrice > 7000)
        return kHighEnd;
    if (perSetPrice > 5000)
        return kMainstream;
    if (perSetPrice > 4000)
        return kValue;
    // Exactly 3000 is an office machine as well: the budget caption is for less than 3000.
    if (perSetPrice >= 3000)
        return kOffice;
    return kBudget;
}

CalculationOutcome Calculate(const ConfigurationSheet &sheet, CalculationValues &stored)
{
    CalculationOutcome out;
    try {
        // Each stored field is written as soon as it is read, so after a failure the earlier
        // fields already hold their new values.
        stored.Quantity = reading(kQuantity, QStringLiteral("“数量”"), kInteger, kIntegerRange,
                                  [&] { return NumberText::readInteger(sheet.quantity); });

        for (const ComponentCategory &category : componentCategories()) {
            const QString &text = sheet.price(category.position);
            qint32 &price = stored.RowPrices[size_t(category.position - 1)];
            // An empty price box counts as 0 without being parsed.
            price = text.isEmpty() ? 0
                                   : reading(priceOf(category.position),
                                             QStringLiteral("%1的价格").arg(rowName(category.position)), kInteger,
                                             kIntegerRange, [&] { return NumberText::readInteger(text); });
        }

        stored.Discount = reading(kDiscount, QStringLiteral("“折扣”"), QStringLiteral("数字"),
                                  QStringLiteral("绝对值不能超过 3.402823E+38"),
                                  [&] { return NumberText::readSingle(sheet.discount); });

        // checkedAdd throws on qint32 overflow, and that failure is blamed on the total.
        const qint32 sum = step(kTotal, QStringLiteral("各项价格之和超出了可以计算的范围。"), [&] {
            qint32 s = 0;
            for (qint32 price : stored.RowPrices)
                s = NumberText::checkedAdd(s, price);
            return s;
        });
        const qint32 product = step(kQuantity, QStringLiteral("价格之和乘以“数量”超出了可以计算的范围。"),
                                    [&] { return NumberText::checkedMultiply(sum, stored.Quantity); });
        // The discount is in tenths. For example, a sum of 5000, a quantity of 2 and a discount of
        // 8 give a product of 10000, a factor of 0.8 and a total of 8000.
        const double factor = static_cast<double>(stored.Discount) / 10.0;
        stored.TotalPrice = step(kTotal, QStringLiteral("总体价格超出了可以计算的范围。"),
                                 [&] { return NumberText::roundToInt32(static_cast<double>(product) * factor); });
        // The total is shown even when a later step fails.
        out.total = QString::number(stored.TotalPrice);

        if (stored.Quantity == 0)
            throw StepFailure{
                CommandError::divisionByZero().withDetail(QStringLiteral("“数量”为 0，无法计算每套的价格。")),
                kQuantity};
        // Continuing the example, 8000 / 2 gives 4000, which is not above 4000 but is at least
        // 3000, so the office caption is chosen.
        out.PerSetPrice = static_cast<double>(stored.TotalPrice) / static_cast<double>(stored.Quantity);
        out.classAdvice = classAdviceFor(out.PerSetPrice);

        // One is added to each price so that a zero price still divides; a price of -1 becomes 0,
        // and divisor reports that case.
        const auto plusOne = [&](int position) {
            return step(priceOf(position), QStringLiteral("%1的价格超出了可以计算的范围。").arg(rowName(position)),
                        [&] { return NumberText::checkedAdd(stored.RowPrices[size_t(position - 1)], 1); });
        };
        const auto divisor = [&](qint32 value, int position) {
            if (value == 0)
                throw StepFailure{
                    CommandError::divisionByZero().withDetail(
                        QStringLiteral("%1的价格为 -1，无法比较CPU与显卡的价格。").arg(rowName(position))),
                    priceOf(position)};
            return static_cast<double>(value);
        };
        const qint32 c = plusOne(kCpuPosition);
        const qint32 g = plusOne(kGraphicsPosition);
        // The graphics test comes first. For example, CPU 1999 and graphics 999 give 2000 / 1000 =
        // 2, which selects the weak-graphics caption.
        if (static_cast<double>(c) / divisor(g, kGraphicsPosition) >= 2)
            out.balanceAdvice = kWeakGraphics;
        else if (static_cast<double>(g) / divisor(c, kCpuPosition) >= 2)
            out.balanceAdvice = kWeakCpu;
        else
            out.balanceAdvice = QString();
    } catch (const StepFailure &failure) {
        // Outputs set before the failure, such as total, are kept alongside it.
        out.failure = failure.error;
        out.failedInput = failure.input;
    }
    return out;
}
