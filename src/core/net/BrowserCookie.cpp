#include "net/BrowserCookie.h"

#include <algorithm>

CookieRecord BrowserCookie(const QByteArray &name, const QByteArray &value, const QString &domain,
                           const QString &path, const QDateTime &expires, bool secure,
                           bool httpOnly)
{
    CookieRecord cookie;
    cookie.name = name;
    cookie.value = value;
    cookie.domain = domain.toUtf8();
    cookie.path = path.isEmpty() ? QByteArray("/") : path.toUtf8();
    // 0 stands for "session" in the jar, so a past expiry must not become 0.
    cookie.expiry = expires.isValid() ? std::max<std::int64_t>(1, expires.toSecsSinceEpoch()) : 0;
    cookie.secure = secure;
    cookie.httpOnly = httpOnly;
    return cookie;
}
