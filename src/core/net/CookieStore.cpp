/*
 * Keeps the cookie jar in a std::map under jarLock_ and connects it to libcurl in both directions.
 * CookieExchange copies the live cookies into each transfer's easy handle as Netscape lines, and
 * GiveBack compares the handle's cookie list with that copy to merge changes back. Every cookie
 * that enters the jar, whether imported or set by a server, first passes a round trip through the
 * private checker handle, so what NetscapeLine writes reads back unchanged. The libcurl share
 * carries only DNS and TLS sessions, guarded by 16 mutexes passed as its user data.
 */
#include "net/CookieStore.h"

#include "net/CookieExchange.h"
#include "net/CookieFile.h"
#include "net/CurlGlobal.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <array>
#include <optional>

namespace {

using LockArray = std::array<std::mutex, 16>;

// libcurl passes the kind of data it is about to touch, and the kind picks one of the 16 mutexes,
// so DNS and TLS session accesses never wait on each other. The access mode is ignored: readers
// and writers take the same exclusive lock.
void LockShared(CURL *, curl_lock_data data, curl_lock_access, void *locks)
{
    (*static_cast<LockArray *>(locks))[static_cast<std::size_t>(data) % 16].lock();
}

// Must pick the mutex by the same modulo as LockShared, or it would unlock a mutex that was never
// locked.
void UnlockShared(CURL *, curl_lock_data data, void *locks)
{
    (*static_cast<LockArray *>(locks))[static_cast<std::size_t>(data) % 16].unlock();
}

// A tab would split the field in a Netscape line and a CR or LF would end the line, so such a
// field cannot make the round trip.
bool HasLineBreakOrTab(const QByteArray &field)
{
    return field.contains('\t') || field.contains('\n') || field.contains('\r');
}

// The record as the jar keeps it: an empty path is "/".
CookieRecord Normalised(CookieRecord cookie)
{
    if (cookie.path.isEmpty())
        cookie.path = "/";
    return cookie;
}

// Each node holds one Netscape line, read by the same parser as the cookie file; nodes that are
// not cookie lines are dropped without a report.
QList<CookieRecord> ParseCurlList(curl_slist *list)
{
    QList<CookieRecord> result;
    for (curl_slist *item = list; item; item = item->next) {
        const CookieLine line = ParseCookieFileLine(QByteArray(item->data));
        if (line.kind == CookieLineKind::Cookie)
            result.append(line.cookie);
    }
    return result;
}

} // namespace

struct CookieStore::CurlParts {
    CURLSH *share = nullptr;
    // One lock per kind of shared data (curl_lock_data has fewer than 16 values).
    LockArray locks;
    // A cookie engine of its own that only checks cookies for the round trip; guarded by
    // checkLock. Never used for a transfer.
    std::mutex checkLock;
    // Set up in the constructor with CURLOPT_COOKIEFILE "", which turns on its cookie engine
    // without reading any file.
    CURL *checker = nullptr;

    // True when libcurl reads `cookie`'s line back as exactly `cookie`: then the cookie file
    // and every transfer see the cookie the jar holds.
    bool RoundTrips(const CookieRecord &cookie)
    {
        // libcurl drops an expired cookie at once; check the same cookie with a live expiry.
        CookieRecord probe = cookie;
        // For example, a cookie that expired at 1000 when now is 5000 is probed with expiry 91400
        // (5000 + 86400); the final comparison is against this probe.
        const std::int64_t now = QDateTime::currentSecsSinceEpoch();
        if (probe.ExpiredAt(now))
            probe.expiry = now + 86400;
        const QByteArray line = NetscapeLine(probe);
        std::lock_guard<std::mutex> guard(checkLock);
        // Empties the checker's jar so the list read back holds only the probe.
        curl_easy_setopt(checker, CURLOPT_COOKIELIST, "ALL");
        // A failing setopt counts as a cookie the jar cannot keep.
        if (curl_easy_setopt(checker, CURLOPT_COOKIELIST, line.constData()) != CURLE_OK)
            return false;
        curl_slist *list = nullptr;
        curl_easy_getinfo(checker, CURLINFO_COOKIELIST, &list);
        const QList<CookieRecord> back = ParseCurlList(list);
        curl_slist_free_all(list);
        // Empties the jar again so no probe stays in the checker until the next call.
        curl_easy_setopt(checker, CURLOPT_COOKIELIST, "ALL");
        // There must be exactly one cookie, equal in every field: a domain, path or flag that
        // libcurl rewrote, or a line it split, fails the check.
        return back.size() == 1 && back[0] == probe;
    }
};

