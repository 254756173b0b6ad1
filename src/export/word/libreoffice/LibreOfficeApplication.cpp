#include "export/word/libreoffice/LibreOfficeApplication.h"

#include "export/word/libreoffice/UnoErrors.h"

#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/PageNumberType.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/view/XViewSettingsSupplier.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <langinfo.h>

#include <initializer_list>
#include <mutex>
#include <vector>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

OUString toOUString(const QString &text)
{
    return OUString(reinterpret_cast<const sal_Unicode *>(text.utf16()), sal_Int32(text.size()));
}

css::beans::PropertyValue property(const char *name, const Any &value)
{
    css::beans::PropertyValue result;
    result.Name = OUString::createFromAscii(name);
    result.Value = value;
    return result;
}

Sequence<css::beans::PropertyValue> properties(std::initializer_list<css::beans::PropertyValue> list)
{
    return Sequence<css::beans::PropertyValue>(list.begin(), sal_Int32(list.size()));
}

template <typename Interface> Reference<Interface> require(const Reference<css::uno::XInterface> &object)
{
    Reference<Interface> result(object, UNO_QUERY);
    if (!result.is())
        throw UnoErrors::unsupportedMember();
    return result;
}

// This process's own UNO environment, bootstrapped once from the office's
// installation; it holds only the type and service registries, no office.
Reference<css::uno::XComponentContext> localContext()
{
    static std::once_flag once;
    static Reference<css::uno::XComponentContext> context;
    std::call_once(once, [] {
        try {
            const OUString programUrl = OUString::createFromAscii("file://" TARNIVO_OFFICE_PROGRAM_DIR);
            rtl::Bootstrap::set(
                OUString::createFromAscii("URE_BOOTSTRAP"),
                OUString::createFromAscii("vnd.sun.star.pathname:" TARNIVO_OFFICE_PROGRAM_DIR "/fundamentalrc"));
            context = cppu::defaultBootstrap_InitialComponentContext(programUrl + "/unorc");
        } catch (const cppu::BootstrapException &e) {
            qWarning("UNO bootstrap failed: %s",
                     qPrintable(QString(reinterpret_cast<const QChar *>(e.getMessage().getStr()),
                                        e.getMessage().getLength())));
        } catch (const css::uno::Exception &e) {
            qWarning("UNO bootstrap failed: %s",
                     qPrintable(QString(reinterpret_cast<const QChar *>(e.Message.getStr()), e.Message.getLength())));
        }
    });
    return context;
}

// Word's paragraph alignments and Writer's.
css::style::ParagraphAdjust toParagraphAdjust(qint32 alignment)
{
    switch (alignment) {
    case WordValues::kAlignLeft:
        return css::style::ParagraphAdjust_LEFT;
    case WordValues::kAlignCentre:
        return css::style::ParagraphAdjust_CENTER;
    case WordValues::kAlignRight:
        return css::style::ParagraphAdjust_RIGHT;
    case WordValues::kAlignJustify:
        return css::style::ParagraphAdjust_BLOCK;
    }
    throw UnoErrors::invalidArgument();
}

qint32 fromParagraphAdjust(const Any &value)
{
    // Writer hands ParaAdjust out as a short holding the enum's value.
    sal_Int32 adjust = 0;
    if (value.getValueTypeClass() == css::uno::TypeClass_ENUM) {
        adjust = *static_cast<const sal_Int32 *>(value.getValue());
    } else {
        sal_Int16 shortValue = 0;
        if (!(value >>= shortValue))
            throw UnoErrors::unsupportedMember();
        adjust = shortValue;
    }
    switch (css::style::ParagraphAdjust(adjust)) {
    case css::style::ParagraphAdjust_CENTER:
        return WordValues::kAlignCentre;
    case css::style::ParagraphAdjust_RIGHT:
        return WordValues::kAlignRight;
    case css::style::ParagraphAdjust_BLOCK:
    case css::style::ParagraphAdjust_STRETCH:
        return WordValues::kAlignJustify;
    default:
        return WordValues::kAlignLeft;
    }
}

