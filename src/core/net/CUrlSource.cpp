/*
 * Fetches one HTTP or HTTPS address with libcurl, either into memory or into a target file, with
 * retries and a stop check. Request repeats RequestOnce up to request.tries times with a pause
 * between attempts. RequestOnce checks the address, builds the header list and drives an easy
 * handle on a multi handle kept for the object's life, so that every wait is bounded by the
 * connect or read timeout. libcurl's callbacks reach a Transfer on the stack, which follows the
 * reply's header blocks, enforces size limits and stores the body. The results land in failure_,
 * body_, headerText_ and compressed_, which GetText turns into text.
 */
#include "net/CUrlSource.h"

#include "net/CookieExchange.h"
#include "net/CookieStore.h"
#include "net/CurlGlobal.h"
#include "text/TextScan.h"
#include "text/TextToolkit.h"

#include "net/PartFile.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

const char *const CUrlSource::kAgentText =
    "User-Agent:Mozilla/5.0 (Windows NT 5.1) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/38.0.2125.104 Safari/537.36";

namespace {

using Clock = std::chrono::steady_clock;

struct CurlUrlFree {
    void operator()(CURLU *u) const { curl_url_cleanup(u); }
};
struct CurlEasyFree {
    void operator()(CURL *e) const { curl_easy_cleanup(e); }
};
struct CurlListFree {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
struct CurlTextFree {
    void operator()(char *p) const { curl_free(p); }
};

// The kind of failure of a finished transfer whose result is `code` (not one of our own
// refusals).
void ClassifyTransportError(CURLcode code, NetFailure &failure)
{
    // Maps libcurl result codes onto the program's failure kinds. The TLS kind and the general
    // transport kind also keep libcurl's own error text as their detail.
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        failure.kind = NetFailureKind::BadAddress;
        return;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        failure.kind = NetFailureKind::HostNotFound;
        return;
    case CURLE_COULDNT_CONNECT:
        failure.kind = NetFailureKind::CouldNotConnect;
        return;
    case CURLE_OPERATION_TIMEDOUT:
        failure.kind = NetFailureKind::TimedOut;
        return;
    case CURLE_TOO_MANY_REDIRECTS:
        failure.kind = NetFailureKind::TooManyRedirects;
        return;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
        failure.kind = NetFailureKind::Tls;
        failure.detail = QString::fromUtf8(curl_easy_strerror(code));
        return;
    case CURLE_OK:
        // The transfer ended without a complete reply header block.
        failure.kind = NetFailureKind::Transport;
        failure.detail = QStringLiteral("no complete reply");
        return;
    default:
        failure.kind = NetFailureKind::Transport;
        failure.detail = QString::fromUtf8(curl_easy_strerror(code));
        return;
    }
}

// Host and port of the address `easy` was fetching last (the hop that failed).
void SetFailedHost(CURL *easy, NetFailure &failure)
{
    // Reads the last effective address from the handle and parses it with libcurl's URL API. Any
    // step that fails leaves host and port as they were.
    char *effective = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK || !effective)
        return;
    std::unique_ptr<CURLU, CurlUrlFree> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, effective, 0) != CURLUE_OK)
        return;
    char *part = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
        failure.host = QString::fromUtf8(part);
        curl_free(part);
    }
    part = nullptr;
    // CURLU_DEFAULT_PORT yields the scheme's port when the address names none, for example 80 for
    // http.
    if (curl_url_get(url.get(), CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK && part) {
        failure.port = QByteArray(part).toInt();
        curl_free(part);
    }
}

