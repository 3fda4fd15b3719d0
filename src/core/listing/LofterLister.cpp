/*
 * Turns a LOFTER blog address into albums. ListLofterBlog fetches the archive page and reads its
 * title and blog id with ReadArchivePage. It then posts the archive call, built from the URL,
 * header and body helpers here, round after round with a time cursor. Each answer is split at
 * ".blogId=", and ReadArchivePost turns each part into a record that goes into the album list and
 * grid. The cursor starts at the current time and moves to the last post time read. Listing ends
 * on a short answer, a cursor that does not decrease, a stop or a failure.
 */
#include "listing/LofterLister.h"

#include "listing/ListTexts.h"
#include "model/AlbumView.h"
#include "net/CUrlRequest.h"
#include "net/CUrlSource.h"
#include "text/TextScan.h"
#include "text/TextToolkit.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

namespace {

const QString kArchivePrefix = QStringLiteral("归档 - ");

// The referring page sent with the archive call: the service's home page.
constexpr char kServiceHome[] = "http://www.lofter.com/";

// wcstol(text, nullptr, 16) over at most the four units of `digits`, truncated to one UTF-16
// unit as the wide-character original did.
char16_t ReadHexUnit(QStringView digits)
{
    qsizetype i = 0;
    const qsizetype n = digits.size();
    auto isSpace = [](QChar c) {
        const char16_t u = c.unicode();
        // White space as the C library counts it in the default locale: blank, and tab through
        // carriage return.
        return u == u' ' || (u >= u'\t' && u <= u'\r');
    };
    auto hexValue = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    };
    while (i < n && isSpace(digits[i]))
        ++i;
    bool negative = false;
    if (i < n && (digits[i] == u'+' || digits[i] == u'-')) {
        negative = digits[i] == u'-';
        ++i;
    }
    // "0x" is skipped only when a hex digit follows inside the window: in "0xg1" only "0" is read,
    // giving 0.
    if (i + 2 < n && digits[i] == u'0' && (digits[i + 1] == u'x' || digits[i + 1] == u'X') &&
        hexValue(digits[i + 2]) >= 0)
        i += 2;
    // Unsigned, so negation wraps: "-001" reads 1, negates to 0xFFFFFFFF and masks to 0xFFFF. Four
    // digits at most keep the loop within 0xFFFF.
    std::uint32_t value = 0;
    for (; i < n && hexValue(digits[i]) >= 0; ++i)
        value = value * 16 + static_cast<std::uint32_t>(hexValue(digits[i]));
    if (negative)
        value = 0u - value;
    return static_cast<char16_t>(value & 0xFFFFu);
}

} // namespace

bool ReadArchivePost(QString &part, const QString &blogAddress, ST_PERLISTRECORD &tpl,
                     QString &time, QString &permalink)
{
    // The same tpl is reused for every post, so these fields are reset each time; a picCount of -1
    // shows as unknown in the grid.
    tpl.picCount = -1;
    tpl.remarkFlags = 0;
    // Each read advances part past what it found, so a field appearing earlier than the one read
    // before it is not found.
    time = GetBetween(part, QStringLiteral(".time="), QStringLiteral(";"), BETWEEN_ADVANCE);
    QString title =
        GetBetween(part, QStringLiteral(".title=\""), QStringLiteral("\""), BETWEEN_ADVANCE);
    permalink =
        GetBetween(part, QStringLiteral(".permalink=\""), QStringLiteral("\""), BETWEEN_ADVANCE);
    // With no permalink there is neither a post address nor a duplicate key, but the time read
    // above still reaches the caller.
    if (permalink.isEmpty())
        return false;
    if (title.isEmpty())
        title = GetBetween(part, QStringLiteral("noticeLinkTitle=\""), QStringLiteral("\""),
                           BETWEEN_ADVANCE);
    title = DecodeUnicodeEscapes(title);
    // A NUL (from "\u0000") would cut the album's folder name short on every file system
    // call; it goes before the name is cleaned.
    title.remove(QChar(u'\0'));
    if (title.isEmpty())
        title = permalink;
    title.remove(QChar(u'\0')); // a permalink may hold one too
    tpl.name = title;
    tpl.postUrl = blogAddress + QStringLiteral("post/") + permalink;
    return true;
}

