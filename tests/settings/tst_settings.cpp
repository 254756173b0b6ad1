#include "common/GbkText.h"
#include "settings/ModIni.h"
#include "settings/PrivateProfile.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSize>
#include <QtTest>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
const QString kSection = ModIni::kSection;
const QString GET = QStringLiteral("GET");

// A folder made read-only (mode 0555) for as long as this lives. Root passes
// over folder permissions by its capability CAP_DAC_OVERRIDE, so for root that
// capability is also taken out of this thread's effective set meanwhile: the
// kernel then holds root to the folder's mode as it holds anyone.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path) : m_path(QFile::encodeName(path))
    {
        ::chmod(m_path.constData(), 0555);
        if (::geteuid() == 0 && capabilities(false, m_saved)) {
            __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
            reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            m_dropped = capabilities(true, reduced);
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_dropped)
            capabilities(true, m_saved);
        ::chmod(m_path.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // True when no new file can be made in the folder: what the tests rely on.
    bool holds() const
    {
        QFile probe(QFile::decodeName(m_path) + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    static bool capabilities(bool set, __user_cap_data_struct *data)
    {
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
    }

    QByteArray m_path;
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};

struct FileIdentity
{
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

FileIdentity identity(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, mode_t(st.st_mode & 07777), st.st_uid, st.st_gid};
}

// text in the encoding a mark names, mark included: "" (code page 936), "utf-8", "utf-16le", "utf-16be".
QByteArray encoded(const QString &text, const QByteArray &encoding)
{
    if (encoding.isEmpty())
        return GbkText::encode(text);
    if (encoding == "utf-8")
        return "\xEF\xBB\xBF" + text.toUtf8();
    QByteArray out = encoding == "utf-16le" ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        if (encoding == "utf-16le")
            out.append(lo).append(hi);
        else
            out.append(hi).append(lo);
    }
    return out;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What the program reads for key from a sys.ini holding file.
QString valueIn(const QByteArray &file, const QString &key)
{
    TestFolder folder;
    folder.writeBytes("sys.ini", file);
    return ModIni(folder.path()).IniAccess(GET, kSection, key);
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void getRules_data();
    void getRules();
    void getWithoutFileCreatesNothing();
    void modeWords();
    void markers_data();
    void markers();
    void longValuesAreCut();
    void writeKeepsEveryOtherLine();
    void writeAddsKeyToItsSection();
    void writeCreatesNewFile();
    void writeEmptyValueIsRefused();
    void writeReadOnlyFileChangesNothing();
    void writeWhereNoFileCanBeFails();
    void writeInPlaceOrReplace_data();
    void writeInPlaceOrReplace();
    void writeKeepsAnotherUsersOwnership();
    void writeKeepsModeAndFollowsSymlink();
    void writeRefusesLineBreaks();
    void valueWithoutTextFormIsFatal();
    void fileExists();
    void badFilesNeverHang();
    void mixedLineBreaksRoundTrip();
    void searchInBlocksFindsWhatWholeFileDoes();
    void markedFilesKeepTheirEncoding_data();
    void markedFilesKeepTheirEncoding();
    void markedFileValuesComeInCodePage936();
    void inPlaceWritesLeaveOldOrNew_data();
    void inPlaceWritesLeaveOldOrNew();
    void inPlaceWriteAtTheEnd();
    void staleTemporariesAreRemoved();
    void killedWritersLeaveNothing_data();
    void killedWritersLeaveNothing();
    void longLinesReadInBoundedMemory();
    void longLinesReadLikeShortOnes_data();
    void longLinesReadLikeShortOnes();
    void twoWritersLoseNothing();
    void writerWaitsBoundedForTheLock();
    void editorSavesRaceHueChanges_data();
    void editorSavesRaceHueChanges();
    void editorHeldUpAfterEmptyingKeepsItsSave();
    void fifoIsNeverWaitedFor();
};

void TestSettings::getRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QByteArray head = GbkText::encode(QStringLiteral("[Message to Display]\r\n"));
    auto g = [](const char16_t *s) { return GbkText::encode(QString::fromUtf16(s)); };
    QTest::newRow("absent key") << head + "CPU1=x\r\n"
                                << "CPU0"
                                << "";
    QTest::newRow("empty value") << head + "CPU0=\r\n"
                                 << "CPU0"
                                 << "";
    QTest::newRow("Failed itself") << head + "CPU0=Failed\r\n"
                                   << "CPU0"
                                   << "";
    QTest::newRow("Failed then more") << head + "CPU0=Failed disk\r\n"
                                      << "CPU0"
                                      << "";
    QTest::newRow("failed in lower case is a value") << head + "CPU0=failed\r\n"
                                                     << "CPU0"
                                                     << "failed";
    QTest::newRow("blanks around value") << head + "CPU0 =  Intel i5 \t\r\n"
                                         << "CPU0"
                                         << "Intel i5";
    QTest::newRow("case-blind key") << head + "cpu0=x\r\n"
                                    << "CPU0"
                                    << "x";
    QTest::newRow("case-blind section") << QByteArray("[message TO display]\r\nCPU0=x\r\n") << "CPU0"
                                        << "x";
    QTest::newRow("chinese key") << head + g(u"光驱一5=先锋 DVR-221CHV\r\n") << "光驱一5"
                                 << "先锋 DVR-221CHV";
    QTest::newRow("label is not a key") << head + g(u"光驱一5=a\r\n") << "光驱15"
                                        << "";
    QTest::newRow("LF only") << head.chopped(2) + "\nA=1\nCPU0=lf\n"
                             << "CPU0"
                             << "lf";
    QTest::newRow("CR only") << head.chopped(2) + "\rA=1\rCPU0=cr\r"
                             << "CPU0"
                             << "cr";
    QTest::newRow("no final line break") << head + "CPU0=end"
                                         << "CPU0"
                                         << "end";
    QTest::newRow("first key wins") << head + "CPU0=one\r\nCPU0=two\r\n"
                                    << "CPU0"
                                    << "one";
    QTest::newRow("first section wins") << head + "CPU0=one\r\n" + head + "CPU0=two\r\nCPU1=y\r\n"
                                        << "CPU1"
                                        << "";
    QTest::newRow("other section ignored") << QByteArray("[Other]\r\nCPU0=no\r\n") + head + "X=1\r\n"
                                           << "CPU0"
                                           << "";
    QTest::newRow("line without equals") << head + "CPU0\r\nCPU0=yes\r\n"
                                         << "CPU0"
                                         << "yes";
    QTest::newRow("comment line") << head + ";CPU0=no\r\n"
                                  << ";CPU0"
                                  << "";
    QTest::newRow("equals in value") << head + "CPU0=a=b\r\n"
                                     << "CPU0"
                                     << "a=b";
    QTest::newRow("quotes kept") << head + "CPU0=\"q\"\r\n"
                                 << "CPU0"
                                 << "\"q\"";
    QTest::newRow("key before any section") << QByteArray("CPU0=no\r\n") + head << "CPU0"
                                            << "";
    QTest::newRow("empty file") << QByteArray() << "CPU0"
                                << "";
    // The value is handed over as a C string.
    QTest::newRow("NUL ends the value") << head + QByteArray("CPU0=Intel\0 i9-14900K\r\n", 23) << "CPU0"
                                        << "Intel";
    QTest::newRow("NUL first: empty") << head + QByteArray("CPU0=\0Intel\r\n", 13) << "CPU0"
                                      << "";
    QTest::newRow("NUL after Failed") << head + QByteArray("CPU0=Failed\0x\r\n", 15) << "CPU0"
                                      << "";
    // A trail byte of 0x43 ('C') must not match a lower-case 'c'.
    QTest::newRow("gbk trail byte not folded") << head + "\x81\x43=x\r\n" << QString::fromUtf16(u"\u4E8F") << "";
}

void TestSettings::getRules()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(valueIn(file, key), expected);
}

void TestSettings::getWithoutFileCreatesNothing()
{
    TestFolder folder;
    QCOMPARE(ModIni(folder.path()).IniAccess(GET, kSection, "CPU0"), QString());
    QVERIFY(!folder.exists("sys.ini"));
}

void TestSettings::modeWords()
{
    TestFolder folder;
    folder.writeIni({"[Message to Display]", "CPU0=Ryzen"});
    const QByteArray before = folder.readBytes("sys.ini");
    ModIni ini(folder.path());
    for (const char *mode : {"GET", "get", "Get", "gEt"})
        QCOMPARE(ini.IniAccess(mode, kSection, "CPU0"), QStringLiteral("Ryzen"));
    QCOMPARE(ini.IniAccess("READ", kSection, "CPU0", "new"), QString());
    QCOMPARE(ini.IniAccess("write", kSection, "CPU1", "Core"), QString());
    QCOMPARE(ini.IniAccess("GET", kSection, "CPU1"), QStringLiteral("Core"));
    QVERIFY(folder.readBytes("sys.ini").startsWith(before));
}

void TestSettings::markers_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all empty") << ""
                               << ""
                               << "" << ModIni::kErrorMode;
    QTest::newRow("empty mode") << "" << kSection << "CPU0" << ModIni::kErrorMode;
    QTest::newRow("empty section and key") << "GET"
                                           << ""
                                           << "" << ModIni::kErrorSection;
    QTest::newRow("empty key") << "GET" << kSection << "" << ModIni::kErrorKey;
    QTest::newRow("empty key on write") << "WRITE" << kSection << "" << ModIni::kErrorKey;
}

