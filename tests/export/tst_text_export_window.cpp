// The text export from the main window: its button writes what the sheet shows,
// and a failure is reported by the window instead of the confirmation.

#include "common/Ui.h"
#include "sheet/Form1.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestFolder.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TextExportWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void failureIsReportedThenNextExportWorks();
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
    const QString path = folder.filePath(u"电脑配置单.txt"_s);
    QVERIFY(QDir().mkdir(path)); // a folder of that name is in the way

    auto *button = window.findChild<QPushButton *>(u"Command8"_s);
    QVERIFY(button);
    MessageBoxAnswerer answerer;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, Ui::kProgramTitle);
    QVERIFY2(answerer.last().text.contains(u"无法写入文件："_s + path), qPrintable(answerer.last().text));
    QVERIFY(!answerer.last().text.contains(u"文档已建立"_s));

    QVERIFY(QDir().rmdir(path));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(answerer.count(), 2);
    QCOMPARE(answerer.last().title, u"Export"_s);
    QCOMPARE(answerer.last().text, u"文档已建立："_s + path);
    QCOMPARE(folder.readBytes(u"电脑配置单.txt"_s), QByteArray("\xA3\xC3\xA3\xD0\xA3\xD5          \xA3\xA4"
                                                                "850      AMD \xCB\xD9\xC1\xFA\r\n"
                                                                "\xCA\xFD\xC1\xBF: 1\xCC\xD7\r\n"
                                                                "\xD5\xDB\xBF\xDB: 10\xD5\xDB\r\n"
                                                                "\xD7\xDC\xBC\xDB: \xA3\xA4"
                                                                "850\r\n"));
}

QTEST_MAIN(TextExportWindowTest)
#include "tst_text_export_window.moc"
