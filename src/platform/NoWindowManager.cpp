#include "platform/Platform.h"

// A build without X11 support: there is no window manager to ask, and windows are placed by the
// frame Qt reports once they are shown.
namespace Platform {

std::optional<QMargins> frameBeforeShown(QWidget *)
{
    return std::nullopt;
}

} // namespace Platform