void TestSettings::markers()
{
    QFETCH(QString, mode);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TestFolder folder;
    QCOMPARE(ModIni(folder.path()).IniAccess(mode, section, key, "v"), expected);
    QVERIFY(!folder.exists("sys.ini"));
}

void TestSettings::longValuesAreCut()
{
    TestFolder folder;
    const QByteArray ascii(200, 'x');
    // 148 ASCII bytes, then a two-byte character that would straddle byte 149.
    const QByteArray straddle = QByteArray(148, 'y') + GbkText::encode(QStringLiteral("中文"));
    folder.writeBytes("sys.ini", "[Message to Display]\r\nA=" + ascii + "\r\nB=" + straddle +
                                     "\r\nC=" + GbkText::encode(QString(80, QChar(u'显'))) + "\r\n");
    ModIni ini(folder.path());
    QCOMPARE(ini.IniAccess(GET, kSection, "A"), QString(149, u'x'));
    QCOMPARE(ini.IniAccess(GET, kSection, "B"), QString(148, u'y'));
    QCOMPARE(ini.IniAccess(GET, kSection, "C"), QString(74, QChar(u'显')));
}

void TestSettings::writeKeepsEveryOtherLine()
{
    TestFolder folder;
    const QByteArray original = "; the catalogue\r\n[Message to Display]\r\nskin=Skins\\Mac.skn\r\ncolor=0.5\r\n" +
                                GbkText::encode(QStringLiteral("主板0=华硕 TUF B650M\r\n")) +
                                "\r\n[Other]\r\ncolor=keep\r\n";
    folder.writeBytes("sys.ini", original);
    ModIni ini(folder.path());
    QVERIFY(ini.WriteProfileString(kSection, "COLOR", " .7"));
    QByteArray expected = original;
    expected.replace("color=0.5", "COLOR= .7");
    QCOMPARE(folder.readBytes("sys.ini"), expected);
    QCOMPARE(ini.IniAccess(GET, kSection, "color"), QStringLiteral(".7"));
}

void TestSettings::writeAddsKeyToItsSection()
{
    TestFolder folder;
    folder.writeBytes("sys.ini", "[Message to Display]\nA=1\n\n[Other]\nB=2");
    QVERIFY(ModIni(folder.path()).WriteProfileString(kSection, "skin", "Skins\\green.skn"));
    QCOMPARE(folder.readBytes("sys.ini"),
             QByteArray("[Message to Display]\nA=1\nskin=Skins\\green.skn\n\n[Other]\nB=2"));

    // The file's first line break is a lone CR; the added line must not pair it with the LF of
    // the blank line after it, which would take that line away.
    folder.writeBytes("sys.ini", "[Message to Display]\rA=1\n\n[Other]\rB=2\r");
    QVERIFY(ModIni(folder.path()).WriteProfileString(kSection, "skin", "x"));
    QCOMPARE(folder.readBytes("sys.ini"), QByteArray("[Message to Display]\rA=1\nskin=x\n\n[Other]\rB=2\r"));

    folder.writeBytes("sys.ini", "[Other]\r\nB=2");
    QVERIFY(ModIni(folder.path()).WriteProfileString(kSection, "Message", ""));
    QCOMPARE(folder.readBytes("sys.ini"), QByteArray("[Other]\r\nB=2\r\n[Message to Display]\r\nMessage=\r\n"));
}

void TestSettings::writeCreatesNewFile()
{
    TestFolder folder;
    QVERIFY(ModIni(folder.path()).WriteProfileString(kSection, "Message", ""));
    QCOMPARE(folder.readBytes("sys.ini"), QByteArray("[Message to Display]\r\nMessage=\r\n"));
    ModIni(folder.path()).IniAccess("WRITE", kSection, QStringLiteral("显卡0"), QStringLiteral("七彩虹"));
    QCOMPARE(folder.readBytes("sys.ini"),
             QByteArray("[Message to Display]\r\nMessage=\r\n") + GbkText::encode(QStringLiteral("显卡0=七彩虹\r\n")));
}

