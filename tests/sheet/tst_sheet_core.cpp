#include "sheet/Calculation.h"
#include "sheet/ComponentCategory.h"
#include "sheet/SheetRecord.h"

#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(CalculationInput)

namespace {
const QString kValue = QStringLiteral("性价比较高的电脑，普通图形处理和绝大多数3D游戏应该能应付得过来。");
const QString kMainstream = QStringLiteral("您的电脑是现在的主流配置！性能应该不错。");
const QString kOffice = QStringLiteral("价位较低的电脑，适合办公。");
const QString kBudget = QStringLiteral("价位很低的电脑，文字编辑和一些常用的工具软件应该能应付得过来。");
const QString kWeakGraphics = QStringLiteral("您的显卡太次了！发挥不出CPU的效能！");
const QString kWeakCpu = QStringLiteral("显卡太高档或CPU太差了！");
const QString kFree = QStringLiteral("免费的？！不要白不要！");

// "CPU=1000,6=500,3=12" style: position=price pairs.
ConfigurationSheet sheetOf(const QString &prices, const QString &quantity = "1", const QString &discount = "10")
{
    ConfigurationSheet sheet;
    sheet.quantity = quantity;
    sheet.discount = discount;
    for (const QString &pair : prices.split(u',', Qt::SkipEmptyParts)) {
        const auto parts = pair.split(u'=');
        sheet.price(parts[0].toInt()) = parts[1];
    }
    return sheet;
}
} // namespace

class TestSheetCore : public QObject
{
    Q_OBJECT
private slots:
    void categoryTable();
    void calculate_data();
    void calculate();
    void failures_data();
    void failures();
    void storedValues();
    void recordRoundTrip();
    void recordRefusesWhatIsNotOne_data();
    void recordRefusesWhatIsNotOne();
};

void TestSheetCore::categoryTable()
{
    const auto &rows = componentCategories();
    QSet<QString> keys;
    for (int i = 0; i < kCategoryCount; ++i) {
        const ComponentCategory &row = rows[size_t(i)];
        QCOMPARE(row.position, i + 1);
        QCOMPARE(row.inMainFrame(), i < 13);
        QCOMPARE(row.modelListName(), QStringLiteral("Combo%1").arg(i + 2));
        QCOMPARE(row.priceBoxName(), QStringLiteral("Text%1").arg(i + 2));
        QCOMPARE(row.labelName(), QStringLiteral("SkinLabel%1").arg(i + 3));
        for (int n = 0; n < row.entryCount; ++n)
            keys.insert(row.catalogueKey(n));
        // Text export: the label and the blanks before the yen sign fill 16 display columns.
        int width = 0;
        for (QChar c : QString::fromUtf16(row.textLabel))
            width += c.unicode() < 0x80 ? 1 : 2;
        QCOMPARE(width + (row.textColumn - 1 - int(QString::fromUtf16(row.textLabel).size())), 16);
        // Word export: every label is padded to 17 display columns.
        width = 0;
        for (QChar c : QString::fromUtf16(row.wordLabel))
            width += c.unicode() < 0x80 ? 1 : 2;
        QCOMPARE(width, 17);
    }
    QCOMPARE(keys.size(), 540);
    QVERIFY(keys.contains(QStringLiteral("光驱一19")));
    QVERIFY(keys.contains(QStringLiteral("主板29")));
    QVERIFY(!keys.contains(QStringLiteral("光驱10")));
    QVERIFY(!keys.contains(QStringLiteral("软驱10")));
    QVERIFY(!keys.contains(QStringLiteral("CPU20")));
    QCOMPARE(QString::fromUtf16(rows[7].label), QStringLiteral("光驱1"));
    QCOMPARE(QString::fromUtf16(rows[25].keyPrefix), QStringLiteral("集线器/交换机"));
}

