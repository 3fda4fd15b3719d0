// The fake LOFTER service on top of cpp-httplib.
//
// Every reply body goes out through a content provider with an explicit length (or, for the
// endless body, without one), never through Response::body: the library would otherwise
// compress text bodies by itself whenever the client accepts gzip, and the compression knob
// must be ours alone. The provider is also where truncation, stalls and trickling happen.

#include "FakeLofter.h"

#include "WaitFor.h"

#include <QStringEncoder>

#include <httplib.h>

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace testsupport {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(10);
// Matched against the part of the path after the blog address, not the whole path.
const QByteArray kArchiveCallTail = "dwr/call/plaincall/ArchiveBean.getArchivePostByTime.dwr";

// Writing to a connection the client already closed must fail with EPIPE, not kill the
// process; the HTTP library leaves that to its host.
void IgnoreSigpipeOnce()
{
    // call_once keeps the process-wide SIGPIPE setting to a single change, however many FakeLofter
    // instances a test program creates.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

bool IsText(const QByteArray &contentType)
{
    // Decides which replies get the charset knob: "text/html" and "application/json" count,
    // "image/png" does not.
    return contentType.startsWith("text/") || contentType.contains("javascript") ||
           contentType.contains("json");
}

QByteArray SmallPage(int status, const QByteArray &reason)
{
    // SmallPage(404, "Not Found") puts "404 Not Found" in both the title and the h1.
    const QByteArray head = QByteArray::number(status) + " " + reason;
    return "<html><head><title>" + head + "</title></head><body><h1>" + head +
           "</h1></body></html>\n";
}

// True when the Cookie header of `request` holds exactly the pair `wanted` ("name=value").
bool HasCookie(const RecordedRequest &request, const QByteArray &wanted)
{
    // Pairs are split on ';' and trimmed, then compared exactly: "a=1; sid=abc" matches "sid=abc",
    // but "sid=abcd" does not.
    for (const QByteArray &header : request.Headers("Cookie")) {
        for (const QByteArray &pair : header.split(';')) {
            if (pair.trimmed() == wanted) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

struct FakeLofter::State {
    httplib::Server server;
    std::thread thread;
    // Set only by the destructor; Pause, the neverAnswer loop and both content providers poll it.
    std::atomic<bool> stopping{false};
    // Lets the destructor stop waiting when listen_after_bind returned without the server ever
    // reporting that it runs.
    std::atomic<bool> listenReturned{false};
    int port = 0;

    mutable std::mutex mutex; // guards everything below
    std::map<QString, FakeBlog> blogs;
    std::map<std::pair<QByteArray, QString>, Handler> handlers;
    std::map<QString, ReplyOptions> options;
    ReplyOptions defaultOptions;
    std::vector<RecordedRequest> requests;
    // Client ports seen since the start or ClearRequests; Connections() is its size.
    std::set<int> remotePorts;
    // Incremented on arrival and decremented when Handle returns, so the count covers reply making
    // but not body streaming.
    int concurrent = 0;
    int maxConcurrent = 0;

    QString Origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    // Sleeps `duration` in short steps; false when the service began to stop meanwhile.
    bool Pause(std::chrono::milliseconds duration) const
    {
        // Sleeps at most kPollStep at a time: 25 ms becomes 10, 10 and 5 ms. Once stopping is set,
        // it returns false even for a zero duration.
        const auto end = std::chrono::steady_clock::now() + duration;
        while (!stopping.load()) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= end) {
                return true;
            }
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(kPollStep, end - now));
        }
        return false;
    }

    ReplyOptions OptionsFor(const QString &path) const
    {
        // Exact path lookup; returns a copy, so the caller reads the options without holding the
        // lock.
        std::lock_guard lock(mutex);
        auto it = options.find(path);
        return it != options.end() ? it->second : defaultOptions;
    }

    Reply MakeReply(const RecordedRequest &request);
    void Handle(const httplib::Request &req, httplib::Response &res);
};

Reply FakeLofter::State::MakeReply(const RecordedRequest &request)
{
    const QString path = QString::fromUtf8(request.path);
    Handler handler;
    std::optional<FakeBlog> blog;
    {
        // Only the lookup runs under the lock: the handler or blog is copied out, so handlers and
        // page generation run after the lock is released.
        std::lock_guard lock(mutex);
        auto it = handlers.find({request.method, path});
        // A HEAD request without its own handler uses the GET handler for the same path.
        if (it == handlers.end() && request.method == "HEAD") {
            it = handlers.find({QByteArray("GET"), path});
        }
        if (it != handlers.end()) {
            handler = it->second;
        } else {
            const FakeBlog *best = nullptr;
            // Longest prefix wins: with blogs "/" and "/a/b/", the path "/a/b/view" goes to
            // "/a/b/".
            for (const auto &[address, candidate] : blogs) {
                if (path.startsWith(address) && (!best || address.size() > best->address.size())) {
                    best = &candidate;
                }
            }
            if (best) {
                blog = *best;
            }
        }
    }
    if (handler) {
        return handler(request);
    }
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (blog) {
        // For address "/a/" and path "/a/post/p0_1f", `rest` is "post/p0_1f" and the permalink
        // below is "p0_1f".
        const QString rest = path.mid(blog->address.size());
        if (get && rest == QLatin1String("view")) {
            return Reply{200, "text/html", ArchivePageText(*blog), {}};
        }
        if (request.method == "POST" && rest == QLatin1String(kArchiveCallTail)) {
            const auto call = ParseArchiveCall(request.body);
            FakeBlog answerFor = *blog;
            std::int64_t cursor = 0;
            int count = 0;
            // A body that does not parse, or that names another blog id, asks ArchiveAnswerText
            // for cursor 0 and count 0.
            if (call && call->blogId == blog->blogId) {
                cursor = call->cursorMs;
                count = call->count;
            }
            return Reply{200, "text/javascript", ArchiveAnswerText(answerFor, cursor, count), {}};
        }
        if (get && rest.startsWith(QLatin1String("post/"))) {
            const QString permalink = rest.mid(5);
            for (const FakePost &post : blog->posts) {
                if (post.permalink == permalink) {
                    return Reply{200, "text/html", PostPageText(post, Origin()), {}};
                }
            }
        }
    }
    if (get) {
        if (const auto spec = ParsePicturePath(path)) {
            // Indexed by PictureKind, whose order is Jpeg, Png, Gif.
            static const QByteArray types[] = {"image/jpeg", "image/png", "image/gif"};
            return Reply{200, types[static_cast<int>(spec->kind)], PictureBytes(*spec), {}};
        }
    }
    // Also the answer to an unknown method, a POST to a picture path, and an unknown permalink.
    return Reply{404, "text/html", SmallPage(404, "Not Found"), {}};
}

void FakeLofter::State::Handle(const httplib::Request &req, httplib::Response &res)
{
    RecordedRequest record;
    record.method = QByteArray::fromStdString(req.method);
    record.target = QByteArray::fromStdString(req.target);
    record.path = QByteArray::fromStdString(req.path);
    for (const auto &[name, value] : req.headers) {
        // The library adds these four as if they were header lines.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
            name == "LOCAL_PORT") {
            continue;
        }
        record.headers.emplace_back(QByteArray::fromStdString(name),
                                    QByteArray::fromStdString(value));
    }
    record.body = QByteArray::fromStdString(req.body);
    record.arrived = std::chrono::steady_clock::now();
    record.remotePort = req.remote_port;
    {
        // The request is logged before any delay, so Requests and WaitForRequests see it even when
        // it is never answered.
        std::lock_guard lock(mutex);
        requests.push_back(record);
        remotePorts.insert(record.remotePort);
        maxConcurrent = std::max(maxConcurrent, ++concurrent);
    }
    // Decrements `concurrent` on every return path, including the early 503 returns.
    struct Leave {
        State &s;
        ~Leave()
        {
            std::lock_guard lock(s.mutex);
            --s.concurrent;
        }
    } leave{*this};

    const QString path = QString::fromUtf8(record.path);
    const ReplyOptions opt = OptionsFor(path);
    // A false return means the destructor has begun; a bare 503 ends the request.
    if (!Pause(opt.delay)) {
        res.status = 503;
        return;
    }
    if (opt.neverAnswer) {
        while (!stopping.load()) {
            std::this_thread::sleep_for(kPollStep);
        }
        res.status = 503;
        return;
    }

    Reply reply;
    // The cookie check comes before the redirect. Status and body overrides touch only the made
    // reply, never the 403 or the redirect.
    if (!opt.requiredCookie.isEmpty() && !HasCookie(record, opt.requiredCookie)) {
        reply = Reply{403, "text/html", SmallPage(403, "Forbidden"), {}};
    } else if (!opt.redirectTo.isEmpty()) {
        const QString location = opt.redirectTo.startsWith(QLatin1Char('/'))
                                     ? Origin() + opt.redirectTo
                                     : opt.redirectTo;
        reply = Reply{opt.redirectStatus, "text/html", SmallPage(opt.redirectStatus, "Moved"), {}};
        reply.headers.emplace_back("Location", location.toUtf8());
    } else {
        // An exception from a handler or from page generation becomes a 500 that carries its
        // message.
        try {
            reply = MakeReply(record);
        } catch (const std::exception &error) {
            reply = Reply{500, "text/plain", QByteArray("handler failed: ") + error.what(), {}};
        }
        if (opt.statusOverride != 0) {
            reply.status = opt.statusOverride;
        }
        if (opt.bodyOverride) {
            reply.body = *opt.bodyOverride;
        }
    }

    QByteArray contentType = reply.contentType;
    QByteArray body = reply.body;
    if (IsText(contentType)) {
        switch (opt.charset) {
        case Charset::Utf8:
            contentType += "; charset=UTF-8";
            break;
        case Charset::Gbk: {
            QStringEncoder toGbk("GBK");
            // The body is taken as UTF-8 and re-encoded; with GBK the announced length below is
            // the re-encoded size.
            body = toGbk.encode(QString::fromUtf8(body));
            contentType += "; charset=GBK";
            break;
        }
        case Charset::None:
            break;
        }
    }
    // Endless replies are not compressed, because their provider repeats the raw body.
    if (opt.gzip && !opt.endless) {
        body = GzipBytes(body);
        res.set_header("Content-Encoding", "gzip");
    }

    res.status = reply.status;
    for (const auto &[name, value] : reply.headers) {
        res.set_header(name.toStdString(), value.toStdString());
    }
    for (const auto &[name, value] : opt.extraHeaders) {
        res.set_header(name.toStdString(), value.toStdString());
    }
    // Each line is counted as name + ": " + value + CRLF, hence the 4. For 10000 bytes,
    // "X-Filler-0" gets an 8178-byte value (8192 total), then "X-Filler-1" gets 1794 for the
    // remaining 1808. A tiny remainder still gets a 1-byte value.
    for (std::int64_t left = opt.hugeHeaderBytes, n = 0; left > 0; ++n) {
        const std::string name = "X-Filler-" + std::to_string(n);
        const std::int64_t line = std::min<std::int64_t>(left, 8192);
        const auto valueSize =
            std::max<std::int64_t>(1, line - static_cast<std::int64_t>(name.size()) - 4);
        res.set_header(name, std::string(static_cast<std::size_t>(valueSize), 'x'));
        left -= line;
    }

    struct Delivery {
        QByteArray body;
        ReplyOptions options;
        bool stalled = false;
        const State *state = nullptr;
    };
    // Shared, so every copy of a provider lambda sees the same body and the one `stalled` flag;
    // the stall therefore happens only once per reply.
    auto delivery = std::make_shared<Delivery>();
    // An empty endless body becomes 16 KiB of filler, so the modulo below never divides by zero.
    delivery->body = body.isEmpty() && opt.endless ? QByteArray(16384, 'x') : body;
    delivery->options = opt;
    delivery->state = this;

    // Bytes that may go out at `offset` before a knob interrupts; 0 means stop here.
    auto step = [](Delivery &d, std::int64_t offset, std::int64_t available) -> std::int64_t {
        const ReplyOptions &o = d.options;
        if (o.closeAfterBytes >= 0) {
            if (offset >= o.closeAfterBytes) {
                return 0;
            }
            available = std::min(available, o.closeAfterBytes - offset);
        }
        if (o.stallFor.count() > 0 && !d.stalled) {
            if (offset >= o.stallAfterBytes) {
                d.stalled = true;
                if (!d.state->Pause(o.stallFor)) {
                    return 0;
                }
            } else {
                available = std::min(available, o.stallAfterBytes - offset);
            }
        }
        if (o.trickleInterval.count() > 0) {
            if (!d.state->Pause(o.trickleInterval)) {
                return 0;
            }
            available = std::min<std::int64_t>(available, 1);
        }
        return std::min<std::int64_t>(available, 65536);
    };

    const std::string type = contentType.toStdString();
    if (opt.endless) {
        res.set_content_provider(
            type, [delivery, step](std::size_t offset, httplib::DataSink &sink) {
                Delivery &d = *delivery;
                if (d.state->stopping.load()) {
                    return false;
                }
                const auto size = static_cast<std::int64_t>(d.body.size());
                // The offset wraps around the body: at offset 20000 over 16384 bytes of filler,
                // writing starts at 3616 and runs to the end of the filler.
                const auto at = static_cast<std::int64_t>(offset) % size;
                const std::int64_t n = step(d, static_cast<std::int64_t>(offset), size - at);
                if (n <= 0) {
                    return false;
                }
                return sink.write(d.body.constData() + at, static_cast<std::size_t>(n));
            });
        return;
    }
    // Content-Length is the body size plus extraContentLength; the provider below stops once the
    // real body is used up.
    const auto announced = static_cast<std::size_t>(body.size() + opt.extraContentLength);
    if (announced == 0) {
        // An empty body with nothing extra is set directly, so the delivery knobs have nothing to
        // act on.
        res.set_content(std::string(), type);
        return;
    }
    res.set_content_provider(
        announced, type,
        [delivery, step](std::size_t offset, std::size_t, httplib::DataSink &sink) {
            Delivery &d = *delivery;
            if (d.state->stopping.load()) {
                return false;
            }
            const auto size = static_cast<std::int64_t>(d.body.size());
            const auto at = static_cast<std::int64_t>(offset);
            if (at >= size) {
                return false; // the announced length was larger: close here
            }
            const std::int64_t n = step(d, at, size - at);
            if (n <= 0) {
                return false;
            }
            return sink.write(d.body.constData() + at, static_cast<std::size_t>(n));
        });
}

FakeLofter::FakeLofter(int port) : state_(std::make_unique<State>())
{
    IgnoreSigpipeOnce();
    State &s = *state_;
    // A pool of 64 threads bounds how many requests are served at once.
    s.server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // Small replies go out at once instead of waiting for the client's delayed ACK.
    s.server.set_tcp_nodelay(true);
    s.server.set_keep_alive_timeout(2);
    // Like a real web server, many requests per connection (the library's default is 5).
    s.server.set_keep_alive_max_count(1000);
    // Read and write timeouts of 5 s each.
    s.server.set_read_timeout(5, 0);
    s.server.set_write_timeout(5, 0);
    // Request bodies up to 64 MiB.
    s.server.set_payload_max_length(64 << 20);
    const auto handle = [&s](const httplib::Request &req, httplib::Response &res) {
        s.Handle(req, res);
    };
    // Every method goes to the same Handle; routing happens in MakeReply, not in the library.
    s.server.Get(".*", handle);
    s.server.Post(".*", handle);
    s.server.Put(".*", handle);
    s.server.Patch(".*", handle);
    s.server.Delete(".*", handle);
    s.server.Options(".*", handle);
    if (port == 0) {
        // Port 0 lets the system choose; a failed bind leaves `port` at or below 0, which the
        // check below turns into an exception.
        s.port = s.server.bind_to_any_port("127.0.0.1");
    } else {
        s.port = s.server.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (s.port <= 0) {
        throw std::runtime_error("FakeLofter: cannot bind 127.0.0.1");
    }
    // The listening thread only accepts connections; requests are handled on the pool threads.
    s.thread = std::thread([&s] {
        s.server.listen_after_bind();
        s.listenReturned.store(true);
    });
}

FakeLofter::~FakeLofter()
{
    State &s = *state_;
    // Set first, so any Pause or endless provider already running returns and frees its pool
    // thread before the join.
    s.stopping.store(true);
    // stop() only acts on a running server; the listening thread may not have got there yet.
    while (!s.server.is_running() && !s.listenReturned.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() ends listen_after_bind, after which the thread sets listenReturned and can be joined.
    s.server.stop();
    s.thread.join();
}

int FakeLofter::Port() const
{
    return state_->port;
}

QString FakeLofter::Origin() const
{
    return state_->Origin();
}

QString FakeLofter::Url(const QString &path) const
{
    return Origin() + path;
}

void FakeLofter::AddBlog(const FakeBlog &blog)
{
    std::lock_guard lock(state_->mutex);
    // The map is keyed by address, so a blog with the same address replaces the stored one.
    state_->blogs[blog.address] = blog;
}

void FakeLofter::RemoveBlog(const QString &address)
{
    std::lock_guard lock(state_->mutex);
    state_->blogs.erase(address);
}

void FakeLofter::UpdateBlog(const QString &address, const std::function<void(FakeBlog &)> &change)
{
    std::lock_guard lock(state_->mutex);
    auto it = state_->blogs.find(address);
    if (it != state_->blogs.end()) {
        change(it->second);
        // The address is restored after `change`, so the blog stays under its map key even if
        // `change` edits its address.
        it->second.address = address;
    }
}

std::optional<FakeBlog> FakeLofter::Blog(const QString &address) const
{
    std::lock_guard lock(state_->mutex);
    auto it = state_->blogs.find(address);
    if (it == state_->blogs.end()) {
        return std::nullopt;
    }
    return it->second;
}

QString FakeLofter::PictureUrl(const PictureSpec &spec) const
{
    return Url(PicturePath(spec));
}

void FakeLofter::Serve(const QByteArray &method, const QString &path, Handler handler)
{
    std::lock_guard lock(state_->mutex);
    // The key is method plus exact path; a second Serve for the same pair replaces the handler.
    state_->handlers[{method, path}] = std::move(handler);
}

void FakeLofter::ServeFixed(const QByteArray &method, const QString &path, const Reply &reply)
{
    // `reply` is captured by value, so the caller's object may go away afterwards.
    Serve(method, path, [reply](const RecordedRequest &) { return reply; });
}

void FakeLofter::SetDefaultOptions(const ReplyOptions &options)
{
    std::lock_guard lock(state_->mutex);
    state_->defaultOptions = options;
}

void FakeLofter::SetOptions(const QString &path, const ReplyOptions &options)
{
    std::lock_guard lock(state_->mutex);
    state_->options[path] = options;
}

void FakeLofter::ClearOptions()
{
    std::lock_guard lock(state_->mutex);
    state_->options.clear();
    // The default options are reset to the all-default ReplyOptions, the same as at construction.
    state_->defaultOptions = ReplyOptions{};
}

std::vector<RecordedRequest> FakeLofter::Requests() const
{
    std::lock_guard lock(state_->mutex);
    // Returns a copy taken under the lock, safe to read while requests keep arriving.
    return state_->requests;
}

std::vector<RecordedRequest> FakeLofter::RequestsFor(const QString &path) const
{
    const QByteArray wanted = path.toUtf8();
    std::vector<RecordedRequest> matching;
    std::lock_guard lock(state_->mutex);
    for (const RecordedRequest &request : state_->requests) {
        // Compares the decoded path without query, so "/a/view?x=1" counts for "/a/view".
        if (request.path == wanted) {
            matching.push_back(request);
        }
    }
    return matching;
}

std::size_t FakeLofter::RequestCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->requests.size();
}

void FakeLofter::ClearRequests()
{
    std::lock_guard lock(state_->mutex);
    state_->requests.clear();
    state_->remotePorts.clear();
    // Reset to the number of requests still in flight, not to 0, so those still count toward the
    // new maximum.
    state_->maxConcurrent = state_->concurrent;
}

int FakeLofter::Connections() const
{
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->remotePorts.size());
}

int FakeLofter::MaxConcurrentRequests() const
{
    std::lock_guard lock(state_->mutex);
    return state_->maxConcurrent;
}

bool FakeLofter::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    // Polls RequestCount through WaitFor until the count is reached or the timeout passes.
    return WaitFor([&] { return RequestCount() >= count; }, timeout);
}

} // namespace testsupport