void TestSettings::writeEmptyValueIsRefused()
{
    TestFolder folder;
    folder.writeIni({"[Message to Display]", "CPU0=x"});
    const QByteArray before = folder.readBytes("sys.ini");
    ModIni ini(folder.path());
    QCOMPARE(ini.IniAccess("WRITE", kSection, "CPU0", QString("")), ModIni::kErrorValue);
    QCOMPARE(ini.IniAccess("WRITE", kSection, "CPU0"), ModIni::kErrorValue);
    QCOMPARE(folder.readBytes("sys.ini"), before);
    // A value with a text form is written.
    QCOMPARE(ini.IniAccess("WRITE", kSection, "CPU0", 12), QString());
    QCOMPARE(folder.readBytes("sys.ini"), QByteArray("[Message to Display]\r\nCPU0=12\r\n"));
}

void TestSettings::writeReadOnlyFileChangesNothing()
{
    TestFolder folder;
    folder.writeIni({"[Message to Display]", "CPU0=x"});
    const QByteArray before = folder.readBytes("sys.ini");
    QVERIFY(QFile::setPermissions(folder.filePath("sys.ini"), QFile::ReadOwner | QFile::ReadGroup));
    QCOMPARE(ModIni(folder.path()).IniAccess("WRITE", kSection, "CPU0", "y"), QString());
    QVERIFY(!ModIni(folder.path()).WriteProfileString(kSection, "CPU0", "y"));
    QCOMPARE(folder.readBytes("sys.ini"), before);
}

void TestSettings::writeWhereNoFileCanBeFails()
{
    // A path through a file, a folder and a device: nothing is written, and the file stays whole.
    TestFolder folder;
    folder.writeIni({"[Message to Display]", "CPU0=x"});
    const QByteArray before = folder.readBytes("sys.ini");
    const QString sub = folder.filePath("sys.ini") + "/";
    QVERIFY(!PrivateProfile::write(sub + "sys.ini", "Message to Display", "CPU0", "y"));
    QVERIFY(!PrivateProfile::write(folder.path(), "Message to Display", "CPU0", "y")); // a folder, not a file
    QVERIFY(!PrivateProfile::write("/dev/full", "Message to Display", "CPU0", "y"));
    QCOMPARE(folder.readBytes("sys.ini"), before);
    QCOMPARE(entries(folder.path()), QStringList{"sys.ini"});
}

void TestSettings::writeInPlaceOrReplace_data()
{
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("written");

    QTest::newRow("writable folder: replaced") << true << 0640 << "Skins\\green.skn" << true;
    QTest::newRow("read-only folder: in place, longer")
        << false << 0640 << "Skins\\a much longer skin path.skn" << true;
    QTest::newRow("read-only folder: in place, shorter") << false << 0604 << "x" << true;
    QTest::newRow("read-only folder: in place, same length") << false << 0660 << "Skins\\mac.skn" << true;
    QTest::newRow("read-only folder, read-only file") << false << 0444 << "x" << false;
}

// Where the folder takes a new file, a write replaces sys.ini by one; where it
// does not, the file takes the write itself. Either way the mode and owner stay
// and every other line is kept byte for byte; a read-only file is left alone.
void TestSettings::writeInPlaceOrReplace()
{
    QFETCH(bool, folderWritable);
    QFETCH(int, mode);
    QFETCH(QString, value);
    QFETCH(bool, written);

    TestFolder folder;
    const QByteArray head = "; shared catalogue\r\n[Message to Display]\r\nskin=Skins\\Mac.skn\r\n";
    const QByteArray tail =
        "color=30\r\n" + GbkText::encode(QStringLiteral("主板0=华硕 TUF B650M\r\n")) + "\r\n[Other]\r\nskin=keep\r\n";
    folder.writeBytes("sys.ini", head + tail);
    const QString path = folder.filePath("sys.ini");
    QVERIFY(QFile::setPermissions(path, QFile::Permissions()));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    const FileIdentity before = identity(path);

    {
        std::optional<ReadOnlyFolder> readOnly;
        if (!folderWritable) {
            readOnly.emplace(folder.path());
            QVERIFY2(readOnly->holds(), "a new file could still be made in the read-only folder");
        }
        QCOMPARE(ModIni(folder.path()).WriteProfileString(kSection, "SKIN", value), written);
        QCOMPARE(ModIni(folder.path()).IniAccess(GET, kSection, "skin"),
                 written ? value : QStringLiteral("Skins\\Mac.skn"));
    }

    // In place, a shorter line is padded with blanks (which a reader trims) to the old one's length.
    const QByteArray oldLine = "skin=Skins\\Mac.skn";
    QByteArray newLine = "SKIN=" + value.toLatin1();
    if (!folderWritable && newLine.size() < oldLine.size())
        newLine += QByteArray(oldLine.size() - newLine.size(), ' ');
    const QByteArray expected = written ? QByteArray(head).replace(oldLine, newLine) + tail : head + tail;
    QCOMPARE(folder.readBytes("sys.ini"), expected);
    QCOMPARE(entries(folder.path()), QStringList{"sys.ini"}); // no temporary file left
    const FileIdentity after = identity(path);
    QCOMPARE(after.mode, before.mode);
    QCOMPARE(after.owner, before.owner);
    QCOMPARE(after.group, before.group);
    // A new file in a writable folder; the same one where the folder takes none.
    QCOMPARE(after.inode == before.inode, !(folderWritable && written));
}

void TestSettings::writeKeepsAnotherUsersOwnership()
{
    if (::geteuid() != 0)
        QSKIP("only root can give sys.ini to another user for this case");
    TestFolder folder;
    folder.writeIni({"[Message to Display]", "color=0"});
    const QString path = folder.filePath("sys.ini");
    constexpr uid_t nobody = 65534;
    QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    QVERIFY(ModIni(folder.path()).WriteProfileString(kSection, "color", "90"));
    QCOMPARE(ModIni(folder.path()).IniAccess(GET, kSection, "color"), QStringLiteral("90"));
    QCOMPARE(identity(path).owner, nobody);
    QCOMPARE(identity(path).group, gid_t(nobody));
}

void TestSettings::writeKeepsModeAndFollowsSymlink()
{
    TestFolder folder;
    folder.writeIni({"[Message to Display]", "CPU0=x"});
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(folder.filePath("sys.ini"), mode));
    QVERIFY(QFile::rename(folder.filePath("sys.ini"), folder.filePath("real.ini")));
    QVERIFY(QFile::link(folder.filePath("real.ini"), folder.filePath("sys.ini")));
    QVERIFY(ModIni(folder.path()).WriteProfileString(kSection, "color", "1"));
    QVERIFY(QFileInfo(folder.filePath("sys.ini")).isSymLink());
    QVERIFY(folder.readBytes("real.ini").contains("color=1\r\n"));
    QCOMPARE(QFileInfo(folder.filePath("real.ini")).permissions() & 0x7077, mode & 0x7077);
}

