#pragma once

#include "sheet/ConfigurationSheet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// The whole sheet as a small text file, for bringing it back after the program ended without
// closing (see SheetRecovery): every field, the empty ones too, so that a model without a price
// comes back as well. UTF-8, one "name=value" line a field in a fixed order between a first line
// that names the format and a last line "end"; a backslash, a line break and a carriage return in
// a value are written \\, \n and \r.
namespace SheetRecord {

// Files larger than this are no record of ours and are not read.
inline constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;

QByteArray encode(const ConfigurationSheet &sheet);

// The sheet a record holds; nothing for anything else: another format, a record cut short,
// a field missing, repeated, unknown or out of order, text that is not UTF-8, a field longer
// than a box holds.
std::optional<ConfigurationSheet> decode(QByteArrayView bytes);

} // namespace SheetRecord