// The fields of /proc/<pid>/stat after the name: state, parent, process group, …
QList<QByteArray> statFields(const QByteArray &pid)
{
    QFile stat(QByteArrayLiteral("/proc/") + pid + QByteArrayLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // "pid (name) state ...": the name may hold blanks and parentheses.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : line.sliced(close + 1).trimmed().split(' ');
}

// True once the process has ended: it is gone, or a zombie that nobody has reaped yet.
bool hasEnded(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return errno == ESRCH;
    const QList<QByteArray> fields = statFields(QByteArray::number(pid));
    return fields.isEmpty() || fields[0] == "Z" || fields[0] == "X";
}

// The process group of a process, or 0 when it cannot be told.
pid_t processGroupOf(qint64 pid)
{
    const QList<QByteArray> fields = statFields(QByteArray::number(pid));
    return fields.size() > 2 ? pid_t(fields[2].toInt()) : 0;
}

// True while a process of the group runs (one that has ended but is not yet reaped does not count).
bool groupIsRunning(pid_t group)
{
    const QByteArray wanted = QByteArray::number(group);
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!entry.front().isDigit())
            continue;
        const QList<QByteArray> fields = statFields(entry.toLatin1());
        if (fields.size() > 2 && fields[2] == wanted && fields[0] != "Z" && fields[0] != "X")
            return true;
    }
    return false;
}

// Lets time pass while the window goes on painting and its timers run. The user's
// clicks and keys wait, so that no second command starts inside this one.
void pause(int ms)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        QThread::msleep(ms);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Ends an office this program started and then gave up on, with every process
// it started in turn (the real office behind the soffice script, its helpers):
// they share the process group that a detached start gives it, a session of its
// own. Asked first, then made to. Nothing else is in that group: not the
// program, not an office the user or another program started.
void endStartedOffice(pid_t group)
{
    if (group <= 1 || group == ::getpgrp())
        return;
    for (const int signal : {SIGTERM, SIGKILL}) {
        if (::kill(-group, signal) != 0)
            return; // nothing left in it
        for (int waited = 0; waited < 2000 && groupIsRunning(group); waited += 50)
            pause(50);
        if (!groupIsRunning(group))
            return;
    }
}

} // namespace

LibreOfficeApplication::LibreOfficeApplication(OfficeOptions options) : m_options(std::move(options)) {}

LibreOfficeApplication::~LibreOfficeApplication() = default;

// Runs one operation and turns whatever UNO throws into a WordError.
template <typename Operation> auto LibreOfficeApplication::guarded(Operation &&operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (...) {
        throw UnoErrors::fromCurrentException();
    }
}

// The pipe name goes into a UNO URL and the office's command line: only plain name characters.
static bool isPlainPipeName(const QString &name)
{
    static const QRegularExpression kPipeName(QStringLiteral("^[A-Za-z0-9_]+$"));
    return kPipeName.match(name).hasMatch();
}

bool LibreOfficeApplication::attach()
{
    if (!isPlainPipeName(m_options.pipeName))
        return false;
    const Reference<css::uno::XComponentContext> local = localContext();
    if (!local.is())
        return false;
    try {
        const Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local);
        const Reference<css::uno::XInterface> remote = resolver->resolve(
            toOUString(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(m_options.pipeName)));
        Reference<css::uno::XComponentContext> context(remote, UNO_QUERY_THROW);
        m_desktop = css::frame::Desktop::create(context);
        m_context = context;
        return true;
    } catch (const css::uno::Exception &) {
        return false;
    }
}

bool LibreOfficeApplication::start()
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty() || !isPlainPipeName(m_options.pipeName) || !localContext().is())
        return false;

    QStringList arguments = {
        QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(m_options.pipeName),
        QStringLiteral("--norestore"),
        QStringLiteral("--nologo"),
        QStringLiteral("--nodefault"),
    };
    if (m_options.headless)
        arguments << QStringLiteral("--headless") << QStringLiteral("--invisible");
    if (!m_options.profileUrl.isEmpty())
        arguments << QStringLiteral("-env:UserInstallation=") + m_options.profileUrl;

    // Detached: the office outlives the program, as Word does. With a locale of
    // another character set it fails to save under a Chinese file name; a UTF-8
    // locale of the user's is kept, so that the office speaks the user's language.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QByteArray codeset = QByteArray(nl_langinfo(CODESET)).toUpper().replace("-", "");
    if (codeset != "UTF8")
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setProgram(office);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return false;
    const pid_t group = processGroupOf(pid);

    // Waits for the office to answer on its pipe. An office whose process has
    // ended never will, unless it handed its command line to an office already
    // running on the same profile, which then opens the pipe at once: after a
    // short grace the office counts as one that cannot start.
    constexpr qint64 kGraceAfterEndMs = 1000;
    QElapsedTimer waited;
    waited.start();
    qint64 endedAt = -1;
    while (!attach()) {
        const qint64 now = waited.elapsed();
        if (endedAt < 0 && pid > 0 && hasEnded(pid))
            endedAt = now;
        if (now >= m_options.startTimeoutMs || (endedAt >= 0 && now - endedAt >= kGraceAfterEndMs)) {
            // An office that does not answer in time is one that hangs: it would
            // stay for good, holding its profile, unseen.
            endStartedOffice(group);
            return false;
        }
        pause(50);
    }
    return true;
}

