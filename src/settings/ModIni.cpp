/*
 * Gives the program's folder its sys.ini access. Access checks the arguments, acts on the mode
 * word through PrivateProfile with names and values in code page 936, and turns exceptions into
 * the answer's failure. IniAccess hands that failure to a handler held in a function-local static,
 * so the handler setFailureHandler sets is shared by every ModIni.
 */
#include "settings/ModIni.h"

#include "common/GbkText.h"
#include "common/ProgramFolder.h"
#include "settings/PrivateProfile.h"

#include <QFileInfo>

namespace {

// A read that finds nothing returns this default. GET tests for it as a prefix, so a stored value
// that begins with "Failed" also reads as empty.
const QByteArray kReadDefault = QByteArrayLiteral("Failed");
// PrivateProfile::read keeps at most this size less one byte, 149, and cuts the value at a whole
// GBK character.
constexpr qsizetype kReadBufferSize = 150;

ModIni::FailureHandler &failureHandler()
{
    static ModIni::FailureHandler handler;
    return handler;
}

} // namespace

ModIni::ModIni(QString programFolder) : m_folder(std::move(programFolder)) {}

void ModIni::setFailureHandler(FailureHandler handler)
{
    failureHandler() = std::move(handler);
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

ModIni::Answer ModIni::Access(const QString &mode, const QString &section, const QString &key,
                              const QVariant &value) const
{
    try {
        return {readOrWrite(mode, section, key, value), std::nullopt};
    } catch (const CommandError &error) {
        return {QString(), error};
    } catch (const std::bad_alloc &) {
        // bad_alloc derives from std::exception, so it must be caught first to get its own error
        // code.
        return {QString(), CommandError(CommandError::OutOfMemory, QStringLiteral("内存不够"))};
    } catch (const std::exception &error) {
        // Any other standard exception gets code 0 and its message decoded as local 8-bit text.
        return {QString(), CommandError(0, QString::fromLocal8Bit(error.what()))};
    }
}

QString ModIni::IniAccess(const QString &mode, const QString &section, const QString &key, const QVariant &value) const
{
    Answer answer = Access(mode, section, key, value);
    if (answer.failure && failureHandler())
        failureHandler()(*answer.failure);
    return answer.text;
}

QString ModIni::readOrWrite(const QString &mode, const QString &section, const QString &key,
                            const QVariant &value) const
{
    // The checks run in the order mode, section, key, so the first empty argument chooses the
    // marker.
    if (mode.isEmpty())
        return kErrorMode;
    if (section.isEmpty())
        return kErrorSection;
    if (key.isEmpty())
        return kErrorKey;

    const QString path = settingsPath();
    const QString word = mode.toUpper();

    if (word == u"WRITE") {
        // A null or empty value gives a marker, but a value that cannot become text throws, and
        // Access reports that as a failure.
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

    // A mode word that is neither GET nor WRITE gives the empty text; kErrorMode is returned only
    // for an empty mode.
    return QString();
}