ArchivePageFacts ReadArchivePage(QString page)
{
    ArchivePageFacts facts;
    QString title =
        GetBetween(page, QStringLiteral("<title>"), QStringLiteral("</title>"), BETWEEN_ADVANCE);
    // No other field is read from such a page; isArchive stays false and the caller shows M3.
    if (!title.startsWith(kArchivePrefix))
        return facts;
    facts.isArchive = true;
    SkipTo(title, kArchivePrefix, true);
    title.remove(QChar(u'\0'));
    CleanName(title, true);
    facts.title = title;
    facts.blogId =
        GetBetween(page, QStringLiteral("blogId="), QStringLiteral("\""), BETWEEN_ADVANCE);
    return facts;
}

QString ArchivePageUrl(const QString &blogAddress)
{
    return blogAddress + QStringLiteral("view");
}

QString ArchiveCallUrl(const QString &blogAddress)
{
    return blogAddress + QStringLiteral("dwr/call/plaincall/ArchiveBean.getArchivePostByTime.dwr");
}

QString ArchiveCallHeaders()
{
    return QStringLiteral("Accept-Encoding: gzip, deflate\r\nReferer: ") +
           QLatin1String(kServiceHome) + QStringLiteral("\r\nContent-Type: text/plain");
}

QByteArray ArchiveCallBody(const QString &blogId, const QString &cursor)
{
    // "${scriptSessionId}" is sent as written; nothing here substitutes it.
    QByteArray body = "callCount=1\r\n"
                      "scriptSessionId=${scriptSessionId}187\r\n"
                      "httpSessionId=\r\n"
                      "c0-scriptName=ArchiveBean\r\n"
                      "c0-methodName=getArchivePostByTime\r\n"
                      "c0-id=0\r\n"
                      "c0-param0=number:";
    // Only the blog id and cursor vary the body's size, which is why ListLofterBlog builds a body
    // once just to measure it.
    body += ToGbk(blogId);
    body += "\r\nc0-param1=number:";
    body += ToGbk(cursor);
    body += "\r\nc0-param2=number:";
    body += QByteArray::number(ARCHIVE_PAGE_POSTS);
    body += "\r\nc0-param3=boolean:false\r\n"
            "batchId=1";
    return body;
}

QString InitialTimeCursor()
{
    // Whole seconds, then "000": the service reads milliseconds. Written from a 64-bit count,
    // so the text stays right after 2038 as well.
    return QString::number(QDateTime::currentSecsSinceEpoch()) + QStringLiteral("000");
}

QString DecodeUnicodeEscapes(const QString &text)
{
    QStringList parts;
    if (Split(text, QStringLiteral("\\u"), parts) == 0)
        return text;
    QString out;
    out.reserve(text.size());
    out += parts.at(0);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part.size() >= 4) {
            out += QChar(ReadHexUnit(QStringView(part).left(4)));
            out += QStringView(part).mid(4);
        } else {
            out += part;
        }
    }
    return out;
}