void TestSettings::writeRefusesLineBreaks()
{
    TestFolder folder;
    folder.writeIni({"[Message to Display]", "skin=a"});
    const QByteArray before = folder.readBytes("sys.ini");
    ModIni ini(folder.path());
    QVERIFY(!ini.WriteProfileString(kSection, "skin", "x\r\nCPU0=injected"));
    QVERIFY(!ini.WriteProfileString(kSection, "sk=in", "x"));
    QCOMPARE(folder.readBytes("sys.ini"), before);
}

void TestSettings::valueWithoutTextFormIsFatal()
{
    TestFolder folder;
    const ModIni::Answer answer = ModIni(folder.path()).Access("WRITE", kSection, "CPU0", QVariant(QSize(1, 2)));
    QVERIFY(answer.failure);
    QCOMPARE(answer.failure->number(), 13);
    QCOMPARE(answer.failure->description(), QStringLiteral("类型不匹配"));
    QCOMPARE(answer.text, QString());
    QVERIFY(!folder.exists("sys.ini"));
    // IniAccess hands the same failure to the handler the program sets, which ends the program.
    std::optional<CommandError> handed;
    ModIni::setFailureHandler([&](const CommandError &failure) { handed = failure; });
    ModIni(folder.path()).IniAccess("WRITE", kSection, "CPU0", QVariant(QSize(1, 2)));
    ModIni::setFailureHandler({});
    QVERIFY(handed);
    QCOMPARE(handed->number(), 13);
}

void TestSettings::fileExists()
{
    TestFolder folder;
    QVERIFY(!ModIni::IniFileExists(folder.filePath("sys.ini")));
    folder.writeIni({"[Message to Display]"});
    QVERIFY(ModIni::IniFileExists(folder.filePath("sys.ini")));
    QVERIFY(QFile::link(folder.filePath("sys.ini"), folder.filePath("link.ini")));
    QVERIFY(ModIni::IniFileExists(folder.filePath("link.ini")));
    QVERIFY(QFile::link(folder.filePath("nowhere.ini"), folder.filePath("dangling.ini")));
    QVERIFY(!ModIni::IniFileExists(folder.filePath("dangling.ini")));
    QVERIFY(!ModIni::IniFileExists(folder.path()));
    QVERIFY(!ModIni::IniFileExists("/dev/null"));
    QVERIFY(!ModIni::IniFileExists(""));
    QVERIFY(!ModIni::IniFileExists(folder.filePath("sys.ini") + "/x"));
    QVERIFY(!ModIni::IniFileExists(QStringLiteral("/no/such/sys.ini")));
}

void TestSettings::badFilesNeverHang()
{
    TestFolder folder;
    ModIni ini(folder.path());
    QByteArray binary;
    for (int i = 0; i < 65536; ++i)
        binary.append(char((i * 7919) & 0xFF));
    folder.writeBytes("sys.ini", binary);
    QCOMPARE(ini.IniAccess(GET, kSection, "CPU0"), QString());

    // Not valid GBK: the value arrives with replacement characters, nothing breaks.
    folder.writeBytes("sys.ini", "[Message to Display]\r\nCPU0=a\xff\xfe"
                                 "b\r\n");
    QCOMPARE(ini.IniAccess(GET, kSection, "CPU0").size(), 4);

    // 10 MB with one very long line before the key.
    QByteArray big = "[Message to Display]\r\n" + QByteArray(10 * 1024 * 1024, 'z') + "\r\nCPU0=found\r\n";
    folder.writeBytes("sys.ini", big);
    QCOMPARE(ini.IniAccess(GET, kSection, "CPU0"), QStringLiteral("found"));
    QVERIFY(ini.WriteProfileString(kSection, "color", "1"));
    QCOMPARE(folder.readBytes("sys.ini").size(), big.size() + qsizetype(sizeof("color=1\r\n") - 1));
}

void TestSettings::mixedLineBreaksRoundTrip()
{
    // Found by fuzzing: a lone CR after the header, then an LF line. A key written
    // there must read back, whichever line break each line has.
    const QByteArray file("[Message to Display]\rPU1ge \n");
    const QByteArray updated = PrivateProfile::withValue(file, "Message to Display", "CPU0", "abc");
    QCOMPARE(PrivateProfile::find(updated, "Message to Display", "CPU0").value_or("missing"), QByteArray("abc"));
    QCOMPARE(PrivateProfile::find("[Message to Display]\rA=1\nB=2\r\nC=3", "Message to Display", "C").value_or(""),
             QByteArray("3"));
}

// read() feeds the search a block of whole lines at a time; wherever the blocks
// are cut, it finds what a search of the whole file finds.
void TestSettings::searchInBlocksFindsWhatWholeFileDoes()
{
    const QByteArray file = "CPU0=before any section\r\n[Other]\r\nCPU0=other\r\n[Message to Display]\r\n"
                            "A=1\nB = two \rcpu0=first\r\nCPU0=second\r\n  C=3\n\r\n[Later]\r\nD=4\r\n"
                            "[Message to Display]\r\nE=5";
    const QList<QByteArray> keys = {"A", "B", "CPU0", "C", "D", "E", "F"};
    // Every place a block may end: after each line-break byte.
    QList<qsizetype> cuts;
    for (qsizetype i = 0; i < file.size(); ++i) {
        if (file[i] == '\n' || file[i] == '\r')
            cuts << i + 1;
    }
    for (const QByteArray &key : keys) {
        const auto whole = PrivateProfile::find(file, "message to display", key);
        // Cut in two at each place, and cut at every place.
        for (const qsizetype cut : cuts) {
            PrivateProfile::KeySearch search("message to display", key);
            if (!search.feed(QByteArrayView(file).first(cut)))
                search.feed(QByteArrayView(file).sliced(cut));
            QVERIFY2(search.value() == whole, qPrintable(QStringLiteral("%1 cut at %2").arg(key).arg(cut)));
        }
        PrivateProfile::KeySearch search("message to display", key);
        qsizetype from = 0;
        for (const qsizetype cut : cuts + QList<qsizetype>{file.size()}) {
            if (search.feed(QByteArrayView(file).sliced(from, cut - from)))
                break;
            from = cut;
        }
        QCOMPARE(search.value(), whole);
    }
    QCOMPARE(PrivateProfile::find(file, "Message to Display", "CPU0").value_or(""), QByteArray("first"));
    QCOMPARE(PrivateProfile::find(file, "Message to Display", "B").value_or(""), QByteArray("two"));
    QCOMPARE(PrivateProfile::find(file, "Message to Display", "C").value_or(""), QByteArray("3"));
    QVERIFY(!PrivateProfile::find(file, "Message to Display", "D"));
    QVERIFY(!PrivateProfile::find(file, "Message to Display", "E")); // in the second section of that name

    // Through the file: blocks of 256 kB, with a key well past the first.
    TestFolder folder;
    QByteArray big = "[Message to Display]\r\n";
    for (int i = 0; big.size() < 1200 * 1024; ++i)
        big += "CPU" + QByteArray::number(i) + "X=" + QByteArray(i % 97, 'v') + (i % 3 ? "\r\n" : "\n");
    big += "CPU0=at the end\r\n[Next]\r\nCPU1=not here\r\n";
    folder.writeBytes("sys.ini", big);
    QCOMPARE(ModIni(folder.path()).IniAccess(GET, kSection, "CPU0"), QStringLiteral("at the end"));
    QCOMPARE(ModIni(folder.path()).IniAccess(GET, kSection, "CPU1"), QString());
    QCOMPARE(ModIni(folder.path()).IniAccess(GET, kSection, "CPU7X"), QString(7, u'v'));
}

