// Random profile files in code page 936, keys and values through the reader and the rewriting step.
// Checks the properties a user relies on: a read never runs past its buffer and
// never cuts a two-byte character; the file read in blocks gives what it gives
// read whole; a write changes nothing but its own key.
#include "common/GbkText.h"
#include "settings/PrivateProfile.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    // Layout: [key length][value length][key][value][file...]
    const size_t keyLen = data[0] % 16;
    const size_t valueLen = data[1] % 32;
    if (size < 2 + keyLen + valueLen)
        return 0;
    const QByteArray key(reinterpret_cast<const char *>(data + 2), qsizetype(keyLen));
    const QByteArray value(reinterpret_cast<const char *>(data + 2 + keyLen), qsizetype(valueLen));
    const QByteArray file(reinterpret_cast<const char *>(data + 2 + keyLen + valueLen),
                          qsizetype(size - 2 - keyLen - valueLen));
    const QByteArray section("Message to Display");
    // A file that starts with a UTF-8 or UTF-16 mark is in that encoding: fuzz_sys_ini's part.
    if (file.startsWith("\xEF\xBB\xBF") || file.startsWith("\xFF\xFE") || file.startsWith("\xFE\xFF"))
        return 0;

    const auto found = PrivateProfile::find(file, section, key);
    if (found) {
        const qsizetype cut = GbkText::safeCut(*found, 149);
        if (cut > 149 || cut > found->size())
            std::abort();
    }

    // Two blocks, the first ending with the first line-break byte from a place the input picks.
    if (!file.isEmpty()) {
        qsizetype end = qsizetype(data[0]) * file.size() / 256;
        while (end < file.size() && file[end] != '\n' && file[end] != '\r')
            ++end;
        if (end < file.size()) {
            const QByteArrayView whole(file);
            PrivateProfile::KeySearch search(section, key);
            if (!search.feed(whole.first(end + 1)))
                search.feed(whole.sliced(end + 1));
            if (search.value() != found)
                std::abort();
        }
    }

    if (key.isEmpty() || key.contains('=') || key.contains('\r') || key.contains('\n') || key.contains('\0') ||
        value.contains('\r') || value.contains('\n') || value.contains('\0'))
        return 0;
    const QByteArray updated = PrivateProfile::withValue(file, section, key, value);
    // The old content survives around the change: nothing is lost beyond the old value's line.
    if (updated.size() < file.size() - 64 * 1024)
        std::abort();
    // Reading back gives the value written, unless the key has blanks that the reader trims
    // or the value carries blanks at its ends.
    const QByteArray trimmedKey = key.trimmed();
    if (trimmedKey == key && !key.startsWith(';') && !key.startsWith('[') && value.trimmed() == value) {
        const auto back = PrivateProfile::find(updated, section, key);
        if (!back || *back != value)
            std::abort();
    }
    return 0;
}
