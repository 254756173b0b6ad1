// The office module's entry point, found by the program's module loader (ProgramModule).

#include "export/word/OfficeOptions.h"
#include "export/word/libreoffice/LibreOfficeApplication.h"

#include <QObject>

class LibreOfficeEngine : public QObject, public OfficeEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TarnivoOfficeEngine_iid)
    Q_INTERFACES(OfficeEngine)
public:
    WordApplication *createApplication(const OfficeOptions &options) override
    {
        return new LibreOfficeApplication(options);
    }
};

#include "Module.moc"