void TestSettings::markedFilesKeepTheirEncoding_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("lineBreak");
    QTest::newRow("utf-8, CR LF") << QByteArray("utf-8") << "\r\n";
    QTest::newRow("utf-16 little-endian, CR LF") << QByteArray("utf-16le") << "\r\n";
    QTest::newRow("utf-16 big-endian, LF") << QByteArray("utf-16be") << "\n";
    QTest::newRow("code page 936, no mark") << QByteArray() << "\r\n";
}

// A file with a byte-order mark is read in its encoding, and a write changes
// one line in that encoding, keeping the mark and every other line.
void TestSettings::markedFilesKeepTheirEncoding()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QString, lineBreak);
    const QStringList lines = {QStringLiteral("; 装机报价"),
                               QStringLiteral("[Message to Display]"),
                               QStringLiteral("skin=Skins\\Mac.skn"),
                               QStringLiteral("color=30"),
                               QStringLiteral("CPU0=英特尔 酷睿 i5-13400F"),
                               QStringLiteral("主板0 = 华硕 TUF B650M "),
                               QStringLiteral("[Other]"),
                               QStringLiteral("color=keep")};
    auto fileOf = [&](const QStringList &text) { return encoded(text.join(lineBreak) + lineBreak, encoding); };
    TestFolder folder;
    folder.writeBytes("sys.ini", fileOf(lines));
    ModIni ini(folder.path());
    QCOMPARE(ini.IniAccess(GET, kSection, "skin"), QStringLiteral("Skins\\Mac.skn"));
    QCOMPARE(ini.IniAccess(GET, kSection, "cpu0"), QStringLiteral("英特尔 酷睿 i5-13400F"));
    QCOMPARE(ini.IniAccess(GET, kSection, QStringLiteral("主板0")), QStringLiteral("华硕 TUF B650M"));
    QCOMPARE(ini.IniAccess(GET, kSection, "Missing"), QString());

    QVERIFY(ini.WriteProfileString(kSection, "color", "200"));
    QVERIFY(ini.WriteProfileString(kSection, QStringLiteral("显卡0"), QStringLiteral("七彩虹 RTX 4060")));
    QStringList expected = lines;
    expected[3] = QStringLiteral("color=200");
    expected.insert(6, QStringLiteral("显卡0=七彩虹 RTX 4060"));
    QCOMPARE(folder.readBytes("sys.ini"), fileOf(expected));
    QCOMPARE(ini.IniAccess(GET, kSection, "color"), QStringLiteral("200"));
    QCOMPARE(ini.IniAccess(GET, kSection, QStringLiteral("显卡0")), QStringLiteral("七彩虹 RTX 4060"));
}

void TestSettings::markedFileValuesComeInCodePage936()
{
    TestFolder folder;
    ModIni ini(folder.path());
    // A character that code page 936 lacks arrives as "?", as the platform's conversion gives it.
    folder.writeBytes("sys.ini", encoded(QStringLiteral("[Message to Display]\r\nCPU0=Ryzen™ ½\r\n"), "utf-8"));
    QCOMPARE(ini.IniAccess(GET, kSection, "CPU0"), QStringLiteral("Ryzen? ?"));
    // The 149-byte cut counts bytes in code page 936: 74 two-byte characters, whatever the file holds.
    folder.writeBytes("sys.ini",
                      encoded("[Message to Display]\r\nA=" + QString(80, QChar(u'显')) + "\r\n", "utf-16le"));
    QCOMPARE(ini.IniAccess(GET, kSection, "A"), QString(74, QChar(u'显')));
    // A UTF-16 file whose last line has no line break, and one of odd length: the odd byte stays last.
    folder.writeBytes("sys.ini", encoded(QStringLiteral("[Message to Display]\r\nA=1"), "utf-16be") + "\x7F");
    QVERIFY(ini.WriteProfileString(kSection, "B", QStringLiteral("二")));
    QCOMPARE(folder.readBytes("sys.ini"),
             encoded(QStringLiteral("[Message to Display]\r\nA=1\r\nB=二\r\n"), "utf-16be") + "\x7F");
    QCOMPARE(ini.IniAccess(GET, kSection, "A"), QStringLiteral("1"));
    // The mark alone: the section and key are added after it.
    folder.writeBytes("sys.ini", "\xEF\xBB\xBF");
    QVERIFY(ini.WriteProfileString(kSection, "color", "5"));
    QCOMPARE(folder.readBytes("sys.ini"), QByteArray("\xEF\xBB\xBF[Message to Display]\r\ncolor=5\r\n"));
}

void TestSettings::inPlaceWritesLeaveOldOrNew_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("writes");
    const QByteArray head = "[Message to Display]\r\n";
    QTest::newRow("shorter: padded in its line") << head + "A=1\r\ncolor=300\r\nB=2\r\n"
                                                 << QByteArray("color") << "5" << 1;
    QTest::newRow("same length") << head + "A=1\r\ncolor=300\r\nB=2\r\n" << QByteArray("color") << "123" << 1;
    // The kernel stops a write for a kill only between pages: a line across a page boundary is not rewritten in it.
    const QByteArray filler = "A=1\r\n; " + QByteArray(4096 - head.size() - 12, 'f') + "\r\n";
    QTest::newRow("shorter, across a page boundary") << head + filler + "color=300\r\nB=2\r\n"
                                                     << QByteArray("color") << "5" << 4;
    QTest::newRow("longer: at the end, old line then blanked") << head + "A=1\r\ncolor=3\r\nB=2\r\n"
                                                               << QByteArray("color") << "359" << 4;
    QTest::newRow("new key") << head + "A=1\r\nB=2\r\n" << QByteArray("skin") << "Skins\\Mac.skn" << 2;
    QTest::newRow("new key, no final line break") << head + "A=1\r\nB=2" << QByteArray("skin") << "x" << 3;
    QTest::newRow("new section") << QByteArray("[Other]\nA=1\nB=2\n") << QByteArray("skin") << "x" << 3;
    QTest::newRow("longer, another section follows: rewritten whole") << head + "A=1\r\ncolor=3\r\n[Other]\r\nB=2\r\n"
                                                                      << QByteArray("color") << "359" << 0;
    QTest::newRow("utf-8, longer") << "\xEF\xBB\xBF" + head + "A=1\r\ncolor=3\r\nB=2\r\n"
                                   << QByteArray("color") << QStringLiteral("三百") << 4;
    QTest::newRow("utf-16, shorter") << encoded(
                                            QStringLiteral("[Message to Display]\r\nA=1\r\ncolor=三百五十\r\nB=2\r\n"),
                                            "utf-16le")
                                     << QByteArray("color") << "5" << 1;
    QTest::newRow("utf-16, new key") << encoded(QStringLiteral("[Message to Display]\nA=1\nB=2"), "utf-16be")
                                     << QByteArray("skin") << QStringLiteral("皮肤") << 3;
}