CookieStore::CookieStore(const QString &cookieFile)
    : curl_(std::make_unique<CurlParts>()), cookieFile_(cookieFile)
{
    // The global init must come before curl_share_init and curl_easy_init.
    EnsureCurlGlobalInit();
    CURLSH *share = curl_share_init();
    curl_->share = share;
    // The lock functions and their user data are set before any data kind is shared.
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShared);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShared);
    curl_share_setopt(share, CURLSHOPT_USERDATA, &curl_->locks);
    // Cookies are deliberately not shared: libcurl does not support sharing them between
    // concurrent threads. Connections stay with each CUrlSource: libcurl 7.x documents its
    // shared connection cache as unsafe for concurrent threads.
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);

    curl_->checker = curl_easy_init();
    curl_easy_setopt(curl_->checker, CURLOPT_COOKIEFILE, "");

    // A missing file is not an error: the store starts empty, and the destructor creates the file
    // only when there is something to save.
    if (!cookieFile_.isEmpty() && QFile::exists(cookieFile_))
        Load(cookieFile_);
}

CookieStore::~CookieStore()
{
    // Nothing to keep and no file yet: no empty cookie file is left behind.
    if (!cookieFile_.isEmpty() && (!SavedCookies().isEmpty() || QFile::exists(cookieFile_)))
        Save();
    curl_easy_cleanup(curl_->checker);
    curl_share_cleanup(curl_->share);
}

// The sub-domains flag follows from the leading dot, the inverse of how the reader builds the
// domain: ".example.org" is written with TRUE and "example.org" with FALSE.
QByteArray CookieStore::NetscapeLine(const CookieRecord &c)
{
    QByteArray line;
    if (c.httpOnly)
        line += "#HttpOnly_";
    line += c.domain;
    line += c.domain.startsWith('.') ? "\tTRUE\t" : "\tFALSE\t";
    line += c.path.isEmpty() ? QByteArray("/") : c.path;
    line += c.secure ? "\tTRUE\t" : "\tFALSE\t";
    line += QByteArray::number(static_cast<qlonglong>(c.expiry));
    line += '\t' + c.name + '\t' + c.value;
    return line;
}

// An empty path keys as "/", as Normalised gives, so a cookie with path "" and one with "/" share
// a single entry.
CookieStore::Key CookieStore::KeyOf(const CookieRecord &cookie)
{
    return {cookie.domain, cookie.path.isEmpty() ? QByteArray("/") : cookie.path, cookie.name};
}

int CookieStore::ImportNetscapeLines(const QByteArray &lines)
{
    int taken = 0;
    // The input is split on LF only; the parser drops a trailing CR, so CR LF input reads the
    // same.
    for (const QByteArray &text : lines.split('\n')) {
        const CookieLine line = ParseCookieFileLine(text);
        // Only lines the jar took are counted; a well-formed line that CanKeep refuses is skipped
        // without a report.
        if (line.kind == CookieLineKind::Cookie && ImportCookie(line.cookie))
            ++taken;
    }
    return taken;
}

bool CookieStore::CanKeep(const CookieRecord &given) const
{
    // Normalised first, so an empty path is checked as "/", which is the form libcurl receives.
    const CookieRecord cookie = Normalised(given);
    if (cookie.name.isEmpty() || cookie.domain.isEmpty() || HasLineBreakOrTab(cookie.name) ||
        HasLineBreakOrTab(cookie.value) || HasLineBreakOrTab(cookie.domain) ||
        HasLineBreakOrTab(cookie.path) || cookie.expiry < 0)
        return false;
    // The round trip takes only checkLock, not jarLock_, so transfers reading the jar do not wait
    // on it.
    return curl_->RoundTrips(cookie);
}

bool CookieStore::ImportCookie(const CookieRecord &given)
{
    const CookieRecord cookie = Normalised(given);
    if (!CanKeep(cookie))
        return false;
    const Key key = KeyOf(cookie);
    std::lock_guard<std::mutex> guard(jarLock_);
    jar_.insert_or_assign(key, cookie);
    // Ends any run-only mark: the cookie becomes the program's own, its shadowed record is
    // forgotten, and Save writes this cookie.
    runOnly_.erase(key);
    return true;
}