void TestSheetCore::calculate_data()
{
    QTest::addColumn<QString>("prices");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("classAdvice");
    QTest::addColumn<QString>("balanceAdvice");
    QTest::newRow("all empty") << ""
                               << "1"
                               << "10"
                               << "0" << kFree << "";
    QTest::newRow("5000 is not above 5000") << "2=2500,3=2500"
                                            << "1"
                                            << "10"
                                            << "5000" << kValue << "";
    QTest::newRow("two sets of 5000") << "2=2500,3=2500"
                                      << "2"
                                      << "10"
                                      << "10000" << kValue << "";
    QTest::newRow("8001 in one set") << "3=8001"
                                     << "1"
                                     << "10"
                                     << "8001" << QStringLiteral("您的电脑算得上是高档机了！好好利用吧！") << "";
    QTest::newRow("8001 at quantity 2 unrounded") << "3=4445"
                                                  << "2"
                                                  << "9"
                                                  << "8001" << kValue << "";
    QTest::newRow("5001") << "3=5001"
                          << "1"
                          << "10"
                          << "5001" << kMainstream << "";
    QTest::newRow("13.5 to even") << "3=15"
                                  << "1"
                                  << "9"
                                  << "14" << kBudget << "";
    QTest::newRow("4.5 to even") << "3=5"
                                 << "1"
                                 << "9"
                                 << "4" << kBudget << "";
    QTest::newRow("discount 8.5") << "3=1000"
                                  << "1"
                                  << "8.5"
                                  << "850" << kBudget << "";
    QTest::newRow("discount 9.9 as single") << "3=1000"
                                            << "1"
                                            << "9.9"
                                            << "990" << kBudget << "";
    QTest::newRow("price 12.5 counts 12") << "3=12.5,4=13.5"
                                          << "1"
                                          << "10"
                                          << "26" << kBudget << "";
    QTest::newRow("cpu 1000 graphics empty") << "1=1000"
                                             << "1"
                                             << "10"
                                             << "1000" << kBudget << kWeakGraphics;
    QTest::newRow("ratio exactly 2") << "1=999,6=499"
                                     << "1"
                                     << "10"
                                     << "1498" << kBudget << kWeakGraphics;
    QTest::newRow("ratio below 2") << "1=1000,6=500"
                                   << "1"
                                   << "10"
                                   << "1500" << kBudget << "";
    QTest::newRow("graphics 1 cpu empty") << "6=1"
                                          << "1"
                                          << "10"
                                          << "1" << kBudget << kWeakCpu;
    QTest::newRow("negative total") << "3=-500"
                                    << "1"
                                    << "10"
                                    << "-500" << kBudget << "";
    QTest::newRow("exactly 3000") << "3=3000"
                                  << "1"
                                  << "10"
                                  << "3000" << kOffice << "";
    QTest::newRow("exactly 4000") << "3=4000"
                                  << "1"
                                  << "10"
                                  << "4000" << kOffice << "";
    QTest::newRow("exactly 9000") << "3=9000"
                                  << "1"
                                  << "10"
                                  << "9000" << QStringLiteral("您的电脑算得上是高档机了！好好利用吧！") << "";
    QTest::newRow("exactly 10000") << "3=10000"
                                   << "1"
                                   << "10"
                                   << "10000"
                                   << QStringLiteral("您的电脑配置比较豪华，图形设计和大型3D游戏都应该没什么问题！")
                                   << "";
    QTest::newRow("above 10000") << "3=10001"
                                 << "1"
                                 << "10"
                                 << "10001" << QStringLiteral("我想您一定是电脑发烧友吧！您的电脑已经让俺流口水了！")
                                 << "";
    QTest::newRow("negative quantity") << "3=100"
                                       << "-2"
                                       << "10"
                                       << "-200" << kBudget << "";
    QTest::newRow("blanks around numbers") << "3= 100 "
                                           << " 1 "
                                           << " 10"
                                           << "100" << kBudget << "";
}

void TestSheetCore::calculate()
{
    QFETCH(QString, prices);
    QFETCH(QString, quantity);
    QFETCH(QString, discount);
    CalculationValues stored;
    const CalculationOutcome out = Calculate(sheetOf(prices, quantity, discount), stored);
    QVERIFY2(!out.failure, out.failure ? out.failure->what() : "");
    QTEST(*out.total, "total");
    QTEST(*out.classAdvice, "classAdvice");
    QTEST(*out.balanceAdvice, "balanceAdvice");
}

