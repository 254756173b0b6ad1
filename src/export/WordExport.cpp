#include "export/WordExport.h"

#include "common/ProgramFolder.h"
#include "export/word/Header.h"
#include "export/word/OfficeModule.h"
#include "export/word/WordMessage.h"
#include "settings/WholeFile.h"

namespace WordExport {

void ExportWord(QWidget *parent, const QString &programFolder, const ConfigurationSheet &sheet, qint32 &WordExportPhase)
{
    ExportWordWith(parent, programFolder, sheet, WordExportPhase,
                   [] { return OfficeModule::create(ProgramFolder::current(), OfficeModule::defaultOptions()); });
}

void ExportWordWith(QWidget *parent, const QString &programFolder, const ConfigurationSheet &sheet,
                    qint32 &WordExportPhase, const ApplicationFactory &makeApplication)
{
    // Starting an office takes seconds; the window cannot answer meanwhile.
    BusyCursor busy;

    std::unique_ptr<WordApplication> word = makeApplication();
    if (!word || (!word->attach() && !word->start())) {
        showWordMessage(parent, kNoOfficeMessage);
        return;
    }

    try {
        word->setVisible(true);
        word->addDocument();
        word->setViewType(WordValues::kPrintLayoutView);
        word->setWindowState(WordValues::kWindowMaximised);

        WordExportPhase = 1;
        if (word->alignment() != WordValues::kAlignLeft)
            word->setAlignment(WordValues::kAlignLeft);

        WordExportPhase = 999;
        word->addPageNumbers(WordValues::kPageNumbersCentred, false);

        WordExportPhase = 11;
        word->setFontSize(12);

        typePriceList(parent, *word, sheet);

        // typePriceList leaves the whole document selected: every paragraph goes left.
        word->setAlignment(WordValues::kAlignLeft);

        WordSaveOptions options;
        options.fileName = ProgramFolder::filePath(programFolder, kFileName);
        // A read-only document stays as it is: saving over it fails, whoever runs the program.
        if (WholeFile::isReadOnly(options.fileName)) {
            const CommandError error = WholeFile::writeError(WholeFile::kReadOnlyFile, options.fileName);
            throw WordError(error.number(), error.description());
        }
        word->saveAs(options);
    } catch (const WordError &error) {
        showWordMessage(parent, QStringLiteral("Error - ") + QString::number(error.number()) + QStringLiteral(" - ") +
                                    error.description() + QStringLiteral(" in Word_format phase - ") + u' ' +
                                    QString::number(WordExportPhase));
    }
    // The office stays running with the document open; we keep no reference to it.
}

} // namespace WordExport
