#pragma once

#include <QString>

// The program's author, shown in the About box; the home page is also the
// web window's "我的主页".
namespace Author {
inline const QString kName = QStringLiteral("陈知远");
inline const QString kQQ = QStringLiteral("408151623");
// Written without a scheme, as the About box shows it.
inline const QString kHomePage = QStringLiteral("www.tarnivo.net");
inline const QString kMail = QStringLiteral("author@tarnivo.net");
// An address written without a scheme, as the About box shows one, made one a browser can open.
inline QString browserAddress(const QString &address)
{
    return address.contains(QStringLiteral("://")) ? address : QStringLiteral("http://") + address;
}
// The home page as an address a browser can open.
inline QString homePageUrl()
{
    return browserAddress(kHomePage);
}
} // namespace Author
