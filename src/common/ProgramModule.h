#pragma once

#include <QObject>
#include <QString>

// The program's own modules (the office bridge, the browser): Qt plugins in the program folder,
// loaded on first use, so that the program starts fast and runs where their outside libraries are
// missing. One loader serves both.
namespace ProgramModule {

// The module's root object, or null with the reason in *error when the file is missing or is no
// module. Every symbol is resolved as it loads, so that a module whose libraries are incomplete fails
// here rather than in the middle of its work. A module once loaded stays for the rest of the run: the
// engines in them keep threads of their own, and a browser engine cannot be unloaded.
QObject *load(const QString &path, QString *error);

// The module at path as the interface it implements (its name and version are checked); null, with
// the reason in *error, also when it implements another interface or another version of it. kind
// names the module in that reason ("an office module").
template <typename Interface> Interface *loadAs(const QString &path, const char *kind, QString *error)
{
    QObject *instance = load(path, error);
    auto *module = qobject_cast<Interface *>(instance);
    if (instance && !module)
        *error = QStringLiteral("%1: not %2").arg(path, QLatin1String(kind));
    return module;
}

} // namespace ProgramModule
