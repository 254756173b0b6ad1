#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The rules the web window keeps for what a user types and what a site suggests. Outside input goes
// through them before it reaches the browser engine or the disk; they need nothing but Qt Core.
namespace WebInput {

// The address the address box opens for a typed text (blank text -> about:blank; "www.zol.com.cn" ->
// http://www.zol.com.cn), or nothing when the text is no address or its scheme is not one the box opens
// (only http, https, file, and about:blank).
std::optional<QUrl> addressToOpen(const QString &typed);

// A plain file name made from the name a server or a URL suggests for a download: no folder part
// (/ \ ..), no control characters, no leading or trailing dots or blanks, no leading ":" or "~" (read
// as a resource or a home folder), never empty (a fallback name when nothing is left).
QString plainFileName(const QString &suggested);

// The name offered when the user keeps a page: its title with the characters a file name cannot hold
// replaced, then made plain as above, ending in the given extension (".mhtml").
QString pageFileName(const QString &title, const QString &extension);

// The name offered when nothing else is left of a suggestion.
inline const QString kFallbackName = QStringLiteral("下载文件");
// The name the engine gives a download that nothing named (no name from the server, none in the
// address), which kFallbackName replaces.
inline const QString kEngineFallbackName = QStringLiteral("qwe_download");

} // namespace WebInput
