#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

// One cookie as a browser reports it. `domain` with a leading dot also matches the domain's
// sub-domains; without one it matches that host only. `expiry` is in seconds since 1970 (UTC);
// 0 marks a session cookie, which lives only as long as the process.
struct CookieRecord {
    QByteArray name;
    QByteArray value;
    QByteArray domain;
    QByteArray path = "/";
    std::int64_t expiry = 0;
    bool secure = false;
    bool httpOnly = false;

    // True when the cookie has expired at `now` (seconds since 1970); a session cookie never has.
    bool ExpiredAt(std::int64_t now) const { return expiry != 0 && expiry <= now; }

    friend bool operator==(const CookieRecord &, const CookieRecord &) = default;
};

// The program's one cookie jar: the cookies every request sends and every reply fills, the
// cookies the login browser hands over, and the cookie file that keeps persistent ones between
// runs. Also the process's shared transport caches (DNS, TLS sessions) and the transport
// policy that tests may tighten (a CA file).
//
// The jar is ours, not libcurl's: the cookies live in this object under its own mutex. Each
// transfer is given a copy of them and afterwards hands back what its server set or deleted
// (see net/CookieExchange.h), so no cookie data is ever shared between two libcurl handles.
//
// A cookie is a key (domain, path, name) and its attributes; a later cookie with the same key
// replaces the earlier one. The jar accepts only cookies that it can write to the cookie file
// and read back unchanged; what libcurl would rewrite or drop on loading (a domain of dots
// only, an over-long line, fields with tabs or line breaks) is refused.
//
// Owned by the application state and handed by pointer to every CUrlSource; it must outlive
// them. Every member function may be called from any thread at any time, also while requests
// run on other threads. Session cookies (expiry 0) are never written to the file, nor are
// cookies given for this run only (ImportRunOnlyCookie).
class CookieStore {
public:
    // With a `cookieFile`, its cookies are loaded now and Save() writes back to it; the
    // destructor saves once more (unless there is no persistent cookie and no file yet). Without
    // one, nothing touches the disk.
    explicit CookieStore(const QString &cookieFile = QString());
    ~CookieStore();
    CookieStore(const CookieStore &) = delete;
    CookieStore &operator=(const CookieStore &) = delete;

    // Adds cookies given as lines of a Netscape cookie file, read as net/CookieFile.h reads
    // them. Blank lines, comment lines and malformed lines are skipped; a later line with the
    // same key replaces an earlier one; an expired line is taken (and so replaces) but never
    // sent. Returns the number of lines taken.
    int ImportNetscapeLines(const QByteArray &lines);
    // Adds one cookie, replacing one with the same domain, path and name. False when the jar
    // cannot keep it (empty name or domain, a tab, CR or LF in any field, or anything the
    // cookie file would not read back unchanged). An expired cookie is taken but never sent,
    // listed or saved.
    // A cookie imported so is the program's own: it is saved like one a server set, also when
    // its key was given for this run only before.
    bool ImportCookie(const CookieRecord &cookie);
    // Adds one cookie for this run only, as ImportCookie does, except that the cookie file
    // never gets it: its key (domain, path, name) stays out of every Save() and of the
    // destructor's save, also when a reply replaces or deletes the cookie later in the run.
    // For cookies the user hands over from a browser: the program's file must not take over a
    // browser session. A persistent cookie of the jar that it replaces is still saved as it
    // was. ImportCookie, RemoveCookie, ClearDomain and Clear end the mark of the keys they
    // touch. False when the jar cannot keep the cookie (as ImportCookie).
    bool ImportRunOnlyCookie(const CookieRecord &cookie);
    // True when ImportCookie would take `cookie`: a name and a domain, no tab or line break in
    // any field, an expiry of at least 0, and a cookie-file line that libcurl reads back as
    // exactly this record. Adds nothing.
    bool CanKeep(const CookieRecord &cookie) const;
    // Drops the cookie with exactly this key (the domain as Cookies() reports it, with its
    // leading dot for one that matches sub-domains; an empty path means "/"). False when the
    // jar holds no such cookie.
    bool RemoveCookie(const QByteArray &domain, const QByteArray &path, const QByteArray &name);
    // Drops every cookie of `domain` (compared without a leading dot and without letter case,
    // so ".example.org" and "example.org" name the same cookies; sub-domains are kept).
    // Returns how many were dropped.
    int ClearDomain(const QByteArray &domain);
    // Every cookie currently held, expired ones excluded, session cookies included; ordered by
    // domain, path and name.
    QList<CookieRecord> Cookies() const;
    // Drops every cookie.
    void Clear();

    // Loads the cookies of `path` in addition to those held (read by ReadCookieFile of
    // net/CookieFile.h: malformed lines and expired cookies are skipped). False when the file
    // cannot be read (a missing file is not an error for the constructor).
    bool Load(const QString &path);
    // Writes the persistent cookies to `path` (or the constructor's file when `path` is empty)
    // whole, with mode 0600 (owner read and write only: the file holds login sessions): a
    // temporary file in the same folder, then a rename. False when nothing could be written
    // or there is no file to write to.
    bool Save(const QString &path = QString()) const;
    // The constructor's cookie file; empty when none.

    // PEM file of trusted certificate authorities for https; empty means the system's store.
    void SetCaFile(const QString &path);
    QString CaFile() const;

    // A cookie line in the Netscape cookie-file form, without line end.
    static QByteArray NetscapeLine(const CookieRecord &cookie);

private:
    friend class CookieExchange;
    using Key = std::tuple<QByteArray, QByteArray, QByteArray>; // domain, path, name
    static Key KeyOf(const CookieRecord &cookie);
    // What Save() writes: the persistent, live cookies that are not for this run only, and the
    // ones those shadow. Ordered by key.
    QList<CookieRecord> SavedCookies() const;

    // The cookies held, expired ones included until they are looked at. Guarded by jarLock_.
    mutable std::mutex jarLock_;
    std::map<Key, CookieRecord> jar_;
    // Keys given for this run only, each with the persistent cookie of the jar it replaced
    // (saved in its stead), if there was one. Guarded by jarLock_.
    std::map<Key, std::optional<CookieRecord>> runOnly_;

    // libcurl state that stays out of this header: the share for DNS and TLS sessions and the
    // handle that checks cookies for the round trip through the file.
    struct CurlParts;
    std::unique_ptr<CurlParts> curl_;

    QString cookieFile_;
    mutable std::mutex policyLock_;
    QString caFile_;
};
