/*
 * Implements the cookies sub-command. Arguments are checked first. The program's own cookie file
 * is then loaded into a fresh CookieStore and either printed (tab-separated, or compact JSON, on
 * stdout) or cleared, wholly or for one domain, and saved back. A read or write failure gives exit
 * status 1 with a line on stderr; a faulty argument prints the usage text and gives 2.
 */
#include "CookiesCommand.h"

#include "CliOutput.h"
#include "model/GleanerState.h"
#include "net/CookieStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const char kCookiesUsage[] =
    "usage: gleaner cookies [--json]\n"
    "       gleaner cookies clear [DOMAIN]\n"
    "\n"
    "Lists the cookies the program keeps in cookies.txt in the working folder (the\n"
    "window's login, and what servers set): domain, name and expiry (ISO 8601 UTC,\n"
    "or session), one per line, or as one JSON object with --json. Values are never\n"
    "shown. clear forgets every cookie, or those of DOMAIN (sub-domains are kept),\n"
    "and says how many on stderr.\n"
    "Exit status: 0 done, 1 cookies.txt could not be read or written, 2 usage error.\n";

namespace {

int UsageError(const QString &what)
{
    return PrintUsageError(QStringLiteral("gleaner cookies"), what, kCookiesUsage);
}

// The expiry as ISO 8601 UTC; empty for a session cookie. Seconds beyond what a date can
// hold are shown as the number.
QString ExpiryText(std::int64_t expiry)
{
    // Zero is the store's mark for a session cookie.
    if (expiry == 0)
        return QString();
    const QDateTime when = QDateTime::fromSecsSinceEpoch(expiry, Qt::UTC);
    const QString text = when.isValid() ? when.toString(Qt::ISODate) : QString();
    // When the date is invalid or gives no text, the raw seconds are printed instead, so an expiry
    // with a date is never shown blank.
    return text.isEmpty() ? QString::number(expiry) : text;
}

void PrintCookies(const QList<CookieRecord> &cookies, bool json)
{
    if (!json) {
        for (const CookieRecord &cookie : cookies) {
            const QString expiry = ExpiryText(cookie.expiry);
            // Prints one line per cookie, in the store's order; a session cookie shows the word
            // "session" where a date would be.
            WriteUtf8(stdout, QString::fromUtf8(cookie.domain) + QLatin1Char('\t') +
                                  QString::fromUtf8(cookie.name) + QLatin1Char('\t') +
                                  (expiry.isEmpty() ? QStringLiteral("session") : expiry));
        }
        return;
    }
    QJsonArray list;
    for (const CookieRecord &cookie : cookies) {
        QJsonObject object;
        object.insert(QStringLiteral("domain"), QString::fromUtf8(cookie.domain));
        object.insert(QStringLiteral("name"), QString::fromUtf8(cookie.name));
        object.insert(QStringLiteral("path"), QString::fromUtf8(cookie.path));
        const QString expiry = ExpiryText(cookie.expiry);
        object.insert(QStringLiteral("expires"),
                      expiry.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(expiry));
        object.insert(QStringLiteral("secure"), cookie.secure);
        object.insert(QStringLiteral("httpOnly"), cookie.httpOnly);
        list.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("cookies"), list);
    // The compact form puts the whole object on one stdout line, even with no cookies:
    // {"cookies":[]}.
    WriteUtf8(stdout, QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)));
}

} // namespace

int RunCookiesCommand(const QStringList &args)
{
    // Only a first argument of exactly "clear" selects clearing. Anything else, including "clear"
    // in a later position, goes through the --json loop and is refused unless it is --json.
    const bool clear = args.value(0) == QLatin1String("clear");
    bool json = false;
    QString domain;
    if (clear) {
        if (args.size() > 2)
            return UsageError(QStringLiteral("clear takes at most one DOMAIN"));
        domain = args.value(1);
        // A second argument that is empty or starts with a dash is refused, so an option is never
        // taken for a domain. With no second argument, domain stays empty and every cookie is
        // cleared.
        if (args.size() == 2 && (domain.isEmpty() || domain.startsWith(QLatin1String("-"))))
            return UsageError(QStringLiteral("'%1' is not a domain").arg(domain));
    } else {
        for (const QString &arg : args) {
            if (arg == QLatin1String("--json"))
                json = true;
            else
                return UsageError(QStringLiteral("unknown argument '%1'").arg(arg));
        }
    }

    // Loaded without binding the store to the file: listing writes nothing, and clearing
    // writes once, below.
    const QString file = GleanerState::CookieFileIn(QDir::currentPath());
    const QString shown = QDir::toNativeSeparators(file);
    CookieStore store;
    // A missing file is not an error: the store stays empty, listing prints nothing, and clearing
    // forgets 0 cookies.
    if (QFile::exists(file) && !store.Load(file)) {
        WriteUtf8(stderr, QStringLiteral("gleaner cookies: %1 could not be read").arg(shown));
        return 1;
    }
    if (!clear) {
        PrintCookies(store.Cookies(), json);
        return 0;
    }

    qsizetype forgotten = 0;
    if (domain.isEmpty()) {
        // The count is taken before Clear empties the store.
        forgotten = store.Cookies().size();
        store.Clear();
    } else {
        forgotten = store.ClearDomain(domain.toUtf8());
    }
    // The file is saved only when it already exists, so clearing never creates a cookie file where
    // there was none.
    if (QFile::exists(file) && !store.Save(file)) {
        WriteUtf8(stderr, QStringLiteral("gleaner cookies: %1 could not be written").arg(shown));
        return 1;
    }
    WriteUtf8(stderr, QStringLiteral("gleaner cookies: %1 %2 forgotten")
                          .arg(forgotten)
                          .arg(QLatin1String(forgotten == 1 ? "cookie" : "cookies")));
    return 0;
}
