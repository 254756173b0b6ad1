#include "export/word/Header.h"

#include "common/CommandError.h"
#include "common/NumberText.h"
#include "export/word/WordMessage.h"

#include <QDate>
#include <QLocale>

#include <limits>

using namespace WordHeader;

namespace {

// The blanks after a price, so that the models of whole prices of one to six
// digits line up. The six ranges are tried in turn, each on a fresh reading of
// the price text, and at most one matches; a negative price gets none.
QString fillBlanks(const QString &price)
{
    struct Range
    {
        double low;
        double high; // exclusive; the top range has none
        int blanks;
    };
    constexpr double kNoLimit = std::numeric_limits<double>::infinity();
    static constexpr Range kRanges[] = {
        {100000, kNoLimit, 5}, {10000, 100000, 6}, {1000, 10000, 7}, {100, 1000, 8}, {10, 100, 9}, {0, 10, 10},
    };
    for (const Range &range : kRanges) {
        const double value = NumberText::readDouble(price);
        if (value >= range.low && value < range.high)
            return QString(range.blanks, u' ');
    }
    return {};
}

void reportError(QWidget *parent, int number, const QString &description)
{
    showWordMessage(parent, QStringLiteral("Error - ") + QString::number(number) + QStringLiteral(" - ") + description +
                                QStringLiteral(" in header."));
}

} // namespace

void typePriceList(QWidget *parent, WordApplication &word, const ConfigurationSheet &sheet)
{
    try {
        for (const ComponentCategory &category : componentCategories()) {
            const QString &price = sheet.price(category.position);
            if (price.isEmpty())
                continue;
            word.typeText(QString::fromUtf16(category.wordLabel) + kYen + price);
            const QString blanks = fillBlanks(price);
            if (!blanks.isEmpty())
                word.typeText(blanks);
            word.typeText(sheet.model(category.position) + kParagraphEnd);
        }
        word.typeText(kQuantityLabel + sheet.quantity + kSets + kParagraphEnd);
        word.typeText(kDiscountLabel + sheet.discount + kTenths + kParagraphEnd);
        word.typeText(kTotalLabel + kYen + sheet.total + kParagraphEnd);
        word.typeText(QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat));
        word.wholeStory();
    } catch (const WordError &error) {
        reportError(parent, error.number(), error.description());
    } catch (const CommandError &error) {
        reportError(parent, error.number(), error.description());
    }
}