// A kill after any of the in-place writes, or in the middle of one, leaves a
// file that reads as the old content or the new: the key has its old value or
// its new one, and every other key its own. A write of several is checked cut
// at every character; the single write within a line, at page boundaries,
// where the kernel can stop a write for a kill.
void TestSettings::inPlaceWritesLeaveOldOrNew()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, key);
    QFETCH(QString, value);
    QFETCH(int, writes);
    const QByteArray section = "Message to Display";
    const QByteArray newValue = GbkText::encode(value);
    const auto writesList = PrivateProfile::inPlaceWrites(file, section, key, newValue);
    QCOMPARE(writesList.size(), writes);
    if (writes == 0)
        return;
    // As read() hands a value over: up to a NUL.
    auto readOf = [&](const QByteArray &content, const QByteArray &k) {
        const auto v = PrivateProfile::find(content, section, k);
        return v ? std::optional<QByteArray>(v->first(v->contains('\0') ? v->indexOf('\0') : v->size())) : v;
    };
    const auto oldValue = readOf(file, key);
    const int unit = file.startsWith("\xFF\xFE") || file.startsWith("\xFE\xFF") ? 2 : 1;
    QByteArray state = file;
    auto check = [&](const QByteArray &now, const QString &when) {
        const auto got = readOf(now, key);
        QVERIFY2(got == oldValue || got == newValue,
                 qPrintable(when + ": the key reads " + QString::fromLatin1(got.value_or("(absent)").toHex())));
        for (const QByteArray other : {"A", "B"})
            QVERIFY2(readOf(now, other) == readOf(file, other), qPrintable(when + ": key " + other + " changed"));
    };
    for (qsizetype w = 0; w < writesList.size(); ++w) {
        const auto &patch = writesList[w];
        for (qsizetype cut = 0; cut <= patch.bytes.size(); cut += unit) {
            if (writes == 1 && cut != patch.bytes.size() && (patch.offset + cut) % 4096 != 0)
                continue;
            QByteArray torn = state;
            if (torn.size() < patch.offset + cut)
                torn.resize(patch.offset + cut, '\0'); // a write past the end leaves a hole of zeros
            torn.replace(patch.offset, cut, patch.bytes.first(cut));
            check(torn, QStringLiteral("write %1 cut at %2").arg(w).arg(cut));
            if (QTest::currentTestFailed())
                return;
            if (cut == patch.bytes.size())
                state = torn;
        }
    }
    QCOMPARE(readOf(state, key), std::optional<QByteArray>(newValue));
    if (writes == 1)
        QCOMPARE(state.size(), file.size()); // no truncation, no growth
}

// In a folder that takes no new file, a longer value goes to the end of a
// one-section file, and the old line is left as a blanked comment.
void TestSettings::inPlaceWriteAtTheEnd()
{
    TestFolder folder;
    folder.writeBytes("sys.ini", "[Message to Display]\r\ncolor=3\r\nCPU0=x\r\n");
    {
        ReadOnlyFolder readOnly(folder.path());
        QVERIFY2(readOnly.holds(), "a new file could still be made in the read-only folder");
        QVERIFY(ModIni(folder.path()).WriteProfileString(kSection, "color", "359"));
        QVERIFY(ModIni(folder.path()).WriteProfileString(kSection, "skin", "Skins\\Mac.skn"));
    }
    QCOMPARE(folder.readBytes("sys.ini"),
             QByteArray("[Message to Display]\r\n;      \r\nCPU0=x\r\ncolor=359\r\nskin=Skins\\Mac.skn\r\n"));
    QCOMPARE(ModIni(folder.path()).IniAccess(GET, kSection, "color"), QStringLiteral("359"));
    QCOMPARE(entries(folder.path()), QStringList{"sys.ini"});
}

// What a killed write left beside sys.ini goes with the next write; other files stay.
void TestSettings::staleTemporariesAreRemoved()
{
    TestFolder folder;
    folder.copyShippedIni();
    const QByteArray catalogue = folder.readBytes("sys.ini");
    for (const char *name : {"sys.ini.1x9zq.tmp", "sys.ini.k.tmp"})
        folder.writeBytes(name, catalogue);
    for (const char *name : {"sys.ini.bak", "sys.ini.Mine.tmp", "other.ini.abc.tmp", "sys.ini..tmp"})
        folder.writeBytes(name, "keep");
    QVERIFY(ModIni(folder.path()).WriteProfileString(kSection, "color", "90"));
    QCOMPARE(entries(folder.path()),
             (QStringList{"other.ini.abc.tmp", "sys.ini", "sys.ini..tmp", "sys.ini.Mine.tmp", "sys.ini.bak"}));
}

void TestSettings::killedWritersLeaveNothing_data()
{
    QTest::addColumn<bool>("unnamedFiles");
    QTest::newRow("unnamed temporary") << true;
    QTest::newRow("named temporary, no unnamed files on the file system") << false;
}