bool CookieStore::ImportRunOnlyCookie(const CookieRecord &given)
{
    const CookieRecord cookie = Normalised(given);
    if (!CanKeep(cookie))
        return false;
    const Key key = KeyOf(cookie);
    std::lock_guard<std::mutex> guard(jarLock_);
    // The shadow is recorded only on the first run-only import of a key, so a second run-only
    // import cannot make the first run-only cookie the one that gets saved.
    if (!runOnly_.contains(key)) {
        // The file keeps what it had for this key.
        std::optional<CookieRecord> shadowed;
        const auto held = jar_.find(key);
        // A session cookie is never saved, so nothing is shadowed for it; the entry then holds
        // nullopt and the key stays out of Save entirely.
        if (held != jar_.end() && held->second.expiry != 0)
            shadowed = held->second;
        runOnly_.emplace(key, shadowed);
    }
    jar_.insert_or_assign(key, cookie);
    return true;
}

bool CookieStore::RemoveCookie(const QByteArray &domain, const QByteArray &path,
                               const QByteArray &name)
{
    // Only the path is normalised; the domain must match as given, with its dot and letter case.
    const Key key{domain, path.isEmpty() ? QByteArray("/") : path, name};
    std::lock_guard<std::mutex> guard(jarLock_);
    // The run-only mark ends even when no cookie is held under the key.
    runOnly_.erase(key);
    return jar_.erase(key) > 0;
}

int CookieStore::ClearDomain(const QByteArray &domain)
{
    // Strips every leading dot and lowercases, so "..Example.ORG" becomes "example.org";
    // "a.example.org" stays different and is kept.
    const auto bare = [](const QByteArray &d) {
        QByteArray b = d.toLower();
        while (b.startsWith('.'))
            b.remove(0, 1);
        return b;
    };
    const QByteArray target = bare(domain);
    int dropped = 0;
    std::lock_guard<std::mutex> guard(jarLock_);
    for (auto it = jar_.begin(); it != jar_.end();) {
        if (bare(it->second.domain) == target) {
            it = jar_.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    // Also ends the run-only marks of the domain, so their shadowed cookies are no longer saved;
    // only jar entries are counted in the result.
    std::erase_if(runOnly_,
                  [&](const auto &entry) { return bare(std::get<0>(entry.first)) == target; });
    return dropped;
}

QList<CookieRecord> CookieStore::Cookies() const
{
    // Expired cookies stay in jar_; they are filtered here, not erased.
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    QList<CookieRecord> result;
    std::lock_guard<std::mutex> guard(jarLock_);
    // The map's order on the key tuple gives the domain, path, name order.
    for (const auto &[key, cookie] : jar_) {
        if (!cookie.ExpiredAt(now))
            result.append(cookie);
    }
    return result;
}

void CookieStore::Clear()
{
    std::lock_guard<std::mutex> guard(jarLock_);
    jar_.clear();
    runOnly_.clear();
}

bool CookieStore::Load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const CookieFileContents contents =
        ReadCookieFile(file.readAll(), QDateTime::currentSecsSinceEpoch(), *this);
    // Each cookie is merged through ImportCookie, so a loaded key replaces a held one and ends its
    // run-only mark.
    for (const CookieRecord &cookie : contents.cookies)
        ImportCookie(cookie);
    // True once the file opened, even when it held no cookie.
    return true;
}

bool CookieStore::Save(const QString &path) const
{
    const QString target = path.isEmpty() ? cookieFile_ : path;
    if (target.isEmpty())
        return false;
    QByteArray text = "# Netscape HTTP Cookie File\n";
    for (const CookieRecord &cookie : SavedCookies())
        text += NetscapeLine(cookie) + '\n';
    // QSaveFile writes to a temporary file and renames it on commit, so a failed save leaves the
    // old file whole.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Login sessions: readable by the owner only, before any byte is written.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // Discards the temporary file; the old cookie file stays as it was.
        file.cancelWriting();
        return false;
    }
    file.write(text);
    // QSaveFile remembers a failed write, so commit then fails and the old file stays.
    return file.commit();
}