// Escapes `url` the way a browser does before sending it: before the query every byte that
// may not stand in an address (controls, space, non-ASCII, " < > \ ^ ` { | }) becomes %XX, with
// existing escapes kept; the query and fragment keep their characters, except the bytes that
// cannot travel in a request line at all (controls, space, non-ASCII).
QByteArray BrowserEscapedUrl(const QString &url)
{
    const QByteArray raw = url.trimmed().toUtf8();
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(raw.size() + 16);
    bool inQuery = false;
    for (const char ch : raw) {
        const auto b = static_cast<unsigned char>(ch);
        // Once a "?" or "#" is seen, everything after it counts as query or fragment; the marker
        // itself is copied unchanged.
        if (ch == '?' || ch == '#')
            inQuery = true;
        bool escape = b <= 0x20 || b >= 0x7F;
        if (!inQuery && !escape)
            escape = std::memchr("\"<>\\^`{|}", ch, 9) != nullptr;
        if (escape) {
            out += '%';
            // Two upper-case hex digits from the high and low nibble: byte 0xC3 gives "%C3".
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// The header line `line` names the field `name` (case-insensitive).
bool NamesField(QByteArrayView line, QByteArrayView name)
{
    // The name must be followed at once by a colon, so "Content-Length:" matches but
    // "Content-Length :" does not. The size check keeps the colon's position inside the line.
    return line.size() > name.size() && line[name.size()] == ':' &&
           qstrnicmp(line.data(), name.data(), name.size()) == 0;
}

bool HasField(const QList<QByteArray> &lines, QByteArrayView name)
{
    return std::any_of(lines.begin(), lines.end(),
                       [name](const QByteArray &line) { return NamesField(line, name); });
}

// Status code of a status line "HTTP/1.1 404 Not Found", or 0.
int StatusOf(const QByteArray &statusLine)
{
    // Splits on spaces and reads the second part; a line without one, or a non-number there, gives
    // 0 because toInt answers 0 on failure.
    const QList<QByteArray> parts = statusLine.split(' ');
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// The decimal number after the first Content-Length field of `block` (blanks skipped, stopping
// at the first non-digit; saturating), or nothing when the block has no such field.
std::optional<quint64> ContentLengthOf(const QByteArray &block)
{
    for (const QByteArray &line : block.split('\n')) {
        if (!NamesField(line, "Content-Length"))
            continue;
        // Starts just after the colon: sizeof counts the terminating NUL, hence the minus one.
        qsizetype i = qsizetype(sizeof("Content-Length:")) - 1;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        quint64 value = 0;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
            const quint64 digit = quint64(line[i] - '0');
            // Before value * 10 + digit could pass the largest quint64, the result saturates at
            // that maximum rather than wrapping to a small number.
            if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
                return std::numeric_limits<quint64>::max();
            value = value * 10 + digit;
        }
        // A field with no digits answers 0, not nothing.
        return value;
    }
    return std::nullopt;
}

bool IsFollowedRedirect(int status, const QByteArray &block)
{
    // Only 300 to 303, 307 and 308 carrying a Location field count as a followed hop, so OnHeader
    // does not take such a block as the final one.
    if (!(status >= 300 && status <= 303) && status != 307 && status != 308)
        return false;
    const QList<QByteArray> lines = block.split('\n');
    return HasField(lines, "Location");
}

QByteArray Inflated(const QByteArray &input)
{
    QByteArray out;
    z_stream zs{};
    // 47 is 32 + 15: the largest window, with automatic detection of a zlib or gzip header. A
    // failed setup answers an empty array.
    if (inflateInit2(&zs, 47) != Z_OK)
        return out;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    zs.avail_in = static_cast<uInt>(input.size());
    char step[8192];
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef *>(step);
        zs.avail_out = sizeof(step);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        // Each round inflates into the 8 KiB step buffer and keeps only what still fits below
        // kMaxInflatedBytes.
        const qsizetype produced = qsizetype(sizeof(step) - zs.avail_out);
        const qsizetype room = CUrlSource::kMaxInflatedBytes - out.size();
        out.append(step, std::min(produced, room));
        // Stops at the end of the stream, on any other result such as truncated or damaged input
        // (keeping what was inflated so far), or once the cap is reached.
        if (rc != Z_OK || produced >= room)
            break;
    }
    inflateEnd(&zs);
    return out;
}

} // namespace

// State of one attempt, reached from libcurl's callbacks, which run on the calling thread
// inside curl_multi_perform.
struct CUrlSource::Transfer {
    // Holds references only. RequestOnce keeps the Transfer on its stack, so the source and the
    // request outlive it.
    Transfer(CUrlSource &source, const CUrlRequest &request) : source(source), request(request) {}

    CUrlSource &source;
    const CUrlRequest &request;
    // Byte limits derived from the request's kilobyte fields; a minBytes of 0 means there is no
    // lower bound.
    quint64 minBytes = 0;
    quint64 maxBytes = 0; // 0: no upper bound
    bool toFile = false;

    QByteArray block; // header lines of the reply being received, each ended by CR LF
    int status = 0;
    bool finalHeaders = false; // the final reply's header block is complete
    bool refused = false;      // one of our own checks failed the attempt
    NetFailure refusal;        // why, when `refused`

    // Body bytes taken so far. OnBody compares them with the caps, and RequestOnce compares them
    // with minBytes once the transfer ends.
    qint64 received = 0;
    std::optional<PartFile> file;
    bool fileFailed = false; // the target file could not be created, written or put in place

    // Time of the last header line, body block or progress change. The drive loop in RequestOnce
    // measures both timeouts from here.
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastDownloaded = 0;
    curl_off_t lastUploaded = 0;

    // Checks made when the final reply's header block is complete; false refuses the reply.
    bool AcceptHeaders()
    {
        // A file target accepts only 2xx replies; a memory request keeps the body of any status.
        if (toFile && (status < 200 || status > 299))
            return Refuse(NetFailureKind::HttpStatus);
        if (const std::optional<quint64> length = ContentLengthOf(block)) {
            if (*length < minBytes || (maxBytes != 0 && *length > maxBytes))
                return RefuseSize(*length < minBytes);
            // A declared length within the memory cap reserves body_ once, so later appends do not
            // reallocate. A larger length is left for OnBody to refuse.
            if (!toFile && *length <= quint64(kMaxMemoryBodyBytes))
                source.body_.reserve(qsizetype(*length));
        }
        return true;
    }

    // Marks the attempt refused by our own check; answers false.
    bool Refuse(NetFailureKind kind, const QString &detail = QString())
    {
        refused = true;
        // Each refusal replaces any earlier one entirely.
        refusal = NetFailure();
        refusal.kind = kind;
        refusal.detail = detail;
        return false;
    }
    bool RefuseSize(bool tooSmall, qint64 limit = -1)
    {
        Refuse(NetFailureKind::SizeOutsideLimits);
        refusal.tooSmall = tooSmall;
        // Example: with maxSizeK 2, a reply declaring 5000 bytes gives limitBytes 2048. OnBody
        // passes its hard cap as the limit instead.
        refusal.limitBytes = limit >= 0 ? limit : qint64(tooSmall ? minBytes : maxBytes);
        return false;
    }

    // The temporary file of the target, made on first use; null once the file has failed.
    PartFile *File()
    {
        // The PartFile is opened on first use, so a reply with an empty body still gets its file
        // when CommitFile runs.
        if (fileFailed)
            return nullptr;
        if (!file) {
            file.emplace(request.targetFile);
            if (!file->Open()) {
                FileFailed();
                return nullptr;
            }
        }
        return &*file;
    }
    void FileFailed()
    {
        // Keeps the PartFile's error code on the source, where FileError() reports it.
        source.fileError_ = file->Error();
        fileFailed = true;
    }

    // Appends a block of the body. After a failure the rest of the body is received and dropped;
    // the request then reports the failure (FileError(), FileNotWritable).
    void WriteToFile(const char *data, qsizetype size)
    {
        if (PartFile *part = File(); part && !part->Write(data, size))
            FileFailed();
    }

    // Puts the whole body in place of the target file.
    void CommitFile()
    {
        if (PartFile *part = File(); part && !part->Commit())
            FileFailed();
    }

    // Static callbacks for libcurl. Each receives the Transfer as `self` through the matching data
    // option set in RequestOnce.
    static size_t OnHeader(char *data, size_t size, size_t count, void *self);
    static size_t OnBody(char *data, size_t size, size_t count, void *self);
    static int OnProgress(void *self, curl_off_t, curl_off_t downloaded, curl_off_t,
                          curl_off_t uploaded);
};

size_t CUrlSource::Transfer::OnHeader(char *data, size_t size, size_t count, void *self)
{
    auto &t = *static_cast<Transfer *>(self);
    // Answering any count other than `length` makes libcurl end the transfer with an error; the
    // callbacks answer 0 to refuse.
    const size_t length = size * count;
    t.lastActivity = Clock::now();
    QByteArray line(data, qsizetype(length));
    // Line endings are stripped, so the blank line that ends a header block arrives here as an
    // empty line.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);

    // A status line opens a new block. After a 1xx reply or a followed redirect, only the latest
    // reply's headers are kept.
    if (line.startsWith("HTTP/")) {
        t.block.clear();
        t.finalHeaders = false;
        t.status = StatusOf(line);
    }
    if (!line.isEmpty()) {
        // The 2 accounts for the CR LF appended below. A block longer than kMaxHeaderBlockBytes
        // ends the attempt as a transport failure.
        if (t.block.size() + line.size() + 2 > kMaxHeaderBlockBytes) {
            t.Refuse(NetFailureKind::Transport, QStringLiteral("reply header block too long"));
            return 0;
        }
        t.block += line;
        t.block += "\r\n";
        return length;
    }
    // A blank line after a 1xx interim reply, or with no block collected, does not end the final
    // headers.
    if (t.block.isEmpty() || (t.status >= 100 && t.status <= 199))
        return length;

    // headerText_ is set for redirect blocks too, so it always holds the latest complete block,
    // also after a failed attempt.
    t.source.headerText_ = FromCodePage(t.block, CP_GBK);
    // "gzip" anywhere in the block, not only in Content-Encoding, marks the body as compressed.
    t.source.compressed_ = t.block.contains("gzip");
    if (IsFollowedRedirect(t.status, t.block))
        return length;
    // finalHeaders switches the drive loop's limit from connectTimeoutMs to readTimeoutMs.
    t.finalHeaders = true;
    if (!t.AcceptHeaders())
        return 0;
    return length;
}

size_t CUrlSource::Transfer::OnBody(char *data, size_t size, size_t count, void *self)
{
    auto &t = *static_cast<Transfer *>(self);
    const size_t length = size * count;
    t.lastActivity = Clock::now();
    // A hard cap that applies whatever the request's own limits are. Crossing it is refused as too
    // large, with the cap as the limit.
    const qint64 cap = t.toFile ? kMaxFileBodyBytes : qint64(kMaxMemoryBodyBytes);
    if (t.received + qint64(length) > cap) {
        t.RefuseSize(false, cap);
        return 0;
    }
    t.received += qint64(length);
    // bodySize_ also follows a file download, where body_ stays empty.
    t.source.bodySize_ = qsizetype(t.received);
    if (t.toFile)
        t.WriteToFile(data, qsizetype(length));
    else
        t.source.body_.append(data, qsizetype(length));
    // The block that crosses maxBytes is still stored before the refusal. For a reply without
    // Content-Length, this is the only place the upper limit is checked.
    if (t.maxBytes != 0 && quint64(t.received) > t.maxBytes) {
        t.RefuseSize(false);
        return 0;
    }
    return length;
}

int CUrlSource::Transfer::OnProgress(void *self, curl_off_t, curl_off_t downloaded, curl_off_t,
                                     curl_off_t uploaded)
{
    auto &t = *static_cast<Transfer *>(self);
    // Only a change in the byte counts counts as activity. libcurl calls this periodically even
    // while nothing arrives, so refreshing the time on every call would stop the timeouts from
    // ever firing.
    if (downloaded != t.lastDownloaded || uploaded != t.lastUploaded) {
        t.lastDownloaded = downloaded;
        t.lastUploaded = uploaded;
        t.lastActivity = Clock::now();
    }
    return 0;
}

CUrlSource::CUrlSource(CookieStore *cookies) : cookies_(cookies)
{
    EnsureCurlGlobalInit();
}

CUrlSource::~CUrlSource()
{
    // The multi handle is made by the first RequestOnce and reused by every later attempt of this
    // object.
    if (multi_)
        curl_multi_cleanup(static_cast<CURLM *>(multi_));
}

bool CUrlSource::Request(const CUrlRequest &request, unsigned flags)
{
    failure_ = NetFailure();
    const auto stopped = [this] {
        failure_ = NetFailure();
        failure_.kind = NetFailureKind::Stopped;
        return false;
    };
    // Example: with tries 3 and retryWaitSeconds 2, there are at most three attempts, each failure
    // followed by a 2-second pause checked for a stop every 50 ms. With tries 0 there is no
    // attempt, and the answer is false with an empty failure.
    for (unsigned attempt = 0; attempt < request.tries; ++attempt) {
        if (Aborted())
            return stopped();
        if (RequestOnce(request, flags))
            return true;
        const auto pauseEnd = Clock::now() + std::chrono::seconds(request.retryWaitSeconds);
        while (Clock::now() < pauseEnd) {
            if (Aborted())
                return stopped();
            std::this_thread::sleep_for(
                std::min<Clock::duration>(std::chrono::milliseconds(50), pauseEnd - Clock::now()));
        }
    }
    return false;
}

bool CUrlSource::RequestOnce(const CUrlRequest &request, unsigned flags)
{
    // Every attempt starts from empty outputs, so nothing of an earlier attempt leaks into its
    // result.
    body_.clear();
    compressed_ = false;
    bodySize_ = 0;
    failure_ = NetFailure();
    fileError_ = 0;
    const auto fail = [this](NetFailureKind kind) {
        failure_.kind = kind;
        return false;
    };

    std::unique_ptr<CURLU, CurlUrlFree> url(curl_url());
    // The address is escaped and parsed before any handle is made. Only http and https with a
    // non-empty host go on; anything else is BadAddress.
    const QByteArray address = BrowserEscapedUrl(request.url);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.constData(), 0) != CURLUE_OK)
        return fail(NetFailureKind::BadAddress);
    {
        char *part = nullptr;
        if (curl_url_get(url.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK)
            return fail(NetFailureKind::BadAddress);
        // The scheme and host texts are owned by unique_ptrs, so the early returns free them.
        std::unique_ptr<char, CurlTextFree> scheme(part);
        if (qstrcmp(scheme.get(), "http") != 0 && qstrcmp(scheme.get(), "https") != 0)
            return fail(NetFailureKind::BadAddress);
        part = nullptr;
        if (curl_url_get(url.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK)
            return fail(NetFailureKind::BadAddress);
        std::unique_ptr<char, CurlTextFree> host(part);
        if (!host || !*host)
            return fail(NetFailureKind::BadAddress);
    }

    std::unique_ptr<CURL, CurlEasyFree> easy(curl_easy_init());
    if (!easy)
        return fail(NetFailureKind::Transport);
    CURL *e = easy.get();

    Transfer t(*this, request);
    // Example: minSizeK 3 gives minBytes 3072; zero or negative kilobytes mean no limit.
    t.minBytes = request.minSizeK > 0 ? quint64(request.minSizeK) * 1024 : 0;
    t.maxBytes = request.maxSizeK > 0 ? quint64(request.maxSizeK) * 1024 : 0;
    t.toFile = !request.targetFile.isEmpty();

    // Header lines: the caller's, unchanged, then what the engine adds unless the caller
    // already names the field.
    QList<QByteArray> lines;
    // The caller's headers are converted to GBK and split on LF, with a trailing CR dropped and
    // blank lines skipped.
    for (QByteArray line : ToGbk(request.headers).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    const bool hasBody = request.HasPostData();
    const QByteArray verb = request.verb.toLatin1();
    // libcurl treats a field with nothing after the colon as a removal. "Expect:" keeps it from
    // sending "Expect: 100-continue", and "Content-Type:" drops its default form type.
    if (!HasField(lines, "Expect"))
        lines.append("Expect:");
    if ((hasBody || verb == "POST") && !HasField(lines, "Content-Type"))
        lines.append("Content-Type:");
    // Unless REQ_ALLOW_CACHE_READ is passed, no-cache fields are added so caches on the way answer
    // afresh.
    if (!(flags & REQ_ALLOW_CACHE_READ)) {
        if (!HasField(lines, "Cache-Control"))
            lines.append("Cache-Control: no-cache");
        if (!HasField(lines, "Pragma"))
            lines.append("Pragma: no-cache");
    }
    std::unique_ptr<curl_slist, CurlListFree> headerList;
    for (const QByteArray &line : lines) {
        // Once the list is non-empty, curl_slist_append answers the same head, so the old pointer
        // is released, not freed, before the answer is adopted. A null answer leaves the old list
        // owned and freed on return.
        curl_slist *grown = curl_slist_append(headerList.get(), line.constData());
        if (!grown)
            return fail(NetFailureKind::Transport);
        (void)headerList.release();
        headerList.reset(grown);
    }

    // libcurl reads the address from the parsed handle, which `url` keeps alive until the function
    // returns.
    curl_easy_setopt(e, CURLOPT_CURLU, url.get());
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters because transfers
    // run on worker threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The first address and every redirect are both held to http and https.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_USERAGENT, kAgentText);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    // A connect timeout of 0 would mean libcurl's default, so at least 1 ms is set.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     long(std::max<std::uint32_t>(request.connectTimeoutMs, 1)));
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 102400L);
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    CookieExchange cookieExchange(cookies_, e);
    if (cookies_) {
        // An empty CA file path leaves libcurl's default certificate store in place.
        const QByteArray caFile = cookies_->CaFile().toLocal8Bit();
        if (!caFile.isEmpty())
            curl_easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
    }

    // Any verb other than a bodiless GET or HEAD goes out with POST's body handling. A verb other
    // than POST is named through CUSTOMREQUEST, so GET with post data is sent as GET with a body.
    if (verb == "GET" && !hasBody) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (verb == "HEAD" && !hasBody) {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.postData.size()));
        // libcurl does not copy POSTFIELDS, so request.postData must stay unchanged until the
        // transfer ends; the caller's request outlives this call.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.postData.constData());
        if (verb != "POST")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, verb.constData());
    }

    if (!multi_)
        multi_ = curl_multi_init();
    CURLM *multi = static_cast<CURLM *>(multi_);
    if (!multi || curl_multi_add_handle(multi, e) != CURLM_OK)
        return fail(NetFailureKind::Transport);

    // Drive the transfer here, so that every wait is bounded: until the final reply's header
    // block is complete, no byte may stay away longer than connectTimeoutMs; after it, longer
    // than readTimeoutMs.
    bool timedOut = false;
    bool stopped = false;
    CURLcode result = CURLE_OK;
    bool done = false;
    // Each round does libcurl's pending work, then reads finished messages; only a DONE for this
    // handle ends the loop.
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == e) {
                result = message->data.result;
                done = true;
            }
        }
        // If running drops to 0 without a DONE message, done stays false, which is classified
        // further down as CURLE_FAILED_INIT.
        if (done || running == 0)
            break;
        // Example: with connectTimeoutMs 5000 and readTimeoutMs 30000, 5 s without a header byte
        // or progress change ends the attempt before the final headers; after them, 30 s of
        // silence does.
        const auto limit = std::chrono::milliseconds(t.finalHeaders ? request.readTimeoutMs
                                                                    : request.connectTimeoutMs);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            t.lastActivity + limit - Clock::now());
        // A stop is told apart from a timeout by time still left: with left above 0, the break
        // came from Aborted().
        if (left.count() <= 0 || Aborted()) {
            timedOut = true;
            stopped = left.count() > 0;
            break;
        }
        // With an abort check set, the wait is cut into 50 ms slices so a stop is seen quickly;
        // otherwise it is 1 s. Either way it is never longer than the time left.
        const long long pollCap = abortCheck_ ? 50 : 1000;
        curl_multi_poll(multi, nullptr, 0, int(std::min<long long>(left.count(), pollCap)),
                        nullptr);
    }
    // The handle leaves the multi handle before `easy` frees it on return, so the multi handle
    // stays usable for the next attempt.
    curl_multi_remove_handle(multi, e);
    // Also after a failure: a cookie set on the way (a redirect, an error page) is kept.
    cookieExchange.GiveBack();

    bool ok = done && result == CURLE_OK && !timedOut && !t.refused && t.finalHeaders;
    // The minimum size is judged by the bytes actually received, since a reply need not declare
    // its length.
    if (ok && quint64(t.received) < t.minBytes) {
        t.RefuseSize(true);
        ok = false;
    }
    // A commit failure still lets the request answer true, but with FileNotWritable set in
    // failure_. An empty body gets its file created here.
    if (ok && t.toFile)
        t.CommitFile();
    // An unsuccessful attempt leaves no file: the temporary one goes with `t.file`.

    if (ok) {
        if (t.fileFailed) {
            failure_.kind = NetFailureKind::FileNotWritable;
            failure_.file = request.targetFile;
        }
        return true;
    }
    // A refusal keeps its own kind and detail. A stop or a timeout overrides the kind; otherwise
    // libcurl's result is classified.
    failure_ = t.refused ? t.refusal : NetFailure();
    failure_.httpStatus = t.status;
    if (stopped)
        failure_.kind = NetFailureKind::Stopped;
    else if (timedOut)
        failure_.kind = NetFailureKind::TimedOut;
    else if (!t.refused)
        ClassifyTransportError(done ? result : CURLE_FAILED_INIT, failure_);
    // The host and port of the last hop are added to every failure.
    SetFailedHost(e, failure_);
    return false;
}

QString CUrlSource::GetText(unsigned flags) const
{
    return ReplyText(body_, headerText_, compressed_, flags);
}

QString ReplyText(const QByteArray &body, const QString &headerText, bool compressed,
                  unsigned flags)
{
    // The body is inflated only when the caller asks for it and the reply headers mentioned gzip.
    // A file download's empty body_ gives empty text.
    const QByteArray bytes = (flags & TEXT_INFLATE) && compressed ? Inflated(body) : body;
    // UTF-8 is used only when the caller asks for it and the headers do not contain "charset=GBK"
    // in exactly that case; otherwise GBK.
    const bool utf8 = !headerText.contains(QLatin1String("charset=GBK")) && (flags & TEXT_UTF8);
    QString text = FromCodePage(bytes, utf8 ? CP_UTF8 : CP_GBK);
    DecodeEntities(text);
    return text;
}
