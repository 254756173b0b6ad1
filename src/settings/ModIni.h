#pragma once

#include "common/CommandError.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// The program's access to sys.ini in its folder: the catalogue of model names
// and the remembered appearance, all in the section "Message to Display".
class ModIni
{
public:
    explicit ModIni(QString programFolder);

    inline static const QString kSection = QStringLiteral("Message to Display");

    // Results of IniAccess for bad arguments.
    inline static const QString kErrorMode = QStringLiteral("ERROR MODE");
    inline static const QString kErrorSection = QStringLiteral("ERROR Secname");
    inline static const QString kErrorKey = QStringLiteral("ERROR Keyname");
    inline static const QString kErrorValue = QStringLiteral("ERROR KeyValue");

    // True when path names a regular file (a symbolic link to one counts). A
    // folder, a device or a path that cannot be examined counts as absent.
    static bool IniFileExists(const QString &path);

    // What one access gives back: the text, or the run-time error that stopped it (the text is then empty).
    struct Answer
    {
        QString text;
        std::optional<CommandError> failure;
    };

    // Reads ("GET") or writes ("WRITE") one key of sys.ini; mode words in any
    // letter case. Gives the value read, the empty text, or a marker result; a
    // run-time error inside it comes back as the answer's failure. It shows
    // nothing and ends nothing: what a failure does is the caller's to decide.
    Answer Access(const QString &mode, const QString &section, const QString &key,
                  const QVariant &value = QVariant()) const;

    // The text of Access(). A failure goes to the failure handler, which the program sets at
    // start to show the error and end, as the original ends on an error it does not trap.
    QString IniAccess(const QString &mode, const QString &section, const QString &key,
                      const QVariant &value = QVariant()) const;

    // The plain profile write that the first-run creation and the appearance
    // commands use: sets key=value in the section, creating what is needed.
    // Returns false when the file could not be written.
    bool WriteProfileString(const QString &section, const QString &key, const QString &value) const;

    // The path of sys.ini, formed anew on every call.
    QString settingsPath() const;
    const QString &programFolder() const { return m_folder; }

    // What IniAccess does with a failure; with none set, the failure is dropped and the text is empty.
    using FailureHandler = std::function<void(const CommandError &failure)>;
    static void setFailureHandler(FailureHandler handler);

private:
    QString readOrWrite(const QString &mode, const QString &section, const QString &key, const QVariant &value) const;

    QString m_folder;
};
