#pragma once

#include "export/word/WordApplication.h"

#include <QObject>
#include <QString>

// How the office module reaches its office. The program passes the defaults
// (see OfficeModule::defaultOptions); tests and benchmarks give an office of
// their own a pipe and a profile of its own.
struct OfficeOptions
{
    // Name of the office's named pipe. Never a TCP port: the pipe lives in a
    // folder only its user can reach.
    QString pipeName;
    // file:// URL of the office's user profile; empty for the user's own.
    QString profileUrl;
    // Start the office without windows (no display, or under test).
    bool headless = false;
    // How long a started office may take to answer on its pipe.
    int startTimeoutMs = 20000;
};

// What the office module's plugin object offers: new, unattached applications.
class OfficeEngine
{
public:
    virtual ~OfficeEngine() = default;
    virtual WordApplication *createApplication(const OfficeOptions &options) = 0;
};

// The version goes up whenever WordApplication, WordError or OfficeOptions change shape: a module
// built against other headers is then not taken.
#define TarnivoOfficeEngine_iid "net.tarnivo.OfficeEngine/2"
Q_DECLARE_INTERFACE(OfficeEngine, TarnivoOfficeEngine_iid)
