#pragma once

#include "net/CookieStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A cookie as the login browser reports it, in the jar's form: the domain as the browser
// keeps it (a leading dot for one that also matches sub-domains, none for a host-only
// cookie), an empty path as "/", and an invalid `expires` for a session cookie (expiry 0). A
// time at or before 1970 is kept as expired rather than as a session cookie. Any thread.
CookieRecord BrowserCookie(const QByteArray &name, const QByteArray &value, const QString &domain,
                           const QString &path, const QDateTime &expires, bool secure,
                           bool httpOnly);
