// The web window's rules for typed addresses and suggested file names, and the lines its process
// reads from the main window, without a browser.
#include "web/WebInput.h"
#include "web/WebMessage.h"

#include <QTest>

// Data-driven test of the web window's input rules. Each slot with a _data partner runs once per
// row of the table that partner fills, and it reads that row's columns with QFETCH.
// linesCutAnywhere has no table and runs once.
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
    void messageLines_data();
    void messageLines();
    void messageWrittenReadsBack_data();
    void messageWrittenReadsBack();
    void replyLines_data();
    void replyLines();
    void linesCutAnywhere();
};

void TestWebInput::addressToOpen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened"); // empty: nothing is opened

    QTest::newRow("empty") << ""
                           << "about:blank";
    QTest::newRow("one blank") << " "
                               << "about:blank";
    QTest::newRow("host only") << "www.zol.com.cn"
                               << "http://www.zol.com.cn";
    QTest::newRow("host, port and path") << "127.0.0.1:18431/a"
                                         << "http://127.0.0.1:18431/a";
    QTest::newRow("http") << "http://www.it168.com/"
                          << "http://www.it168.com/";
    QTest::newRow("https, upper-case scheme") << "HTTPS://Example.com/x?y=1"
                                              << "https://example.com/x?y=1";
    QTest::newRow("blanks around") << "  http://x.com  "
                                   << "http://x.com";
    QTest::newRow("file url") << "file:///tmp/a.html"
                              << "file:///tmp/a.html";
    QTest::newRow("file path") << "/tmp/a.html"
                               << "file:///tmp/a.html";
    QTest::newRow("about:blank") << "about:blank"
                                 << "about:blank";
    QTest::newRow("ABOUT:blank") << "ABOUT:blank"
                                 << "about:blank";
    // Text with a blank inside is refused rather than turned into a search.
    QTest::newRow("no address") << "foo bar"
                                << "";
    // A scheme with no host after it is refused.
    QTest::newRow("no host") << "http://"
                             << "";
    QTest::newRow("chrome gpucrash") << "chrome://gpucrash"
                                     << "";
    QTest::newRow("chrome browser crash") << "chrome://inducebrowsercrashforrealz"
                                          << "";
    QTest::newRow("chrome upper case") << "CHROME://gpucrash"
                                       << "";
    QTest::newRow("about:version") << "about:version"
                                   << "";
    QTest::newRow("about:gpu") << "about:gpu"
                               << "";
    QTest::newRow("view-source") << "view-source:http://x.com/"
                                 << "";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("data") << "data:text/html,<b>hi</b>"
                          << "";
    QTest::newRow("ftp") << "ftp://x.com/"
                         << "";
    QTest::newRow("mailto") << "mailto:a@b.com"
                            << "";
    QTest::newRow("devtools") << "devtools://devtools/bundled/inspector.html"
                              << "";
    QTest::newRow("qrc") << "qrc:/x"
                         << "";
    QTest::newRow("blob") << "blob:http://x.com/1"
                          << "";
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