// Writers killed at random moments, over and over: once one write has run to
// its end, nothing but sys.ini is left, and it reads whole.
void TestSettings::killedWritersLeaveNothing()
{
    QFETCH(bool, unnamedFiles);
    TestFolder folder;
    folder.copyShippedIni();
    QByteArray notes;
    for (int i = 0; i < 40000; ++i)
        notes += "note" + QByteArray::number(i) + "=" + QByteArray(40, 'n') + "\r\n";
    folder.writeBytes("sys.ini", folder.readBytes("sys.ini") + notes); // about 2.5 MB, in the section
    QRandomGenerator random(21);
    int roundsWithLeftovers = 0;
    for (int round = 0; round < 30; ++round) {
        QProcess writer;
        if (!unnamedFiles) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("LD_PRELOAD", QStringLiteral(TARNIVO_NO_UNNAMED_FILES));
            // A sanitizer build wants its runtime loaded first; this library replaces nothing it needs.
            const QString asan = environment.value("ASAN_OPTIONS");
            environment.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ':') + "verify_asan_link_order=0");
            writer.setProcessEnvironment(environment);
        }
        writer.start(QStringLiteral(TARNIVO_SYS_INI_CLIENT), {folder.path(), "color", "1000000", "same"});
        QVERIFY(writer.waitForStarted());
        if (!unnamedFiles && round % 3 == 0) {
            // Every third round is killed while its named temporary is there, whatever the
            // machine's speed, so that some rounds surely leave one behind.
            QDeadlineTimer deadline(10000);
            while (entries(folder.path()).size() < 2 && writer.state() == QProcess::Running && !deadline.hasExpired())
                QThread::usleep(200);
        } else {
            QTest::qWait(int(random.bounded(60, 300))); // a write of this file takes about 60 ms
        }
        writer.kill();
        QVERIFY(writer.waitForFinished());
        roundsWithLeftovers += entries(folder.path()).size() > 1;
    }
    // With named temporaries, killed writers did leave some (each removed by a later write).
    if (!unnamedFiles)
        QVERIFY2(roundsWithLeftovers > 0, "no killed writer left a named temporary: were unnamed files refused?");
    QVERIFY(ModIni(folder.path()).WriteProfileString(kSection, "skin", "Skins\\Mac.skn"));
    QCOMPARE(entries(folder.path()), QStringList{"sys.ini"});
    ModIni ini(folder.path());
    QCOMPARE(ini.IniAccess(GET, kSection, "CPU0"), QStringLiteral("英特尔 酷睿Ultra 9 285K"));
    QCOMPARE(ini.IniAccess(GET, kSection, "note39999"), QString(40, u'n'));
    QCOMPARE(ini.IniAccess(GET, kSection, "skin"), QStringLiteral("Skins\\Mac.skn"));
}

// A line of any length costs the reader no more memory than a short one: it
// is looked at by its start and skipped, never held whole. A 64 MB line before
// the key is read past with 16 MB of room.
void TestSettings::longLinesReadInBoundedMemory()
{
    TestFolder folder;
    {
        QFile file(folder.filePath("sys.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Message to Display]\r\n");
        const QByteArray block(1024 * 1024, 'z');
        for (int i = 0; i < 64; ++i)
            file.write(block);
        file.write("\r\nCPU0=found\r\n");
    }
    auto get = [&](const QString &key) {
        QProcess client;
        client.start(QStringLiteral(TARNIVO_SYS_INI_CLIENT), {folder.path(), key, "16", "get"});
        if (!client.waitForFinished(60000) || client.exitCode() != 0)
            return QStringLiteral("failed: ") + QString::fromUtf8(client.readAllStandardError());
        return QString::fromUtf8(client.readAllStandardOutput());
    };
    QCOMPARE(get("CPU0"), QStringLiteral("found"));
    QCOMPARE(get("CPU1"), QString());
}

void TestSettings::longLinesReadLikeShortOnes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QByteArray head = "[Message to Display]\r\n";
    const QByteArray huge(600 * 1024, 'v'); // more than the reader's buffer
    const QByteArray blanks(600 * 1024, ' ');
    QTest::newRow("key after a long line") << head + huge + "\r\nCPU0=x\r\n"
                                           << "CPU0"
                                           << "x";
    QTest::newRow("long value, cut") << head + "CPU0=" + huge + "\r\n"
                                     << "CPU0" << QString(149, u'v');
    QTest::newRow("long value, last line") << head + "A=1\r\nCPU0=" + huge << "CPU0" << QString(149, u'v');
    QTest::newRow("blanks before the key") << head + blanks + "CPU0 = y\r\n"
                                           << "CPU0"
                                           << "y";
    QTest::newRow("blanks before the equals sign") << head + "CPU0" + blanks + "=y\r\n"
                                                   << "CPU0"
                                                   << "y";
    QTest::newRow("blanks around a short value") << head + "CPU0=" + blanks + "y" + blanks + "\r\n"
                                                 << "CPU0"
                                                 << "y";
    QTest::newRow("blanks inside a value") << head + "CPU0=a" + blanks + "b\r\n"
                                           << "CPU0"
                                           << "a" + QString(148, u' ');
    QTest::newRow("a key and more on a long line is not the key") << head + "CPU0x" + huge + "=1\r\nCPU0=2\r\n"
                                                                  << "CPU0"
                                                                  << "2";
    QTest::newRow("blanks in a header") << "[Message to Display" + blanks + "]\r\nCPU0=z\r\n"
                                        << "CPU0"
                                        << "z";
    QTest::newRow("long header of another section")
        << "[Message to Display" + huge + "]\r\nCPU0=no\r\n" + head + "CPU0=yes\r\n"
        << "CPU0"
        << "yes";
    QTest::newRow("a long section header ends the section") << head + "A=1\r\n[" + huge + "]\r\nCPU0=no\r\n"
                                                            << "CPU0"
                                                            << "";
    QTest::newRow("utf-8, key after a long line")
        << "\xEF\xBB\xBF" + head + huge + "\r\n" + QStringLiteral("主板0=华硕").toUtf8() + "\r\n"
        << QStringLiteral("主板0") << QStringLiteral("华硕");
    QTest::newRow("utf-8, a long first line") << "\xEF\xBB\xBF;" + huge + "\r\n" + head + "CPU0=w\r\n"
                                              << "CPU0"
                                              << "w";
}

// A line longer than the reader's buffer reads as it would if it were short.
void TestSettings::longLinesReadLikeShortOnes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(valueIn(file, key), expected);
}

// Two programs write sys.ini at once, one the same key over and over (the hue
// scroll bar), the other new keys (skin choices): no write of either is lost.
void TestSettings::twoWritersLoseNothing()
{
    TestFolder folder;
    folder.copyShippedIni();
    // A larger file makes each rewrite take longer, and the two more likely to meet.
    QByteArray notes;
    for (int i = 0; i < 20000; ++i)
        notes += "note" + QByteArray::number(i) + "=" + QByteArray(40, 'n') + "\r\n";
    folder.writeBytes("sys.ini", folder.readBytes("sys.ini") + "[Notes]\r\n" + notes);
    constexpr int kWrites = 120;
    QProcess hue, skins;
    hue.start(QStringLiteral(TARNIVO_SYS_INI_CLIENT), {folder.path(), "color", QString::number(kWrites), "same"});
    skins.start(QStringLiteral(TARNIVO_SYS_INI_CLIENT), {folder.path(), "skin", QString::number(kWrites), "each"});
    QVERIFY(hue.waitForFinished(60000));
    QVERIFY(skins.waitForFinished(60000));
    QCOMPARE(hue.exitCode(), 0);
    QCOMPARE(skins.exitCode(), 0);

    ModIni ini(folder.path());
    QStringList lost;
    for (int i = 0; i < kWrites; ++i) {
        if (ini.IniAccess(GET, kSection, "skin" + QString::number(i)) != QString::number(i))
            lost << "skin" + QString::number(i);
    }
    QVERIFY2(lost.isEmpty(), qPrintable("lost: " + lost.join(' ')));
    QCOMPARE(ini.IniAccess(GET, kSection, "color"), QString::number(kWrites - 1));
    QCOMPARE(ini.IniAccess(GET, kSection, "CPU0"), QStringLiteral("英特尔 酷睿Ultra 9 285K"));
    QCOMPARE(entries(folder.path()), QStringList{"sys.ini"});
}

