// The text export read back into a sheet, two ways:
// - any file given to "reopen": refused, or a sheet whose export reads back as the same sheet and
//   exports to the same bytes again;
// - a sheet made from the input (its fields cut at byte 0x01, as UTF-8; without line breaks,
//   which a box does not hold): its export reads back, and exporting that gives the same bytes.
#include "export/TextExport.h"
#include "export/TextImport.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

void mustRoundTrip(const QByteArray &exported)
{
    const std::optional<ConfigurationSheet> back = TextImport::ReadPuzzleBytes(exported);
    if (!back || TextExport::ExportPuzzleBytes(*back) != exported)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<ConfigurationSheet> sheet = TextImport::ReadPuzzleBytes(bytes))
        mustRoundTrip(TextExport::ExportPuzzleBytes(*sheet));

    ConfigurationSheet made;
    QList<QString *> fields;
    for (int row = 1; row <= kCategoryCount; ++row) {
        fields.append(&made.price(row));
        fields.append(&made.model(row));
    }
    fields.append(&made.quantity);
    fields.append(&made.discount);
    fields.append(&made.total);
    const QList<QByteArray> parts = bytes.split('\x01');
    for (qsizetype i = 0; i < parts.size() && i < fields.size(); ++i) {
        QString text = QString::fromUtf8(parts[i]);
        text.replace(u'\r', u' ').replace(u'\n', u' ');
        *fields[i] = text;
    }
    mustRoundTrip(TextExport::ExportPuzzleBytes(made));
    return 0;
}
