// The login browser's cookies in the jar's form, and through the jar.

#include "net/BrowserCookie.h"
#include "QtPrint.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowserCookie, SessionPersistentAndPastExpiryKeepTheirMeaning)
{
    const QDateTime inAYear = QDateTime::currentDateTimeUtc().addYears(1);
    const CookieRecord session = BrowserCookie("sid", "v", QStringLiteral(".example.org"),
                                               QString(), QDateTime(), true, true);
    EXPECT_EQ(session.expiry, 0);
    EXPECT_EQ(session.path, "/");
    EXPECT_EQ(session.domain, ".example.org");
    EXPECT_TRUE(session.secure);
    EXPECT_TRUE(session.httpOnly);

    const CookieRecord persistent = BrowserCookie("stay", "1", QStringLiteral("example.org"),
                                                  QStringLiteral("/a"), inAYear, false, false);
    EXPECT_EQ(persistent.expiry, inAYear.toSecsSinceEpoch());
    EXPECT_EQ(persistent.path, "/a");
    EXPECT_EQ(persistent.domain, "example.org");

    // Before 1970: expired, not a session cookie.
    const CookieRecord old =
        BrowserCookie("old", "1", QStringLiteral("example.org"), QString(),
                      QDateTime::fromSecsSinceEpoch(-5000, Qt::UTC), false, false);
    EXPECT_GT(old.expiry, 0);

    CookieStore jar;
    ASSERT_TRUE(jar.ImportCookie(session));
    ASSERT_TRUE(jar.ImportCookie(persistent));
    EXPECT_TRUE(jar.ImportCookie(old));
    QList<QByteArray> names;
    for (const CookieRecord &cookie : jar.Cookies())
        names.append(cookie.name);
    // The expired one is held but never listed or sent.
    EXPECT_EQ(names, (QList<QByteArray>{"sid", "stay"}));
    // What the browser reports removed leaves the jar by the same key.
    EXPECT_TRUE(jar.RemoveCookie(session.domain, session.path, session.name));
    EXPECT_EQ(jar.Cookies().size(), 1);
}

} // namespace
