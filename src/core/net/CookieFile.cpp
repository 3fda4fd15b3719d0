/*
 * Reads cookie files in the tab-separated layout libcurl reads, line by line, into CookieRecord
 * values. ParseCookieFileLine sorts one line into skipped, a cookie or malformed with a fault.
 * ReadCookieFile runs it over every line, marks cookies the jar cannot keep as refused, counts
 * expired lines, and lets a later line with the same domain, path and name replace the earlier
 * cookie in the earlier line's place, or drop it when the later line is expired.
 */
#include "net/CookieFile.h"

#include <map>
#include <optional>
#include <tuple>

namespace {

constexpr char kHttpOnlyPrefix[] = "#HttpOnly_";

// TRUE or FALSE in any letter case, as libcurl reads the flags.
bool ReadFlag(const QByteArray &field, bool &value)
{
    const QByteArray upper = field.toUpper();
    if (upper != "TRUE" && upper != "FALSE")
        return false;
    value = upper == "TRUE";
    return true;
}

bool ReadExpiry(const QByteArray &field, std::int64_t &expiry)
{
    // Only plain decimal digits pass, so a sign or a space fails, and toLongLong's ok flag catches
    // values too large for 64 bits.
    if (field.isEmpty())
        return false;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return false;
    }
    bool ok = false;
    expiry = field.toLongLong(&ok, 10);
    return ok;
}

CookieLine Malformed(CookieLineFault fault)
{
    CookieLine result;
    result.kind = CookieLineKind::Malformed;
    result.fault = fault;
    return result;
}

} // namespace

CookieLine ParseCookieFileLine(QByteArray line)
{
    // A file with CR LF endings, split on LF, leaves a CR at the end of each line.
    if (line.endsWith('\r'))
        line.chop(1);
    CookieLine result;
    bool httpOnly = false;
    // The HttpOnly prefix also starts with '#', so it must be tested before the comment case.
    if (line.startsWith(kHttpOnlyPrefix)) {
        httpOnly = true;
        line.remove(0, qsizetype(sizeof kHttpOnlyPrefix - 1));
    } else if (line.startsWith('#') || line.trimmed().isEmpty()) {
        return result; // a comment or a blank line
    }
    QList<QByteArray> f = line.split('\t');
    if (f.size() == 6)
        f.append(QByteArray()); // "name" without its tab: an empty value
    if (f.size() != 7)
        return Malformed(CookieLineFault::FieldCount);

    CookieRecord &c = result.cookie;
    bool subDomains = false;
    if (!ReadFlag(f[1], subDomains) || !ReadFlag(f[3], c.secure))
        return Malformed(CookieLineFault::Flag);
    if (!ReadExpiry(f[4], c.expiry))
        return Malformed(CookieLineFault::Expiry);
    c.domain = f[0];
    // The stored leading dot comes only from the subdomain flag: ".a.com" with FALSE stores
    // "a.com", "a.com" with TRUE stores ".a.com"; "." or "..a" is refused.
    if (c.domain.startsWith('.'))
        c.domain.remove(0, 1);
    if (c.domain.isEmpty() || c.domain.startsWith('.'))
        return Malformed(CookieLineFault::Domain);
    if (subDomains)
        c.domain.prepend('.');
    if (f[5].isEmpty())
        return Malformed(CookieLineFault::EmptyName);
    c.path = f[2].isEmpty() ? QByteArray("/") : f[2];
    c.name = f[5];
    c.value = f[6];
    c.httpOnly = httpOnly;
    result.kind = CookieLineKind::Cookie;
    return result;
}

CookieFileContents ReadCookieFile(const QByteArray &bytes, std::int64_t now, const CookieStore &jar)
{
    using Key = std::tuple<QByteArray, QByteArray, QByteArray>;
    CookieFileContents contents;
    // Where each key's cookie stands in `taken`; an expired later line empties its slot.
    std::map<Key, qsizetype> slots;
    QList<std::optional<CookieRecord>> taken;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Numbers count from 1 and include skipped lines, so each malformed entry names the file's
        // own line.
        const int number = int(i + 1);
        CookieLine line = ParseCookieFileLine(lines.at(i));
        if (line.kind == CookieLineKind::Skipped)
            continue;
        if (line.kind == CookieLineKind::Cookie && !jar.CanKeep(line.cookie)) {
            line.kind = CookieLineKind::Malformed;
            line.fault = CookieLineFault::Refused;
        }
        if (line.kind == CookieLineKind::Malformed) {
            contents.malformed.append({number, line.fault});
            continue;
        }
        const CookieRecord &cookie = line.cookie;
        const Key key{cookie.domain, cookie.path, cookie.name};
        const bool expired = cookie.ExpiredAt(now);
        if (expired)
            ++contents.expired;
        const auto slot = slots.find(key);
        if (slot != slots.end()) {
            // A slot emptied by an expired line stays in `slots`, so a still later live line with
            // the same key refills the first line's position.
            taken[slot->second] = expired ? std::nullopt : std::optional(cookie);
        } else if (!expired) {
            slots.emplace(key, taken.size());
            taken.append(cookie);
        }
    }
    // Slots emptied by expired lines are left out.
    for (const std::optional<CookieRecord> &cookie : taken) {
        if (cookie)
            contents.cookies.append(*cookie);
    }
    return contents;
}
