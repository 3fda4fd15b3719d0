/*
 * Loads a browser-exported cookie file for one run. ReadCookieOption fetches the raw bytes up
 * front, with a size bound, so that any read problem becomes a usage error. GiveRunCookies later
 * parses those bytes against the current time, hands each good cookie to the store as run-only,
 * and reports on stderr what was skipped or dropped. The two calls share nothing but the bytes and
 * the file name the caller passes between them.
 */
#include "CookieOption.h"

#include "CliOutput.h"
#include "net/CookieFile.h"
#include "net/CookieStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A browser's cookie export is a few hundred KiB at most; this bounds a wrong file (a device,
// a disk image) without refusing any real one.
constexpr qint64 kMaxCookieFileBytes = 16 * 1024 * 1024;
// Malformed lines reported one by one; a file that is no cookie file at all is summed up.
constexpr int kReportedLines = 20;

QString FaultText(CookieLineFault fault)
{
    switch (fault) {
    case CookieLineFault::None:
        break;
    case CookieLineFault::FieldCount:
        return QStringLiteral("not 7 tab-separated fields");
    case CookieLineFault::Flag:
        return QStringLiteral("a flag is neither TRUE nor FALSE");
    case CookieLineFault::Expiry:
        return QStringLiteral("the expiry is not a number of seconds");
    case CookieLineFault::Domain:
        return QStringLiteral("no usable domain");
    case CookieLineFault::EmptyName:
        return QStringLiteral("no cookie name");
    case CookieLineFault::Refused:
        return QStringLiteral("a cookie that cannot be sent as written");
    }
    // This is reached for None and for any value outside the cases above.
    return QStringLiteral("not a cookie line");
}

QString Plural(qsizetype n, const char *one, const char *many)
{
    // For example, n = 1 with "expired cookie"/"expired cookies" gives "1 expired cookie", and n =
    // 3 gives "3 expired cookies".
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

std::optional<QByteArray> ReadCookieOption(const QString &file, QString &error)
{
    // A relative name resolves against the working folder, but the messages still quote the name
    // as the user gave it.
    const QString path = QDir::current().absoluteFilePath(file);
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("the cookie file '%1' is a folder").arg(file);
        return std::nullopt;
    }
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the cookie file '%1' cannot be read: %2")
                    .arg(file, input.errorString());
        return std::nullopt;
    }
    // One byte past the limit is read, so a file of exactly 16 MiB passes and a larger one is
    // detected without reading all of it.
    const QByteArray bytes = input.read(kMaxCookieFileBytes + 1);
    if (bytes.size() > kMaxCookieFileBytes) {
        error = QStringLiteral("the cookie file '%1' is larger than 16 MiB").arg(file);
        return std::nullopt;
    }
    // A read that stopped on an error still returns the bytes it got, so the device error is what
    // tells that case apart from a short file.
    if (input.error() != QFileDevice::NoError) {
        error = QStringLiteral("the cookie file '%1' cannot be read: %2")
                    .arg(file, input.errorString());
        return std::nullopt;
    }
    return bytes;
}

void GiveRunCookies(CookieStore &store, const QString &file, const QByteArray &bytes)
{
    const CookieFileContents contents =
        ReadCookieFile(bytes, QDateTime::currentSecsSinceEpoch(), store);
    const QString prefix = QStringLiteral("gleaner: ") + file;
    // Only the first kReportedLines faults are printed one by one. For example, 25 malformed lines
    // print 20 numbered lines and then "5 more malformed lines skipped as well".
    for (qsizetype i = 0; i < contents.malformed.size() && i < kReportedLines; ++i) {
        const CookieFileFault &fault = contents.malformed.at(i);
        WriteUtf8(stderr, prefix + QStringLiteral(":%1: not a cookie line (%2), skipped")
                                       .arg(fault.line)
                                       .arg(FaultText(fault.fault)));
    }
    if (contents.malformed.size() > kReportedLines) {
        WriteUtf8(stderr, prefix + QStringLiteral(": %1 skipped as well")
                                       .arg(Plural(contents.malformed.size() - kReportedLines,
                                                   "more malformed line", "more malformed lines")));
    }
    if (contents.expired > 0) {
        WriteUtf8(stderr,
                  prefix + QStringLiteral(": %1 dropped")
                               .arg(Plural(contents.expired, "expired cookie", "expired cookies")));
    }
    int given = 0;
    // Cookies that ImportRunOnlyCookie refuses are not counted, so the "given" figure can be lower
    // than the number of cookies parsed.
    for (const CookieRecord &cookie : contents.cookies)
        given += store.ImportRunOnlyCookie(cookie) ? 1 : 0;
    WriteUtf8(stderr,
              prefix + QStringLiteral(": %1 for this run").arg(Plural(given, "cookie", "cookies")));
}
