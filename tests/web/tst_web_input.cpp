// The web window's rules for typed addresses and suggested file names, without a browser.
#include "web/WebInput.h"

#include <QTest>

class TestWebInput : public QObject
{
    Q_OBJECT
private slots:
    void addressToOpen_data();
    void addressToOpen();
    void plainFileName_data();
    void plainFileName();
    void plainFileNameIsAlwaysPlain_data();
    void plainFileNameIsAlwaysPlain();
    void pageFileName_data();
    void pageFileName();
};

void TestWebInput::addressToOpen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened"); // empty: nothing is opened

    QTest::newRow("empty") << "" << "about:blank";
    QTest::newRow("one blank") << " " << "about:blank";
    QTest::newRow("host only") << "www.zol.com.cn" << "http://www.zol.com.cn";
    QTest::newRow("host, port and path") << "127.0.0.1:18431/a" << "http://127.0.0.1:18431/a";
    QTest::newRow("http") << "http://www.it168.com/" << "http://www.it168.com/";
    QTest::newRow("https, upper-case scheme") << "HTTPS://Example.com/x?y=1" << "https://example.com/x?y=1";
    QTest::newRow("blanks around") << "  http://x.com  " << "http://x.com";
    QTest::newRow("file url") << "file:///tmp/a.html" << "file:///tmp/a.html";
    QTest::newRow("file path") << "/tmp/a.html" << "file:///tmp/a.html";
    QTest::newRow("about:blank") << "about:blank" << "about:blank";
    QTest::newRow("ABOUT:blank") << "ABOUT:blank" << "about:blank";
    QTest::newRow("no address") << "foo bar" << "";
    QTest::newRow("no host") << "http://" << "";
    QTest::newRow("chrome gpucrash") << "chrome://gpucrash" << "";
    QTest::newRow("chrome browser crash") << "chrome://inducebrowsercrashforrealz" << "";
    QTest::newRow("chrome upper case") << "CHROME://gpucrash" << "";
    QTest::newRow("about:version") << "about:version" << "";
    QTest::newRow("about:gpu") << "about:gpu" << "";
    QTest::newRow("view-source") << "view-source:http://x.com/" << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << "";
    QTest::newRow("data") << "data:text/html,<b>hi</b>" << "";
    QTest::newRow("ftp") << "ftp://x.com/" << "";
    QTest::newRow("mailto") << "mailto:a@b.com" << "";
    QTest::newRow("devtools") << "devtools://devtools/bundled/inspector.html" << "";
    QTest::newRow("qrc") << "qrc:/x" << "";
    QTest::newRow("blob") << "blob:http://x.com/1" << "";
}

void TestWebInput::addressToOpen()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    const std::optional<QUrl> url = WebInput::addressToOpen(typed);
    if (opened.isEmpty()) {
        QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
    } else {
        QVERIFY(url);
        QCOMPARE(url->toString(), opened);
    }
}

void TestWebInput::plainFileName_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("plain");

    QTest::newRow("plain") << "prices.csv" << "prices.csv";
    QTest::newRow("chinese") << "电脑配置单 2024.txt" << "电脑配置单 2024.txt";
    QTest::newRow("parent then dot file") << "../.bash_aliases" << "bash_aliases";
    QTest::newRow("two parents") << "../../.bashrc" << "bashrc";
    QTest::newRow("absolute") << "/etc/cron.d/job" << "job";
    QTest::newRow("backslashes") << "..\\..\\windows\\evil.bat" << "evil.bat";
    QTest::newRow("mixed separators") << "a\\b/c.txt" << "c.txt";
    QTest::newRow("trailing slash") << "folder/" << "folder";
    QTest::newRow("only dots") << ".." << "下载文件";
    QTest::newRow("dots and slashes") << "../../.." << "下载文件";
    QTest::newRow("empty") << "" << "下载文件";
    QTest::newRow("blanks") << "   " << "下载文件";
    QTest::newRow("leading and trailing dots and blanks") << " . a.txt . " << "a.txt";
    QTest::newRow("trailing dots") << "report..." << "report";
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01\x7f.txt") << "abc.txt";
    QTest::newRow("NUL") << QString::fromUtf16(u"a\0b.txt", 7) << "ab.txt";
    QTest::newRow("C1 control") << QStringLiteral("a\u0085b.txt") << "ab.txt";
    QTest::newRow("right-to-left override") << QStringLiteral("photo\u202Egpj.exe") << "photogpj.exe";
    QTest::newRow("leading colon, read by Qt as a resource") << ":x.txt" << "_x.txt";
    QTest::newRow("colon inside") << "a:b.txt" << "a:b.txt";
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x.txt" << "x.txt";
    QTest::newRow("emoji kept") << QStringLiteral("\U0001F600.png") << QStringLiteral("\U0001F600.png");
    QTest::newRow("long name keeps its extension") << QString(300, u'a') + ".csv" << QString(196, u'a') + ".csv";
    QTest::newRow("long chinese name") << QString(100, u'价') << QString(66, u'价');
}

void TestWebInput::plainFileName()
{
    QFETCH(QString, suggested);
    QFETCH(QString, plain);
    QCOMPARE(WebInput::plainFileName(suggested), plain);
}

void TestWebInput::plainFileNameIsAlwaysPlain_data()
{
    QTest::addColumn<QString>("suggested");
    // Every character that could matter, at every place, and pieces of folder parts in between.
    const QString pieces[] = {"..", ".", "/", "\\", " ", "\n", "\u202E", "a", "价", "\u0000", "\t"};
    for (const QString &a : pieces)
        for (const QString &b : pieces)
            for (const QString &c : pieces)
                QTest::addRow("%s|%s|%s", qPrintable(a.toUtf8().toHex()), qPrintable(b.toUtf8().toHex()),
                              qPrintable(c.toUtf8().toHex()))
                    << a + b + c;
}

void TestWebInput::plainFileNameIsAlwaysPlain()
{
    QFETCH(QString, suggested);
    const QString name = WebInput::plainFileName(suggested);
    QVERIFY(!name.isEmpty());
    QVERIFY(!name.contains(u'/') && !name.contains(u'\\'));
    QVERIFY(name != QLatin1String("..") && name != QLatin1String("."));
    QVERIFY(!name.startsWith(u'.') && !name.endsWith(u'.'));
    QVERIFY(!name.front().isSpace() && !name.back().isSpace());
    for (const QChar c : name)
        QVERIFY(c.category() != QChar::Other_Control);
    // Already plain: once more changes nothing.
    QCOMPARE(WebInput::plainFileName(name), name);
}

void TestWebInput::pageFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    QTest::newRow("chinese title") << "首页 index" << "首页 index.mhtml";
    QTest::newRow("slash in title") << "价格/报价" << "价格_报价.mhtml";
    QTest::newRow("backslash in title") << "a\\b" << "a_b.mhtml";
    QTest::newRow("parent in title") << "../x" << "_x.mhtml";
    QTest::newRow("newline in title") << "a\nb" << "ab.mhtml";
    QTest::newRow("empty title") << "" << "下载文件.mhtml";
    QTest::newRow("dots only") << "..." << "下载文件.mhtml";
    QTest::newRow("long title keeps the extension") << QString(300, u'x') << QString(194, u'x') + ".mhtml";
}

void TestWebInput::pageFileName()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(WebInput::pageFileName(title, QStringLiteral(".mhtml")), name);
}

QTEST_APPLESS_MAIN(TestWebInput)
#include "tst_web_input.moc"
