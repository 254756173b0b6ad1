#include "gui/QtTranslations.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Qt's own texts follow the user's locale. Each case starts this program again with the
// locale in LANG, as a user's session sets it, and reads the buttons of a message box there.
namespace {

const char *const kChildVariable = "TARNIVO_PRINT_QT_TEXTS";

int printButtonTexts(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool found = QtTranslations::install(QStringLiteral("qtbase"));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("t"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    QTextStream out(stdout);
    out << (found ? "found" : "none") << '\n'
        << box.button(QMessageBox::Yes)->text() << '\n'
        << box.button(QMessageBox::No)->text() << '\n'
        << box.button(QMessageBox::Ok)->text() << '\n';
    return 0;
}

} // namespace

class TestQtTexts : public QObject
{
    Q_OBJECT
private slots:
    void messageBoxButtonsFollowTheLocale_data();
    void messageBoxButtonsFollowTheLocale();
};

void TestQtTexts::messageBoxButtonsFollowTheLocale_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("printed");
    QTest::newRow("Simplified Chinese") << "zh_CN.UTF-8" << u"found\n是(&Y)\n否(&N)\n确定\n"_s;
    QTest::newRow("German") << "de_DE.UTF-8" << u"found\n&Ja\n&Nein\nOK\n"_s;
    // No translation for this locale: Qt's English, and nothing said about it.
    QTest::newRow("no translation") << "xx_YY.UTF-8" << u"none\n&Yes\n&No\nOK\n"_s;
}

void TestQtTexts::messageBoxButtonsFollowTheLocale()
{
    QFETCH(QString, lang);
    QFETCH(QString, printed);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LANG"), lang);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), printed);
    const QString said = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(!said.contains(QLatin1String("transl"), Qt::CaseInsensitive) && !said.contains(QLatin1String("qtbase")),
             qPrintable(said));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        return printButtonTexts(argc, argv);
    QApplication app(argc, argv);
    TestQtTexts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qt_texts.moc"
