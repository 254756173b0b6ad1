// The text export from the main window: its button writes what the sheet shows,
// and a failure is reported by the window instead of the confirmation.

#include "export/TextExport.h"
#include "gui/Ui.h"
#include "sheet/Form1.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestFolder.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Collects Combo2's item texts in list order. The lookup is dereferenced unchecked, so the window
// must have a Combo2.
QStringList entries(Form1 &window)
{
    auto *list = window.findChild<QComboBox *>(u"Combo2"_s);
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}
} // namespace

class TextExportWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void failureIsReportedThenNextExportWorks();
    void reopenByPathAndByDrop_data();
    void reopenByPathAndByDrop();
    void reopenRefusesAndKeepsTheSheet();
};

void TextExportWindowTest::failureIsReportedThenNextExportWorks()
{
    TestFolder folder;
    folder.copyShippedIni();
    Form1 window(folder.path());
    QCOMPARE(window.Load(), Form1::StartState::Normal);
    window.show();

    window.findChild<QLineEdit *>(u"Text2"_s)->setText(u"850"_s);
    window.findChild<QComboBox *>(u"Combo2"_s)->setEditText(u"AMD 速龙"_s);
    window.findChild<QLineEdit *>(u"Text28"_s)->setText(u"850"_s);
    // The export writes into the program folder under this fixed name. A directory at that path
    // makes the write fail without changing any permission.
    const QString path = folder.filePath(u"电脑配置单.txt"_s);
    QVERIFY(QDir().mkdir(path)); // a folder of that name is in the way

    auto *button = window.findChild<QPushButton *>(u"Command8"_s);
    QVERIFY(button);
    // Two OK answers are queued: one for the failure report and one for the confirmation after the
    // retry. count() says how many boxes have been answered so far.
    MessageBoxAnswerer answerer({QMessageBox::Ok, QMessageBox::Ok});
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, Ui::kProgramTitle);
    QVERIFY2(answerer.last().text.contains(u"无法写入文件："_s + path), qPrintable(answerer.last().text));
    QVERIFY(!answerer.last().text.contains(u"文档已建立"_s));

    // Once the directory is gone, the same button on the same window must succeed. This shows the
    // failed click left nothing behind that blocks the next export.
    QVERIFY(QDir().rmdir(path));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(answerer.count(), 2);
    // The confirmation has its own "Export" title, unlike the failure report under the program
    // title, and names the full path.
    QCOMPARE(answerer.last().title, u"Export"_s);
    QCOMPARE(answerer.last().text, u"文档已建立："_s + path);
    // The file is compared byte for byte, so this fixes its encoding, its padding and its CR LF
    // line ends.
    QCOMPARE(folder.readBytes(u"电脑配置单.txt"_s), QByteArray("\xA3\xC3\xA3\xD0\xA3\xD5          \xA3\xA4"
                                                               "850      AMD \xCB\xD9\xC1\xFA\r\n"
                                                               "\xCA\xFD\xC1\xBF: 1\xCC\xD7\r\n"
                                                               "\xD5\xDB\xBF\xDB: 10\xD5\xDB\r\n"
                                                               "\xD7\xDC\xBC\xDB: \xA3\xA4"
                                                               "850\r\n"));
}

namespace {

// A 14-digit price, a model with spaces, a price of one space and a price of "0". A round trip
// must keep each text exactly, and the snapshot comparison checks them all.
ConfigurationSheet wrappedSheet()
{
    ConfigurationSheet sheet;
    sheet.price(1) = u"12345678901234"_s;
    sheet.model(1) = u"英特尔 酷睿Ultra 9 285K"_s;
    sheet.price(6) = u" "_s;
    sheet.price(26) = u"0"_s;
    sheet.quantity = u"2"_s;
    sheet.discount = u"9"_s;
    sheet.total = u"123"_s;
    return sheet;
}

} // namespace

void TextExportWindowTest::reopenByPathAndByDrop_data()
{
    // "how" is either "path", for a direct reopen call, or the object name of the widget the file
    // is dropped on; "client" is found with findChild like the others.
    QTest::addColumn<QString>("how");
    QTest::newRow("by path") << u"path"_s;
    QTest::newRow("dropped on a price box") << u"Text5"_s;
    QTest::newRow("dropped on a model list") << u"Combo3"_s;
    QTest::newRow("dropped on the window") << u"client"_s;
}

// A build kept as its export (renamed and moved) comes back into the sheet, over what it held,
// and exporting it again writes the same bytes.
void TextExportWindowTest::reopenByPathAndByDrop()
{
    QFETCH(QString, how);
    TestFolder folder;
    folder.copyShippedIni();
    TestFolder elsewhere;
    // The export itself makes the file, which is then stored in a second folder under another
    // name. A reopen cannot lean on the export's usual name or place.
    const QByteArray kept = TextExport::ExportPuzzleBytes(wrappedSheet());
    elsewhere.writeBytes(u"我的配置 (旧).txt"_s, kept);
    const QString path = elsewhere.filePath(u"我的配置 (旧).txt"_s);
    Form1 window(folder.path());
    QCOMPARE(window.Load(), Form1::StartState::Normal);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Text3 gets 99 first, so the sheet differs from the file and the later snapshot check shows
    // the reopen replaced it.
    window.findChild<QLineEdit *>(u"Text3"_s)->setText(u"99"_s);

    MessageBoxAnswerer answerer;
    if (how == u"path") {
        window.reopen(path);
    } else {
        auto *target = window.findChild<QWidget *>(how);
        QVERIFY(target);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        data.setText(path); // as file managers also offer it: a box must not take it as text
        const QPoint at = target->rect().center();
        // The target itself must accept both the drag enter and the drop, since a real drag only
        // delivers the drop after an accepted enter.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
    }
    // QTRY_COMPARE keeps processing events until Text2 shows price(1) of the reopened sheet, so a
    // reopen finished later in the event loop still passes.
    QTRY_COMPARE(window.findChild<QLineEdit *>(u"Text2"_s)->text(), u"12345678901234"_s);
    QCOMPARE(answerer.count(), 0);
    QVERIFY(window.snapshot() == wrappedSheet());
    answerer.expect(QMessageBox::Ok); // the export says it made the document
    window.ExportPuzzle();
    QCOMPARE(folder.readBytes(u"电脑配置单.txt"_s), kept);
}

// A file that is no export is refused with a message that names it; the sheet stays as it was.
void TextExportWindowTest::reopenRefusesAndKeepsTheSheet()
{
    TestFolder folder;
    folder.copyShippedIni();
    Form1 window(folder.path());
    window.Load();
    window.findChild<QLineEdit *>(u"Text3"_s)->setText(u"99"_s);
    // The snapshot is taken after the edit, so the check below shows the refused file left
    // everything unchanged, including the 99 in Text3.
    const ConfigurationSheet before = window.snapshot();
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    window.reopen(folder.filePath(u"sys.ini"_s));
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, Ui::kProgramTitle);
    QCOMPARE(answerer.last().text,
             u"无法打开“"_s + folder.filePath(u"sys.ini"_s) + u"”：\n它不是本程序“生成TXT文档”导出的配置单文本。"_s);
    QVERIFY(window.snapshot() == before);
    // Combo2 still holds 20 entries, so a refusal does not clear or refill that list either.
    QCOMPARE(entries(window).size(), 20);
}

QTEST_MAIN(TextExportWindowTest)
#include "tst_text_export_window.moc"
