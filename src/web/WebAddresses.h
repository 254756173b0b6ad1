#pragma once

#include <QString>
#include <array>

namespace WebLookup {

// The site buttons across the top of the web window, Command1 .. Command6.
inline constexpr int kSiteCount = 6;
// The last of them, "硬件网址集", is also the page the window opens on.
inline constexpr int kStartSite = kSiteCount - 1;

// The window's fixed addresses: one for each site button, and the home page.
struct SiteAddresses
{
    std::array<QString, kSiteCount> sites;
    QString home;

    const QString &startPage() const { return sites[kStartSite]; }
};

// The program's own table.
const SiteAddresses &fixedAddresses();

// The table the window uses: the program's own, unless a test has put another in its place.
const SiteAddresses &currentAddresses();

} // namespace WebLookup
