#pragma once

#include <QStringList>

// `gleaner cookies [--json]` lists the cookies the program keeps (cookies.txt in the working
// folder, the window's): one "domain<TAB>name<TAB>expiry" line per cookie, the expiry in ISO
// 8601 UTC or "session", or with --json one object {"cookies": [{"domain", "name", "path",
// "expires" (ISO 8601 UTC, null for a session cookie), "secure", "httpOnly"}]}. Values are
// never shown: they are login sessions. Nothing is written.
//
// `gleaner cookies clear [DOMAIN]` forgets every cookie, or those of DOMAIN
// (CookieStore::ClearDomain: letter case and a leading dot do not matter, sub-domains stay),
// writes the file whole and says on stderr how many were forgotten.
//
// `args` are the arguments after "cookies". Main thread, with a QCoreApplication. Answers the
// exit status: 0 done, 1 the cookie file could not be read or written, 2 usage error.
int RunCookiesCommand(const QStringList &args);

extern const char kCookiesUsage[];