void TestSheetCore::failures_data()
{
    const CalculationInput atQuantity{CalculationInput::Field::Quantity};
    const CalculationInput atDiscount{CalculationInput::Field::Discount};
    const CalculationInput atTotal{CalculationInput::Field::Total};
    const auto atPrice = [](int position) { return CalculationInput{CalculationInput::Field::Price, position}; };
    QTest::addColumn<QString>("prices");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<int>("number");
    QTest::addColumn<CalculationInput>("input");
    QTest::addColumn<bool>("totalWritten");
    QTest::addColumn<bool>("classWritten");
    // What the second line of the report says: the box or row it names, and why.
    QTest::addColumn<QString>("detail");
    QTest::newRow("empty quantity") << ""
                                    << ""
                                    << "10" << 13 << atQuantity << false << false << u"“数量”必须是一个整数。"_s;
    QTest::newRow("quantity letters") << ""
                                      << "two"
                                      << "10" << 13 << atQuantity << false << false << u"“数量”必须是一个整数。"_s;
    QTest::newRow("price not a number") << "4=12abc"
                                        << "1"
                                        << "10" << 13 << atPrice(4) << false << false
                                        << u"“内存”的价格必须是一个整数。"_s;
    QTest::newRow("price of blanks") << "26= "
                                     << "1"
                                     << "10" << 13 << atPrice(26) << false << false
                                     << u"“集线器/交换机”的价格必须是一个整数。"_s;
    QTest::newRow("price out of range") << "2=3000000000"
                                        << "1"
                                        << "10" << 6 << atPrice(2) << false << false
                                        << u"“CPU风扇”的价格超出范围，必须在 -2147483648 到 2147483647 之间。"_s;
    QTest::newRow("empty discount") << ""
                                    << "1"
                                    << "" << 13 << atDiscount << false << false << u"“折扣”必须是一个数字。"_s;
    QTest::newRow("sum overflows") << "3=2147483647,4=1"
                                   << "1"
                                   << "10" << 6 << atTotal << false << false << u"各项价格之和超出了可以计算的范围。"_s;
    QTest::newRow("product overflows") << "3=1073741824"
                                       << "2"
                                       << "10" << 6 << atQuantity << false << false
                                       << u"价格之和乘以“数量”超出了可以计算的范围。"_s;
    QTest::newRow("total overflows") << "3=2147483647"
                                     << "1"
                                     << "11" << 6 << atTotal << false << false << u"总体价格超出了可以计算的范围。"_s;
    QTest::newRow("quantity 0") << "3=100"
                                << "0"
                                << "10" << 11 << atQuantity << true << false << u"“数量”为 0，无法计算每套的价格。"_s;
    QTest::newRow("cpu -1") << "1=-1"
                            << "1"
                            << "10" << 11 << atPrice(1) << true << true
                            << u"“CPU”的价格为 -1，无法比较CPU与显卡的价格。"_s;
    QTest::newRow("graphics -1") << "6=-1"
                                 << "1"
                                 << "10" << 11 << atPrice(6) << true << true
                                 << u"“显卡”的价格为 -1，无法比较CPU与显卡的价格。"_s;
    QTest::newRow("cpu price too large") << "1=2147483648"
                                         << "1"
                                         << "10" << 6 << atPrice(1) << false << false
                                         << u"“CPU”的价格超出范围，必须在 -2147483648 到 2147483647 之间。"_s;
    QTest::newRow("quantity too large") << ""
                                        << "1e10"
                                        << "10" << 6 << atQuantity << false << false
                                        << u"“数量”超出范围，必须在 -2147483648 到 2147483647 之间。"_s;
    QTest::newRow("discount too large") << ""
                                        << "1"
                                        << "1e39" << 6 << atDiscount << false << false
                                        << u"“折扣”超出范围，绝对值不能超过 3.402823E+38。"_s;
    QTest::newRow("cpu +1 overflows") << "1=2147483647,3=-10"
                                      << "1"
                                      << "10" << 6 << atPrice(1) << true << true
                                      << u"“CPU”的价格超出了可以计算的范围。"_s;
}

void TestSheetCore::failures()
{
    QFETCH(QString, prices);
    QFETCH(QString, quantity);
    QFETCH(QString, discount);
    QFETCH(int, number);
    QFETCH(CalculationInput, input);
    QFETCH(bool, totalWritten);
    QFETCH(bool, classWritten);
    QFETCH(QString, detail);
    CalculationValues stored;
    const CalculationOutcome out = Calculate(sheetOf(prices, quantity, discount), stored);
    QVERIFY(out.failure.has_value());
    QCOMPARE(out.failure->number(), number);
    QCOMPARE(out.failedInput, input);
    QCOMPARE(out.failure->detail(), detail);
    QCOMPARE(out.total.has_value(), totalWritten);
    QCOMPARE(out.classAdvice.has_value(), classWritten);
    QVERIFY(!out.balanceAdvice.has_value());
    if (totalWritten && quantity == "0")
        QCOMPARE(*out.total, QStringLiteral("0"));
}

