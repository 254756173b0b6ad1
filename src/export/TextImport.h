#pragma once

#include "sheet/ConfigurationSheet.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

// Reads a text export (电脑配置单.txt, or any file in its format) back into a sheet, so that a
// build kept as its export can be reopened: every row the export wrote, with its model and price,
// the quantity, the discount and the total. Exporting the sheet read gives the bytes read.
namespace TextImport {

// Larger files are no export of ours and are not read.
inline constexpr qsizetype kMaxBytes = 8 * 1024 * 1024;

// The sheet the bytes of an export hold (code page 936, or UTF-8 with its mark; lines ended with
// CR LF or LF), the rows it leaves out empty and both advice captions at their start texts; or
// nothing when the bytes are no export.
std::optional<ConfigurationSheet> ReadPuzzleBytes(QByteArrayView bytes);

// The sheet the export at path holds; or nothing, with why in the user's words: the file cannot
// be read, is a folder or no plain file, is too large, or is no export.
std::optional<ConfigurationSheet> ReadPuzzle(const QString &path, QString *why);

} // namespace TextImport