// A suggested download name keeps only its part after the last separator. It loses ends made of
// blanks or dots, and control and format characters. When nothing is left it becomes the fixed
// fallback name "下载文件".
void TestWebInput::plainFileName_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("plain");

    QTest::newRow("plain") << "prices.csv"
                           << "prices.csv";
    QTest::newRow("chinese") << "电脑配置单 2024.txt"
                             << "电脑配置单 2024.txt";
    // The leading dot goes as well, so "../.bash_aliases" gives "bash_aliases" and not a hidden
    // file.
    QTest::newRow("parent then dot file") << "../.bash_aliases"
                                          << "bash_aliases";
    QTest::newRow("two parents") << "../../.bashrc"
                                 << "bashrc";
    QTest::newRow("absolute") << "/etc/cron.d/job"
                              << "job";
    // Backslashes count as separators as well as slashes, on any platform.
    QTest::newRow("backslashes") << "..\\..\\windows\\evil.bat"
                                 << "evil.bat";
    QTest::newRow("mixed separators") << "a\\b/c.txt"
                                      << "c.txt";
    QTest::newRow("trailing slash") << "folder/"
                                    << "folder";
    QTest::newRow("only dots") << ".."
                               << "下载文件";
    QTest::newRow("dots and slashes") << "../../.."
                                      << "下载文件";
    QTest::newRow("empty") << ""
                           << "下载文件";
    QTest::newRow("blanks") << "   "
                            << "下载文件";
    // Dots and blanks are stripped from both ends together: " . a.txt . " gives "a.txt".
    QTest::newRow("leading and trailing dots and blanks") << " . a.txt . "
                                                          << "a.txt";
    QTest::newRow("trailing dots") << "report..."
                                   << "report";
    // Control characters are dropped, not replaced, so "a\nb\tc" gives "abc".
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01\x7f.txt") << "abc.txt";
    // The length 7 keeps the NUL inside the string: a, NUL, b, '.', t, x, t.
    QTest::newRow("NUL") << QString::fromUtf16(u"a\0b.txt", 7) << "ab.txt";
    QTest::newRow("C1 control") << QStringLiteral("a\u0085b.txt") << "ab.txt";
    // U+202E is a format character, not a control one, and is dropped as well.
    QTest::newRow("right-to-left override") << QStringLiteral("photo\u202Egpj.exe") << "photogpj.exe";
    // Only a leading colon or tilde becomes '_'. The same characters inside a name are kept.
    QTest::newRow("leading colon, read by Qt as a resource") << ":x.txt"
                                                             << "_x.txt";
    QTest::newRow("colon inside") << "a:b.txt"
                                  << "a:b.txt";
    QTest::newRow("home folder") << "~"
                                 << "_";
    QTest::newRow("a user's home folder") << "~root"
                                          << "_root";
    QTest::newRow("tilde inside") << "a~b.txt"
                                  << "a~b.txt";
    // A lone high surrogate is dropped, while the emoji in the next row, a whole surrogate pair,
    // is kept.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x.txt"
                                    << "x.txt";
    QTest::newRow("emoji kept") << QStringLiteral("\U0001F600.png") << QStringLiteral("\U0001F600.png");
    // Both long rows fit a 200-byte UTF-8 limit. 196 'a' plus ".csv" is 200 bytes. 66 '价' is 198
    // bytes, since each takes 3, and 67 would be 201. The extension is kept and the stem is cut.
    QTest::newRow("long name keeps its extension") << QString(300, u'a') + ".csv" << QString(196, u'a') + ".csv";
    QTest::newRow("long chinese name") << QString(100, u'价') << QString(66, u'价');
}

void TestWebInput::plainFileName()
{
    QFETCH(QString, suggested);
    QFETCH(QString, plain);
    QCOMPARE(WebInput::plainFileName(suggested), plain);
}

// 11 pieces in three nested places give 11 × 11 × 11 = 1331 rows. Row names are the pieces' UTF-8
// in hex, because several pieces are control characters.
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

// Checks the properties every result must keep, whatever the input.
void TestWebInput::plainFileNameIsAlwaysPlain()
{
    QFETCH(QString, suggested);
    const QString name = WebInput::plainFileName(suggested);
    // This must stay first: QVERIFY returns on failure, which keeps front() and back() below from
    // being called on an empty string.
    QVERIFY(!name.isEmpty());
    QVERIFY(!name.contains(u'/') && !name.contains(u'\\'));
    QVERIFY(name != QLatin1String("..") && name != QLatin1String("."));
    // A leading dot would make a hidden file, and a trailing dot is dropped on some file systems.
    QVERIFY(!name.startsWith(u'.') && !name.endsWith(u'.'));
    QVERIFY(!name.front().isSpace() && !name.back().isSpace());
    // Other_Control covers the C0 range, DEL and the C1 range alike.
    for (const QChar c : name)
        QVERIFY(c.category() != QChar::Other_Control);
    // Already plain: once more changes nothing.
    QCOMPARE(WebInput::plainFileName(name), name);
}

// A page title becomes a file name with the given extension. Separators in a title become '_'
// instead of cutting the title down to its last part.
void TestWebInput::pageFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    QTest::newRow("chinese title") << "首页 index"
                                   << "首页 index.mhtml";
    QTest::newRow("slash in title") << "价格/报价"
                                    << "价格_报价.mhtml";
    QTest::newRow("backslash in title") << "a\\b"
                                        << "a_b.mhtml";
    // "../x" gives "_x": the slash turns into '_', and the leading dots are then stripped.
    QTest::newRow("parent in title") << "../x"
                                     << "_x.mhtml";
    QTest::newRow("newline in title") << "a\nb"
                                      << "ab.mhtml";
    // An empty or dots-only title gets the fallback name with the extension added.
    QTest::newRow("empty title") << ""
                                 << "下载文件.mhtml";
    QTest::newRow("dots only") << "..."
                               << "下载文件.mhtml";
    // 194 'x' plus ".mhtml" is 200 bytes, the same limit as for plain names.
    QTest::newRow("long title keeps the extension") << QString(300, u'x') << QString(194, u'x') + ".mhtml";
}

