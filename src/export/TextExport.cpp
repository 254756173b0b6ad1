#include "export/TextExport.h"
#include "export/TextExportLayout.h"

#include "common/CommandError.h"
#include "common/GbkText.h"
#include "common/ProgramFolder.h"
#include "gui/Ui.h"

#include "settings/WholeFile.h"

#include <QMessageBox>

namespace TextExport {

namespace {

using namespace TextExportLayout;

// Lines laid out in characters: every character takes one column, whatever its
// display width, and a line is only turned into code page 936 at the end.
class LineWriter
{
public:
    void write(const QString &text)
    {
        m_text += text;
        m_column += columns(text);
    }

    // Blanks up to column n; when the line has already passed it, a new line
    // indented to that column.
    void blanksTo(int n)
    {
        if (m_column <= n) {
            m_text += QString(n - m_column, u' ');
        } else {
            m_text += kLineEnd + QString(n - 1, u' ');
        }
        m_column = n;
    }

    void endLine()
    {
        m_text += kLineEnd;
        m_column = 1;
    }

    const QString &text() const { return m_text; }

private:
    // One column per character; a character outside the basic plane (a
    // surrogate pair) is one character and is written as one "?".
    static int columns(const QString &text)
    {
        int count = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
                ++count;
        }
        return count;
    }

    QString m_text;
    int m_column = 1;
};

} // namespace

QByteArray ExportPuzzleBytes(const ConfigurationSheet &sheet)
{
    LineWriter out;
    for (const ComponentCategory &category : componentCategories()) {
        const QString &price = sheet.price(category.position);
        if (price.isEmpty())
            continue; // only priced rows are listed; the model is not looked at
        out.write(QString::fromUtf16(category.textLabel));
        out.blanksTo(category.textColumn);
        out.write(kYen + price);
        out.blanksTo(category.textColumn + kPriceColumnsToModel);
        out.write(sheet.model(category.position));
        out.endLine();
    }

    const QString *values[] = {&sheet.quantity, &sheet.discount, &sheet.total};
    for (size_t i = 0; i < kClosingLines.size(); ++i) {
        const ClosingLine &line = kClosingLines[i];
        out.write(QString::fromUtf16(line.label));
        out.blanksTo(kClosingValueColumn);
        out.write(QString::fromUtf16(line.before) + *values[i] + QString::fromUtf16(line.after));
        out.endLine();
    }
    return GbkText::encode(out.text());
}

void ExportPuzzle(QWidget *parent, const QString &programFolder, const ConfigurationSheet &sheet)
{
    const QString path = ProgramFolder::filePath(programFolder, kFileName);
    // A read-only list stays as it is: the export fails as opening it for output would.
    if (const int error = WholeFile::write(path, ExportPuzzleBytes(sheet)))
        throw WholeFile::writeError(error, path);
    Ui::showMessage(parent, QStringLiteral("文档已建立：") + path, QStringLiteral("Export"), QMessageBox::Information,
                    QMessageBox::Ok);
}

} // namespace TextExport
