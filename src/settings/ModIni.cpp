#include "settings/ModIni.h"

#include "common/CommandError.h"
#include "common/GbkText.h"
#include "common/ProgramFolder.h"
#include "gui/Ui.h"
#include "settings/PrivateProfile.h"

#include <QFileInfo>
#include <cstdlib>

namespace {

const QByteArray kReadDefault = QByteArrayLiteral("Failed");
constexpr qsizetype kReadBufferSize = 150;

ModIni::FatalErrorHandler &fatalHandler()
{
    static ModIni::FatalErrorHandler handler = [](int, const QString &description) {
        Ui::showMessage(nullptr, description, Ui::kProgramTitle);
        std::exit(EXIT_FAILURE);
    };
    return handler;
}

} // namespace

ModIni::ModIni(QString programFolder) : m_folder(std::move(programFolder)) {}

void ModIni::setFatalErrorHandler(FatalErrorHandler handler)
{
    fatalHandler() = std::move(handler);
}

QString ModIni::settingsPath() const
{
    return ProgramFolder::filePath(m_folder, ProgramFolder::kSettingsFileName);
}

bool ModIni::IniFileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool ModIni::WriteProfileString(const QString &section, const QString &key, const QString &value) const
{
    return PrivateProfile::write(settingsPath(), GbkText::encode(section), GbkText::encode(key),
                                 GbkText::encode(value));
}

QString ModIni::IniAccess(const QString &mode, const QString &section, const QString &key, const QVariant &value) const
{
    try {
        return access(mode, section, key, value);
    } catch (const CommandError &error) {
        fatalHandler()(error.number(), error.description());
    } catch (const std::bad_alloc &) {
        fatalHandler()(CommandError::OutOfMemory, QStringLiteral("内存不够"));
    } catch (const std::exception &error) {
        fatalHandler()(0, QString::fromLocal8Bit(error.what()));
    }
    return QString(); // reached only when a test's handler returns
}

QString ModIni::access(const QString &mode, const QString &section, const QString &key, const QVariant &value) const
{
    if (mode.isEmpty())
        return kErrorMode;
    if (section.isEmpty())
        return kErrorSection;
    if (key.isEmpty())
        return kErrorKey;

    const QString path = settingsPath();
    const QString word = mode.toUpper();

    if (word == u"WRITE") {
        if (value.isNull())
            return kErrorValue;
        if (!value.canConvert<QString>())
            throw CommandError::typeMismatch();
        const QString text = value.toString();
        if (text.isEmpty())
            return kErrorValue;
        // The outcome of the write is not examined.
        PrivateProfile::write(path, GbkText::encode(section), GbkText::encode(key), GbkText::encode(text));
        return QString();
    }

    if (word == u"GET") {
        const QByteArray buffer =
            PrivateProfile::read(path, GbkText::encode(section), GbkText::encode(key), kReadDefault, kReadBufferSize);
        if (buffer.startsWith(kReadDefault))
            return QString();
        return GbkText::decode(buffer);
    }

    return QString();
}