QList<CookieRecord> CookieStore::SavedCookies() const
{
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    // Session cookies (expiry 0) and expired cookies are never saved.
    const auto keep = [now](const CookieRecord &c) { return c.expiry != 0 && !c.ExpiredAt(now); };
    std::map<Key, CookieRecord> saved;
    {
        std::lock_guard<std::mutex> guard(jarLock_);
        for (const auto &[key, cookie] : jar_) {
            // Run-only keys are skipped here; their shadow is added below instead. The two loops
            // never add the same key.
            if (keep(cookie) && !runOnly_.contains(key))
                saved.emplace(key, cookie);
        }
        for (const auto &[key, shadowed] : runOnly_) {
            // A shadow is saved only while it is still live: one with expiry 100 is dropped when
            // now is 200.
            if (shadowed && keep(*shadowed))
                saved.emplace(key, *shadowed);
        }
    }
    QList<CookieRecord> result;
    for (const auto &[key, cookie] : saved)
        result.append(cookie);
    return result;
}

void CookieStore::SetCaFile(const QString &path)
{
    // The CA file has its own lock, so reading the policy never waits on cookie traffic.
    std::lock_guard<std::mutex> guard(policyLock_);
    caFile_ = path;
}

QString CookieStore::CaFile() const
{
    std::lock_guard<std::mutex> guard(policyLock_);
    return caFile_;
}

CookieExchange::CookieExchange(CookieStore *store, CURL *easy) : store_(store), easy_(easy)
{
    // The cookie engine is on even without a store, so a transfer without a store still keeps
    // cookies across its own redirects.
    curl_easy_setopt(easy_, CURLOPT_COOKIEFILE, "");
    if (!store_)
        return;
    // Only DNS and TLS sessions come through the share; cookies are copied in below.
    curl_easy_setopt(easy_, CURLOPT_SHARE, store_->curl_->share);
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    {
        // The snapshot is taken under the lock, and the lines are handed to libcurl after the lock
        // is released.
        std::lock_guard<std::mutex> guard(store_->jarLock_);
        for (const auto &[key, cookie] : store_->jar_) {
            if (!cookie.ExpiredAt(now))
                given_.emplace(key, cookie);
        }
    }
    // given_ holds exactly what the transfer received; GiveBack compares against it.
    for (const auto &[key, cookie] : given_)
        curl_easy_setopt(easy_, CURLOPT_COOKIELIST, CookieStore::NetscapeLine(cookie).constData());
}

void CookieExchange::GiveBack()
{
    if (!store_)
        return;
    curl_slist *list = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_COOKIELIST, &list);
    const QList<CookieRecord> after = ParseCurlList(list);
    curl_slist_free_all(list);

    std::map<CookieStore::Key, CookieRecord> changed;
    std::map<CookieStore::Key, CookieRecord> gone = given_;
    for (const CookieRecord &cookie : after) {
        const CookieStore::Key key = CookieStore::KeyOf(cookie);
        const auto was = given_.find(key);
        // A new key, or any field that differs from what was given, counts as changed.
        if (was == given_.end() || !(was->second == cookie))
            changed.insert_or_assign(key, cookie);
        // Whatever remains in gone is a cookie libcurl no longer lists.
        gone.erase(key);
    }
    // What a server set is checked outside the jar's lock; the check has a lock of its own.
    for (auto it = changed.begin(); it != changed.end();) {
        // A server cookie that would not read back unchanged is left out of the merge, and the jar
        // keeps what it had for that key.
        if (store_->curl_->RoundTrips(it->second))
            ++it;
        else
            it = changed.erase(it);
    }

    std::lock_guard<std::mutex> guard(store_->jarLock_);
    // runOnly_ is not touched, so a run-only key stays out of the file even when a reply replaces
    // its cookie.
    for (auto &[key, cookie] : changed)
        store_->jar_.insert_or_assign(key, cookie);
    // Deleted by a server (or expired): dropped only when the jar still holds what this
    // transfer was given, so a newer value from another thread survives.
    for (const auto &[key, cookie] : gone) {
        const auto held = store_->jar_.find(key);
        // For example, if another thread stored a newer value while this transfer ran, that value
        // differs from the copy in gone and is kept.
        if (held != store_->jar_.end() && held->second == cookie)
            store_->jar_.erase(held);
    }
}
