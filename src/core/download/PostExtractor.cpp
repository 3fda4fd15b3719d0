/*
 * Builds picture jobs from a LOFTER post. ReadPostPage fetches the page text. FirstPictureAddress
 * cuts the content area out of the text and takes its first img source. AddPostPictures names each
 * address and passes it to AddPicJob. AddPicJob is the only way a job is appended: at an album's
 * first job it sets up the album folder, then it checks the skip marker, appends the job and
 * updates the status line and the name list.
 */
#include "download/PostExtractor.h"

#include "download/DownFolders.h"
#include "download/DownRecords.h"
#include "download/DownTexts.h"
#include "download/PicNaming.h"
#include "download/SafeNames.h"
#include "model/GleanerState.h"
#include "net/CUrlRequest.h"
#include "net/CUrlSource.h"
#include "net/PartFile.h"
#include "text/TextScan.h"
#include "window/ControlIds.h"
#include "window/WindowPort.h"

#include <QDateTime>
#include <QDir>

bool ReadPostPage(CUrlSource &source, const QString &postUrl, QString &page)
{
    CUrlRequest request(QString(), QString(), 20000);
    request.headers = QStringLiteral("Accept-Encoding: gzip, deflate");
    request.url = postUrl;
    page.clear();
    // Flags 0 means no cache read or write for the page, unlike the picture fetches.
    if (!source.Request(request, 0))
        return false;
    // LOFTER pages are UTF-8; read as GBK, an address with non-ASCII characters would be
    // garbled. A reply that names GBK is still read as GBK.
    page = source.GetText(TEXT_INFLATE | TEXT_UTF8);
    return !page.isEmpty();
}

std::optional<QString> FirstPictureAddress(QString page)
{
    SkipTo(page, QStringLiteral("div class=\"content"), true);
    KeepBefore(page, QStringLiteral("class=\"nctitle"));
    QStringList pieces;
    // Example: "x<img src=\"a.jpg\">" splits into "x" and "a.jpg\">". Piece 1 is the text after
    // the first tag, so this returns "a.jpg".
    if (Split(page, QStringLiteral("<img src=\""), pieces) < 1 || pieces.size() < 2)
        return std::nullopt;
    const QString &piece = pieces.at(1);
    const qsizetype quote = piece.indexOf(QLatin1Char('"'));
    return quote < 0 ? QString() : piece.left(quote);
}

QStringList LofterPostPictures(QString page)
{
    const std::optional<QString> address = FirstPictureAddress(std::move(page));
    return address ? QStringList{*address} : QStringList();
}

void AddPostPictures(DownAlbumContext &ctx, const QStringList &addresses, int albumIndex)
{
    for (const QString &address : addresses) {
        // The number comes from the job count at each call, so the first picture of an empty list
        // is "图片1".
        const QString name = QString::asprintf("图片%d", int(ctx.jobs.Count()) + 1);
        AddPicJob(ctx, address, name, QString(), albumIndex);
    }
}

void AddPicJob(DownAlbumContext &ctx, const QString &address, const QString &name,
               const QString &headerLines, int albumIndex)
{
    // Once an album is marked done, for example by the skip marker below, its later addresses are
    // ignored.
    if (ctx.state.downState.load() == DOWN_ALBUM_DONE)
        return;
    const qsizetype n = ctx.jobs.Count();
    ctx.naming.album = ctx.state.albumList.At(albumIndex);

    // Only the album's first job creates, dates and sweeps the folder and reads its marker, so
    // this work happens once per album.
    if (n == 0) {
        const QString folder =
            MakeAlbumFolderName(ctx.naming, ctx.albumFolders ? *ctx.albumFolders : QSet<QString>());
        if (ctx.albumFolders && !folder.isEmpty())
            ctx.albumFolders->insert(folder.chopped(1));
        ctx.jobs.albumFolder += folder;
        QDir().mkdir(ctx.jobs.albumFolder); // one level; a failure shows when pictures are written
        SweepTempFiles(ctx.jobs.albumFolder);
        SetFolderTimes(ctx.jobs.albumFolder, QDateTime::currentSecsSinceEpoch());
        ctx.rememberedMarker = ReadFolderMarker(ctx.jobs.albumFolder);
    }

    const QString fileName = MakeJobFileName(address, name, ctx.naming, ctx.jobs);
    if (fileName.isEmpty())
        return;

    const quint16 options = RunOptionBits(ctx.state, ctx.options);
    if ((options & OPT_SKIP_DOWNLOADED) && !ctx.rememberedMarker.isEmpty() &&
        address == ctx.rememberedMarker) {
        std::uint8_t running = DOWN_RUNNING;
        // The exchange only moves RUNNING to ALBUM_DONE, so a stop state set meanwhile is not
        // overwritten.
        ctx.state.downState.compare_exchange_strong(running, DOWN_ALBUM_DONE);
        return;
    }

    ctx.jobs.Append(address, fileName, headerLines);
    ctx.window.SetControlText(IDC_PIC_STATUS,
                              QString::asprintf(kJobsFoundFormat, int(ctx.jobs.Count())));
    if (options & OPT_NAME_LIST) {
        AddNameListLine(
            AlbumRecordPath(ctx.jobs.albumFolder, ctx.naming.album.name, QStringLiteral(".txt")),
            name, n == 0);
    }
}
