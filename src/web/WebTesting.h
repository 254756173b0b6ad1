#pragma once

#include "web/WebAddresses.h"

#include <QString>

// Hooks for tests and benchmarks only; the program itself never calls them.
namespace WebLookup::Testing {

// Points the window's fixed addresses somewhere else (a loopback server) until restoreAddresses().
void replaceAddresses(const SiteAddresses &addresses);
void restoreAddresses();

// The folder the browser module is loaded from; an empty text means the program's folder.
void setModuleFolder(const QString &folder);

// The program started for the web window's process; an empty text means this process's own executable.
void setWebWindowProgram(const QString &program);

} // namespace WebLookup::Testing