void LibreOfficeApplication::requireDesktop() const
{
    if (!m_desktop.is())
        throw UnoErrors::objectNotSet();
}

void LibreOfficeApplication::requireDocument() const
{
    if (!m_selection.is())
        throw UnoErrors::objectNotSet();
}

void LibreOfficeApplication::showDocumentWindow()
{
    const Reference<css::awt::XWindow> window = m_controller->getFrame()->getContainerWindow();
    if (window.is())
        window->setVisible(m_visible);
}

void LibreOfficeApplication::setVisible(bool visible)
{
    requireDesktop();
    guarded([&] {
        m_visible = visible;
        if (m_controller.is())
            showDocumentWindow();
    });
}

void LibreOfficeApplication::addDocument()
{
    requireDesktop();
    guarded([&] {
        const Reference<css::frame::XComponentLoader> loader = require<css::frame::XComponentLoader>(m_desktop);
        const Sequence<css::beans::PropertyValue> arguments = properties({property("Hidden", Any(!m_visible))});
        const Reference<css::lang::XComponent> component = loader->loadComponentFromURL(
            OUString::createFromAscii("private:factory/swriter"), OUString::createFromAscii("_blank"), 0, arguments);
        const Reference<css::text::XTextDocument> document = require<css::text::XTextDocument>(component);
        const Reference<css::frame::XController> controller = document->getCurrentController();
        if (!controller.is())
            throw UnoErrors::objectNotSet();
        const Reference<css::text::XTextViewCursorSupplier> cursors =
            require<css::text::XTextViewCursorSupplier>(controller);
        m_selection = cursors->getViewCursor();
        m_selectionProperties = require<css::beans::XPropertySet>(m_selection);
        // Each call is a round trip to the office: ask once for what every typing step needs.
        m_selectionText = m_selection->getText();
        m_controller = controller;
        m_document = document;
        showDocumentWindow();
    });
}

void LibreOfficeApplication::setViewType(qint32 type)
{
    requireDocument();
    guarded([&] {
        // Writer has two of Word's views: print layout and web layout.
        constexpr qint32 kWebLayoutView = 6;
        if (type != WordValues::kPrintLayoutView && type != kWebLayoutView)
            throw UnoErrors::invalidArgument();
        const Reference<css::view::XViewSettingsSupplier> supplier =
            require<css::view::XViewSettingsSupplier>(m_controller);
        supplier->getViewSettings()->setPropertyValue(OUString::createFromAscii("ShowOnlineLayout"),
                                                      Any(type == kWebLayoutView));
    });
}

void LibreOfficeApplication::setWindowState(qint32 state)
{
    requireDocument();
    guarded([&] {
        constexpr qint32 kNormal = 0;
        constexpr qint32 kMinimised = 2;
        const Reference<css::awt::XTopWindow2> window =
            require<css::awt::XTopWindow2>(m_controller->getFrame()->getContainerWindow());
        switch (state) {
        case kNormal:
            window->setIsMaximized(false);
            window->setIsMinimized(false);
            break;
        case WordValues::kWindowMaximised:
            window->setIsMaximized(true);
            break;
        case kMinimised:
            window->setIsMinimized(true);
            break;
        default:
            throw UnoErrors::invalidArgument();
        }
    });
}

qint32 LibreOfficeApplication::alignment()
{
    requireDocument();
    return guarded([&] {
        return fromParagraphAdjust(m_selectionProperties->getPropertyValue(OUString::createFromAscii("ParaAdjust")));
    });
}

void LibreOfficeApplication::setAlignment(qint32 alignment)
{
    requireDocument();
    guarded([&] {
        m_selectionProperties->setPropertyValue(OUString::createFromAscii("ParaAdjust"),
                                                Any(toParagraphAdjust(alignment)));
    });
}

