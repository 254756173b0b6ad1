// Any file where a sheet record should be: it is refused, or it holds a sheet that, written again,
// is the same file byte for byte (the record has one way of writing each sheet).
#include "sheet/SheetRecord.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<ConfigurationSheet> sheet = SheetRecord::decode(bytes);
    if (sheet && SheetRecord::encode(*sheet) != bytes)
        std::abort();
    return 0;
}