// Another program holds the lock and does not let go: a write gives up after a
// bounded wait and leaves the file as it was; once the lock is free, it writes.
void TestSettings::writerWaitsBoundedForTheLock()
{
    TestFolder folder;
    folder.writeIni({"[Message to Display]", "color=1"});
    const QByteArray before = folder.readBytes("sys.ini");
    QProcess holder;
    holder.start("flock", {"--exclusive", "--no-fork", folder.filePath("sys.ini"), "sleep", "30"});
    QVERIFY(holder.waitForStarted());
    // Wait until the holder has the lock.
    const int probe = ::open(QFile::encodeName(folder.filePath("sys.ini")).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(probe >= 0);
    auto heldByAnother = [probe] {
        if (::flock(probe, LOCK_EX | LOCK_NB) != 0)
            return true;
        ::flock(probe, LOCK_UN);
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(heldByAnother(), 10000);
    ::close(probe);

    QElapsedTimer waited;
    waited.start();
    QVERIFY(!ModIni(folder.path()).WriteProfileString(kSection, "color", "2"));
    QVERIFY2(waited.elapsed() >= 2000 && waited.elapsed() < 15000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(folder.readBytes("sys.ini"), before);
    // Reads take no lock.
    QCOMPARE(ModIni(folder.path()).IniAccess(GET, kSection, "color"), QStringLiteral("1"));

    holder.kill();
    QVERIFY(holder.waitForFinished());
    QVERIFY(ModIni(folder.path()).WriteProfileString(kSection, "color", "2"));
    QCOMPARE(ModIni(folder.path()).IniAccess(GET, kSection, "color"), QStringLiteral("2"));
}

void TestSettings::editorSavesRaceHueChanges_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("in place") << QStringLiteral("inplace");
    QTest::newRow("by rename") << QStringLiteral("rename");
}

// An editor saves sys.ini 300 times, every 30 ms, while the hue turns as fast as the program can
// write it, each a process of its own. Our writes never put a file made from an old read over the
// editor's save, nor one made from a read of the file while the editor had it emptied.
void TestSettings::editorSavesRaceHueChanges()
{
    QFETCH(QString, how);
    TestFolder folder;
    folder.copyShippedIni();
    const QByteArray shipped = folder.readBytes("sys.ini");
    constexpr int kSaves = 300;
    QProcess hue, editor;
    hue.start(QStringLiteral(TARNIVO_SYS_INI_CLIENT), {folder.path(), "color", "1000000", "same"});
    QVERIFY(hue.waitForStarted());
    editor.start(QStringLiteral(TARNIVO_SYS_INI_EDITOR), {folder.path(), QString::number(kSaves), how});
    QVERIFY(editor.waitForFinished(120000));
    hue.kill();
    hue.waitForFinished();
    QCOMPARE(editor.exitCode(), 0);
    const QByteArray counts = editor.readAllStandardOutput().trimmed();
    qInfo("%s saves, %d each: %s", qPrintable(how), kSaves, counts.constData());
    QCOMPARE(counts, QByteArray("lost 0 wiped 0"));

    // The catalogue keys, and the editor's last save, in the file as it stands.
    ModIni ini(folder.path());
    int keys = 0;
    for (const QByteArray &line : shipped.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0 || line.startsWith("color") || line.startsWith("skin") || line.startsWith("Message"))
            continue;
        const QString key = GbkText::decode(line.first(equals));
        if (ini.IniAccess(GET, kSection, key) == GbkText::decode(line.sliced(equals + 1).trimmed()))
            ++keys;
    }
    qInfo("catalogue keys after the race: %d", keys);
    QCOMPARE(keys, 540);
    QCOMPARE(ini.IniAccess(GET, kSection, "editor"), QString::number(kSaves - 1));
}

// An editor that saves in place empties sys.ini, and is then held up (a busy machine) for longer
// than a write waits for an emptied file to be written. A hue change made in that while is written
// into the emptied file, so that the editor's save still lands where the editor writes it, in the
// file at sys.ini; the change gives way to the save.
void TestSettings::editorHeldUpAfterEmptyingKeepsItsSave()
{
    TestFolder folder;
    folder.copyShippedIni();
    const QByteArray save = folder.readBytes("sys.ini") + "editor=1\r\n";
    const int editor =
        ::open(QFile::encodeName(folder.filePath("sys.ini")).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    QVERIFY(editor >= 0);
    QTest::qWait(400);
    QCOMPARE(ModIni(folder.path()).IniAccess("WRITE", kSection, "color", 7), QString());
    QVERIFY(folder.readBytes("sys.ini").contains("color=7"));
    QCOMPARE(::write(editor, save.constData(), size_t(save.size())), ssize_t(save.size()));
    QCOMPARE(::close(editor), 0);
    QCOMPARE(folder.readBytes("sys.ini"), save);
}

// A FIFO named sys.ini: a read and a write by another process end at once, the read with the empty
// text, the write failing, and the FIFO stays as it was.
void TestSettings::fifoIsNeverWaitedFor()
{
    TestFolder folder;
    QVERIFY(::mkfifo(QFile::encodeName(folder.filePath("sys.ini")).constData(), 0644) == 0);
    QVERIFY(!ModIni::IniFileExists(folder.filePath("sys.ini")));
    const QStringList runs[] = {{folder.path(), "CPU0", "16", "get"}, {folder.path(), "color", "1", "same"}};
    for (const QStringList &arguments : runs) {
        QProcess client;
        client.start(QStringLiteral(TARNIVO_SYS_INI_CLIENT), arguments);
        QVERIFY2(client.waitForFinished(5000), qPrintable(arguments.last() + QStringLiteral(" waits on the FIFO")));
        QCOMPARE(client.exitCode(), arguments.last() == QStringLiteral("get") ? 0 : 1);
        QCOMPARE(client.readAllStandardOutput(), QByteArray());
    }
    struct stat st = {};
    QVERIFY(::lstat(QFile::encodeName(folder.filePath("sys.ini")).constData(), &st) == 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QCOMPARE(entries(folder.path()), QStringList{"sys.ini"});
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