void TestSheetCore::storedValues()
{
    CalculationValues stored;
    Calculate(sheetOf("1=100,26=7", "3", "9.9"), stored);
    QCOMPARE(stored.Quantity, 3);
    QCOMPARE(stored.RowPrices[0], 100);
    QCOMPARE(stored.RowPrices[25], 7);
    QCOMPARE(stored.RowPrices[5], 0);
    QCOMPARE(stored.Discount, 9.9f);
    QCOMPARE(stored.TotalPrice, 318); // 107 * 3 * 0.98999996 = 317.79
    // A failure at the discount leaves the values of the earlier steps in place.
    Calculate(sheetOf("1=5", "2", "x"), stored);
    QCOMPARE(stored.Quantity, 2);
    QCOMPARE(stored.RowPrices[0], 5);
    QCOMPARE(stored.RowPrices[25], 0);
    QCOMPARE(stored.TotalPrice, 318);
}

// Every field comes back exactly, empty ones, line breaks and backslashes among them.
void TestSheetCore::recordRoundTrip()
{
    ConfigurationSheet sheet;
    sheet.model(1) = u"英特尔 酷睿 i5\\n"_s;
    sheet.model(7) = u"a model without a price"_s;
    sheet.price(1) = u"1000"_s;
    sheet.price(2) = u" "_s;
    sheet.price(26) = u"12\r\n3"_s;
    sheet.quantity = u"2"_s;
    sheet.discount = u"8.5"_s;
    sheet.total = u"￥"_s;
    sheet.classAdvice = QString();
    sheet.balanceAdvice = QString(u'\0') + u"=x"_s;
    const QByteArray bytes = SheetRecord::encode(sheet);
    const std::optional<ConfigurationSheet> back = SheetRecord::decode(bytes);
    QVERIFY(back);
    QVERIFY(*back == sheet);
    QCOMPARE(SheetRecord::encode(*back), bytes);
    QVERIFY(SheetRecord::decode(SheetRecord::encode(ConfigurationSheet())) == ConfigurationSheet());
}

void TestSheetCore::recordRefusesWhatIsNotOne_data()
{
    QTest::addColumn<QByteArray>("bytes");
    ConfigurationSheet sheet;
    sheet.price(1) = u"1000"_s;
    const QByteArray good = SheetRecord::encode(sheet);
    QVERIFY(SheetRecord::decode(good));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << good.chopped(5);
    QTest::newRow("without its last line") << good.chopped(4);
    QTest::newRow("another format") << QByteArray("[Message to Display]\r\nCPU0=x\r\n");
    QTest::newRow("a text export") << QByteArray("\xa3\xc3\xa3\xd0\xa3\xd5          \xa3\xa4"
                                                 "1000\r\n");
    QTest::newRow("a field missing") << QByteArray(good).replace("price1=1000\n", "");
    QTest::newRow("a field twice") << QByteArray(good).replace("price1=1000\n", "price1=1000\nprice1=1000\n");
    QTest::newRow("an unknown field") << QByteArray(good).replace("price1=", "prize1=");
    QTest::newRow("fields swapped") << QByteArray(good).replace("model1=\nprice1=1000\n", "price1=1000\nmodel1=\n");
    QTest::newRow("CR LF lines") << QByteArray(good).replace("\n", "\r\n");
    QTest::newRow("not UTF-8") << QByteArray(good).replace("price1=1000", "price1=\xff\xfe");
    QTest::newRow("a bad escape") << QByteArray(good).replace("price1=1000", "price1=10\\q");
    QTest::newRow("a field too long") << QByteArray(good).replace("price1=1000", "price1=" + QByteArray(40000, '9'));
    QTest::newRow("a newer format") << QByteArray(good).replace("sheet 1", "sheet 2");
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) & 0xFF));
    QTest::newRow("binary") << binary;
}

// Anything but a whole record of ours is refused, whatever it holds.
void TestSheetCore::recordRefusesWhatIsNotOne()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!SheetRecord::decode(bytes));
}

QTEST_GUILESS_MAIN(TestSheetCore)
#include "tst_sheet_core.moc"