ListEnd ListLofterBlog(const QString &blogAddress, GleanerState &state, WindowPort &window,
                       NetFailure *failure)
{
    const auto failed = [failure](const CUrlSource &from) {
        if (failure)
            *failure = from.LastFailure();
    };
    CUrlRequest request(QString(), QString(), 20000);
    // One source with the state's cookie store serves the page and every archive call.
    CUrlSource source(&state.cookies);
    // A stop ends the request in flight instead of waiting for its time-outs.
    const auto stopped = [&state] { return state.listState.load() == LIST_STOP; };
    source.SetAbortCheck(stopped);

    request.url = ArchivePageUrl(blogAddress);
    request.headers = QStringLiteral("Accept-Encoding: gzip, deflate");
    if (!source.Request(request, 0)) {
        failed(source);
        // A failed request during a stop reports Stopped, not a fetch failure, though the failure
        // is still filled.
        return stopped() ? ListEnd::Stopped : ListEnd::ArchivePageNotFetched;
    }
    QString page = source.GetText(TEXT_INFLATE | TEXT_UTF8);
    if (page.isEmpty())
        return ListEnd::ArchivePageNotFetched;

    const ArchivePageFacts facts = ReadArchivePage(std::move(page));
    // page was moved from; clear() leaves it in a known empty state.
    page.clear();
    if (!facts.isArchive) {
        window.MessageBox(QString::fromUtf16(kMsgNotLofterBlog));
        return ListEnd::NotArchivePage;
    }
    // Set before the blog id is checked, so a NoBlogId ending still leaves the blog folder and id
    // set.
    state.SetBlogFolder(facts.title);
    const QString &blogId = facts.blogId;
    state.SetBlogId(blogId);
    QString cursor = InitialTimeCursor();
    // A text that does not fit the call is no blog id the service could know.
    if (blogId.isEmpty() || ArchiveCallBody(blogId, cursor).size() > ARCHIVE_BODY_MAX) {
        window.MessageBox(QString::fromUtf16(kMsgNoBlogId));
        return ListEnd::NoBlogId;
    }

    // A copy taken once, so a view change during the run does not alter how the remaining albums
    // are shown.
    const AlbumViewState view = state.View();
    // Holds every permalink added by this call, so a post repeated across overlapping answers
    // becomes one album.
    QSet<QString> listed;
    ST_PERLISTRECORD tpl;
    qint64 cursorValue = cursor.toLongLong();
    for (;;) {
        if (stopped())
            return ListEnd::Stopped;

        // A fresh request each round, so nothing of the previous call's settings carries over.
        request = CUrlRequest(QString(), QString(), 20000);
        request.verb = QStringLiteral("POST");
        request.headers = ArchiveCallHeaders();
        request.SetPostData(ArchiveCallBody(blogId, cursor));
        request.url = ArchiveCallUrl(blogAddress);
        if (!source.Request(request, 0)) {
            failed(source);
            return stopped() ? ListEnd::Stopped : ListEnd::ArchiveCallFailed;
        }
        QString answer = source.GetText(TEXT_INFLATE);
        if (answer.isEmpty())
            return ListEnd::ArchiveCallFailed;

        QStringList parts;
        // Each post starts at a ".blogId="; parts[0] is the text before the first one and is
        // skipped.
        Split(answer, QStringLiteral(".blogId="), parts);
        answer.clear();
        // No ".blogId=" at all means no posts, so this is a normal end, not a failure.
        if (parts.size() < 2)
            return ListEnd::Completed;

        QString lastTime;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            QString time;
            QString permalink;
            const bool hasPost = ReadArchivePost(parts[i], blogAddress, tpl, time, permalink);
            parts[i].clear();
            // Times from parts without a permalink, or with a repeated one, still move the cursor
            // past them.
            if (!time.isEmpty())
                lastTime = time;
            if (!hasPost || listed.contains(permalink))
                continue;
            listed.insert(permalink);
            // AddAlbum answers the new count, so count - 1 is the index of the album just added.
            const int count = state.albumList.AddAlbum(tpl);
            ShowAlbumInView(state, window, count - 1, view);
            if (stopped())
                return ListEnd::Stopped;
        }

        // Parts without a permalink count too, so an answer of 50 parts always asks again.
        if (parts.size() - 1 < ARCHIVE_PAGE_POSTS)
            return ListEnd::Completed;
        // The next call asks for the posts older than the last one read; a cursor that does
        // not move back in time would give the same answer again.
        bool ok = false;
        const qint64 next = lastTime.trimmed().toLongLong(&ok);
        // Example: with cursor 5000 and last time 4200, the next call asks with 4200. A last time
        // of 5000, or one that is not a number, ends the listing instead of repeating the same
        // call.
        if (!ok || next >= cursorValue)
            return ListEnd::Completed;
        cursorValue = next;
        cursor = QString::number(next);
    }
}