void LibreOfficeApplication::addPageNumbers(qint32 alignment, bool firstPage)
{
    requireDocument();
    guarded([&] {
        const css::style::ParagraphAdjust adjust = toParagraphAdjust(alignment);

        // The page style of the selection's page stands for Word's first section.
        OUString styleName;
        m_selectionProperties->getPropertyValue(OUString::createFromAscii("PageStyleName")) >>= styleName;
        const Reference<css::style::XStyleFamiliesSupplier> families =
            require<css::style::XStyleFamiliesSupplier>(m_document);
        Reference<css::container::XNameAccess> pageStyles;
        families->getStyleFamilies()->getByName(OUString::createFromAscii("PageStyles")) >>= pageStyles;
        if (!pageStyles.is())
            throw UnoErrors::unsupportedMember();
        Reference<css::beans::XPropertySet> style;
        pageStyles->getByName(styleName) >>= style;
        if (!style.is())
            throw UnoErrors::unsupportedMember();

        style->setPropertyValue(OUString::createFromAscii("FooterIsOn"), Any(true));
        // A first page of its own, so that its footer stays empty unless asked for.
        style->setPropertyValue(OUString::createFromAscii("FirstIsShared"), Any(firstPage));

        const Reference<css::lang::XMultiServiceFactory> factory = require<css::lang::XMultiServiceFactory>(m_document);
        const auto addNumber = [&](const char *footerProperty) {
            Reference<css::text::XText> footer;
            style->getPropertyValue(OUString::createFromAscii(footerProperty)) >>= footer;
            if (!footer.is())
                throw UnoErrors::unsupportedMember();
            const Reference<css::text::XTextContent> field = require<css::text::XTextContent>(
                factory->createInstance(OUString::createFromAscii("com.sun.star.text.TextField.PageNumber")));
            const Reference<css::beans::XPropertySet> fieldProperties = require<css::beans::XPropertySet>(field);
            fieldProperties->setPropertyValue(OUString::createFromAscii("NumberingType"),
                                              Any(sal_Int16(css::style::NumberingType::ARABIC)));
            fieldProperties->setPropertyValue(OUString::createFromAscii("SubType"),
                                              Any(css::text::PageNumberType_CURRENT));
            const Reference<css::text::XTextCursor> cursor = footer->createTextCursor();
            cursor->gotoEnd(false);
            footer->insertTextContent(Reference<css::text::XTextRange>(cursor.get()), field, false);
            require<css::beans::XPropertySet>(cursor)->setPropertyValue(OUString::createFromAscii("ParaAdjust"),
                                                                        Any(adjust));
        };
        addNumber("FooterText");
    });
}

void LibreOfficeApplication::setFontSize(qint16 points)
{
    requireDocument();
    guarded([&] {
        // Chinese text takes the Asian height, so all three are set.
        const Any height = Any(float(points));
        m_selectionProperties->setPropertyValue(OUString::createFromAscii("CharHeight"), height);
        m_selectionProperties->setPropertyValue(OUString::createFromAscii("CharHeightAsian"), height);
        m_selectionProperties->setPropertyValue(OUString::createFromAscii("CharHeightComplex"), height);
    });
}

void LibreOfficeApplication::typeText(const QString &text)
{
    requireDocument();
    guarded([&] {
        // Plain text through the text API; a "\r" in it starts a new paragraph.
        m_selectionText->insertString(Reference<css::text::XTextRange>(m_selection.get()), toOUString(text), false);
    });
}

void LibreOfficeApplication::wholeStory()
{
    requireDocument();
    guarded([&] {
        m_selection->gotoStart(false);
        m_selection->gotoEnd(true);
    });
}

void LibreOfficeApplication::saveAs(const WordSaveOptions &options)
{
    requireDocument();
    guarded([&] {
        // Of SaveAs's arguments Writer has the file name, the format and the
        // password; the others are Writer's defaults already (no comment lock,
        // no embedded fonts, no forms data) or mean nothing to it (AOCE letter,
        // native picture format, recent files through the API).
        if (options.fileFormat != WordValues::kFileFormatDocument)
            throw UnoErrors::invalidArgument();
        std::vector<css::beans::PropertyValue> arguments = {
            property("FilterName", Any(OUString::createFromAscii("MS Word 97"))),
            property("Overwrite", Any(true)),
        };
        if (!options.password.isEmpty())
            arguments.push_back(property("Password", Any(toOUString(options.password))));
        const QString url = QUrl::fromLocalFile(options.fileName).toString(QUrl::FullyEncoded);
        require<css::frame::XStorable>(m_document)
            ->storeAsURL(toOUString(url),
                         Sequence<css::beans::PropertyValue>(arguments.data(), sal_Int32(arguments.size())));
    });
}