void TestWebInput::pageFileName()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(WebInput::pageFileName(title, QStringLiteral(".mhtml")), name);
}

// Registers Message as a metatype so it can be a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(WebMessage::Message)

void TestWebInput::messageLines_data()
{
    using WebMessage::Kind;
    using WebMessage::Message;
    // Accepted lines are exactly "raise", "quit" or "look <hue> <path>". The hue is 0 to 360 in at
    // most three digits with no sign. The path is percent-encoded UTF-8 with no raw blank or raw
    // non-ASCII byte. Matching is case-sensitive, and nothing may trail the line.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("read");
    QTest::addColumn<WebMessage::Message>("message");

    QTest::newRow("raise") << QByteArray("raise") << true << Message{Kind::Raise, 0, {}};
    QTest::newRow("quit") << QByteArray("quit") << true << Message{Kind::Quit, 0, {}};
    QTest::newRow("look") << QByteArray("look 180 %2Fa%20b%2FSkins%2Fgreen.skn") << true
                          << Message{Kind::Look, 180, QStringLiteral("/a b/Skins/green.skn")};
    QTest::newRow("look, Chinese path") << QByteArray("look 0 %2F%E7%9A%AE%E8%82%A4.skn") << true
                                        << Message{Kind::Look, 0, QStringLiteral("/皮肤.skn")};
    // The blank after the hue is required even when the path is empty, and an empty path reads as
    // an empty skinPath.
    QTest::newRow("look, no skin") << QByteArray("look 360 ") << true << Message{Kind::Look, 360, {}};
    QTest::newRow("hue over 360") << QByteArray("look 361 x") << false << Message{};
    QTest::newRow("negative hue") << QByteArray("look -1 x") << false << Message{};
    QTest::newRow("hue with a sign") << QByteArray("look +5 x") << false << Message{};
    // Four digits are refused even though the value, 10, is in range.
    QTest::newRow("hue too long") << QByteArray("look 0010 x") << false << Message{};
    QTest::newRow("no hue") << QByteArray("look  x") << false << Message{};
    QTest::newRow("no path part") << QByteArray("look 5") << false << Message{};
    QTest::newRow("blank in path") << QByteArray("look 5 a b") << false << Message{};
    QTest::newRow("raw byte in path") << QByteArray("look 5 \xe7\x9a\xae") << false << Message{};
    // Decoded bytes are checked too: a NUL or invalid UTF-8 after percent-decoding refuses the
    // whole line.
    QTest::newRow("NUL in path") << QByteArray("look 5 a%00b") << false << Message{};
    QTest::newRow("not UTF-8") << QByteArray("look 5 %FF%FE") << false << Message{};
    QTest::newRow("upper case") << QByteArray("RAISE") << false << Message{};
    QTest::newRow("trailing blank") << QByteArray("quit ") << false << Message{};
    // A carriage return is refused, so lines must end in a bare newline.
    QTest::newRow("carriage return") << QByteArray("raise\r") << false << Message{};
    QTest::newRow("empty") << QByteArray() << false << Message{};
    QTest::newRow("unknown") << QByteArray("navigate http://x") << false << Message{};
}

// The rows that must fail carry an empty Message, which is never compared.
void TestWebInput::messageLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, read);
    QFETCH(WebMessage::Message, message);
    const std::optional<WebMessage::Message> got = WebMessage::parse(line);
    QCOMPARE(got.has_value(), read);
    if (read)
        QCOMPARE(*got, message);
}

