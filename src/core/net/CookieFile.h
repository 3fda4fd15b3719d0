#pragma once

// Reading cookie files in the Netscape form that libcurl, wget and the browsers' export
// extensions write ("cookies.txt"): one cookie per line, seven fields separated by tabs:
//
//   domain  sub-domains flag  path  secure flag  expiry  name  value
//
// "#HttpOnly_" right before the domain marks an HTTP-only cookie (that line is not a comment);
// any other line starting with "#" is a comment; blank lines are skipped; lines end with LF or
// CR LF. The flags are TRUE or FALSE in any letter case. The expiry is in seconds since 1970
// (UTC), 0 for a session cookie. A line of six fields is a cookie with an empty value: libcurl
// reads it so, and an editor that strips trailing white space turns "name<TAB>" into it.
//
// The sub-domains flag decides how the cookie matches, as it does for libcurl: the record's
// domain is the file's domain without a leading dot, with one put back when the flag is TRUE
// (see CookieRecord). So "example.org<TAB>TRUE" and ".example.org<TAB>TRUE" both give
// ".example.org", and ".example.org<TAB>FALSE" gives the host-only "example.org".
//
// Pure functions, callable from any thread.

#include "net/CookieStore.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

// What one line holds.
enum class CookieLineKind {
    Cookie,  // a cookie line, read into the record
    Skipped, // a blank or comment line
    Malformed,
};

// Why a line is not a cookie.
enum class CookieLineFault {
    None,
    FieldCount, // not six or seven tab-separated fields
    Flag,       // a flag other than TRUE or FALSE
    Expiry,     // an expiry that is not a decimal number of seconds (negative, text, overflow)
    Domain,     // no domain, or one that still begins with a dot after the one a file may give
    EmptyName,  // no name
    Refused,    // well formed, but the jar cannot keep it (CookieStore::CanKeep)
};

struct CookieLine {
    CookieLineKind kind = CookieLineKind::Skipped;
    CookieLineFault fault = CookieLineFault::None;
    CookieRecord cookie; // meaningful for kind Cookie
};

// Reads one line (without its LF; a trailing CR is dropped). The record's path is "/" when the
// file gives none. Does not ask the jar; CookieLineFault::Refused never comes from here.
CookieLine ParseCookieFileLine(QByteArray line);

// A malformed line of a cookie file: its 1-based number and why.
struct CookieFileFault {
    int line = 0;
    CookieLineFault fault = CookieLineFault::None;

    friend bool operator==(const CookieFileFault &, const CookieFileFault &) = default;
};

// What a cookie file holds.
struct CookieFileContents {
    // The cookies to take, in the order of their first line; of two lines with the same key
    // (domain, path, name) the later one wins, as when the lines are imported one by one: an
    // expired later line removes the earlier cookie. Every one is live at `now` and kept
    // unchanged by the jar that checked it.
    QList<CookieRecord> cookies;
    // Cookie lines dropped because they expired (expiry > 0 and at or before `now`).
    int expired = 0;
    // The malformed lines, skipped; ascending line numbers.
    QList<CookieFileFault> malformed;
};

// Reads a whole cookie file. `now` is the time in seconds since 1970 that decides which
// cookies have expired. `jar` only checks what it would keep (CookieStore::CanKeep); nothing
// is added to it. Callable from any thread.
CookieFileContents ReadCookieFile(const QByteArray &bytes, std::int64_t now,
                                  const CookieStore &jar);