// A reply must match "raised" or "closed" exactly. A different line that merely ends with
// "closed", as in the engine row, is no reply.
void TestWebInput::replyLines_data()
{
    // What the web window's process says back: each reply is written as a line that reads back as it,
    // and nothing else is read as one (a line the engine prints is no reply).
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("reply"); // -1: none
    QTest::newRow("raised") << QByteArray("raised") << int(WebMessage::Reply::Raised);
    QTest::newRow("closed") << QByteArray("closed") << int(WebMessage::Reply::Closed);
    QTest::newRow("a message, not a reply") << QByteArray("raise") << -1;
    QTest::newRow("trailing blank") << QByteArray("closed ") << -1;
    QTest::newRow("carriage return") << QByteArray("raised\r") << -1;
    QTest::newRow("upper case") << QByteArray("CLOSED") << -1;
    QTest::newRow("engine output") << QByteArray("[1213/135820.281624:ERROR:gpu] closed") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

// A reply is compared as an int so that -1 can mean none. Each reply read must also encode back to
// its own line plus '\n'.
void TestWebInput::replyLines()
{
    QFETCH(QByteArray, line);
    QFETCH(int, reply);
    const std::optional<WebMessage::Reply> got = WebMessage::parseReply(line);
    QCOMPARE(got ? int(*got) : -1, reply);
    if (got)
        QCOMPARE(WebMessage::encode(*got), line + '\n');
}

// Encoding then parsing a Look message must give back the same path. The hue is clamped into
// 0..360 when written: 720 reads back as 360 and -30 as 0.
void TestWebInput::messageWrittenReadsBack_data()
{
    QTest::addColumn<int>("hue");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("hueRead");
    QTest::newRow("plain") << 90 << QStringLiteral("/usr/lib/tarnivo/Skins/metallic.skn") << 90;
    // The encoder must escape '%' itself, or "%41" would read back as "A". It must also escape the
    // newline, or the message would split into two lines.
    QTest::newRow("blanks, percent and newline") << 1 << QStringLiteral("/tmp/a %41\nb.skn") << 1;
    QTest::newRow("backslashes and Chinese") << 200 << QStringLiteral("Skins\\绿色.skn") << 200;
    QTest::newRow("hue clamped high") << 720 << QStringLiteral("x") << 360;
    QTest::newRow("hue clamped low") << -30 << QStringLiteral("x") << 0;
}

void TestWebInput::messageWrittenReadsBack()
{
    QFETCH(int, hue);
    QFETCH(QString, path);
    QFETCH(int, hueRead);
    const QByteArray line = WebMessage::encode({WebMessage::Kind::Look, hue, path});
    QVERIFY(line.endsWith('\n'));
    // Exactly one newline, the terminator, proves the newline inside a path was escaped.
    QCOMPARE(line.count('\n'), 1);
    // chopped(1) strips the terminator, since parse refuses a line that still carries one.
    const std::optional<WebMessage::Message> back = WebMessage::parse(line.chopped(1));
    QVERIFY(back);
    QCOMPARE(back->kind, WebMessage::Kind::Look);
    QCOMPARE(back->hue, hueRead);
    QCOMPARE(back->skinPath, path);
}

// LineReader keeps bytes across feed calls and returns only the lines completed so far, without
// their '\n'.
void TestWebInput::linesCutAnywhere()
{
    // The same stream, fed whole and a byte at a time, gives the same lines; an overlong line is
    // dropped up to its newline and the next is read.
    const QByteArray overlong(WebMessage::kMaxLineBytes + 1, 'x');
    // "part" has no newline, so it stays in the reader's buffer and is not yet returned.
    const QByteArray stream = "raise\nlook 3 a\n" + overlong + "\nquit\npart";
    const QList<QByteArray> expected{"raise", "look 3 a", "quit"};
    WebMessage::LineReader whole;
    QCOMPARE(whole.feed(stream), expected);
    WebMessage::LineReader bytewise;
    QList<QByteArray> lines;
    // Fed one byte at a time, the reader sees the overlong line pass the limit before its newline
    // arrives. It must still discard up to that newline and read "quit" after it.
    for (const char c : stream)
        lines += bytewise.feed(QByteArrayView(&c, 1));
    QCOMPARE(lines, expected);
    // The part after the last newline is a line once its newline comes.
    QCOMPARE(bytewise.feed("\n"), QList<QByteArray>{"part"});
    // A line of exactly the limit is still read.
    WebMessage::LineReader limit;
    // A line of exactly kMaxLineBytes, not counting the newline, is accepted, so the limit is
    // inclusive.
    const QByteArray longest(WebMessage::kMaxLineBytes, 'y');
    QCOMPARE(limit.feed(longest + '\n'), QList<QByteArray>{longest});
}

// No QApplication is created, so everything tested here must work without one.
QTEST_APPLESS_MAIN(TestWebInput)
#include "tst_web_input.moc"
