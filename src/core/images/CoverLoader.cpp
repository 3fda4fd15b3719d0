/*
 * Finds and scales album covers for the thumbnail view. LoadCover first looks for a picture in the
 * folder an earlier download would have used (DownloadedAlbumFolder, then FirstPictureIn). If none
 * decodes, it downloads the record's cover address (FetchCover). The picture is scaled to the
 * view's thumbnail size and appended to the shared ThumbnailList, and its position is returned.
 */
#include "images/CoverLoader.h"

#include "download/PicNaming.h"
#include "listing/GetListFunc.h"
#include "net/CUrlRequest.h"
#include "net/CUrlSource.h"
#include "window/ControlIds.h"

#include <QDir>
#include <QImageReader>

QImage ScaleImage(const QImage &source, int width, int height)
{
    if (source.isNull() || width < 1 || height < 1)
        return {};
    return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString DownloadedAlbumFolder(const GleanerState &state, const QString &saveFolder,
                              const ST_PERLISTRECORD &record)
{
    QString root = saveFolder.trimmed();
    if (root.isEmpty())
        return {};
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // During a list run the blog folder is still the raw title; FolderPiece finishes it as the
    // run's end will (and leaves a finished piece as it is).
    const QString blogFolder = FolderPiece(state.BlogFolder());
    // The result is the save folder with "/" added, then the finished blog folder and sub folder,
    // and finally the album folder from the naming rules.
    root += blogFolder + FolderPiece(state.SubFolder());

    NamingContext ctx;
    ctx.naming = state.settings.GetNaming(state.siteKind.load());
    ctx.album = record;
    ctx.selectedCount = state.albumList.selectedCount.load();
    ctx.albumCount = state.albumList.Count();
    ctx.blogFolder = blogFolder;
    const QString folder = MakeAlbumFolderName(ctx);
    if (folder.isEmpty())
        return {};
    return root + folder;
}

QImage FirstPictureIn(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    // Hidden files are included, and the names are sorted so that the same folder always yields
    // the same cover.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        QImageReader reader(dir.filePath(name));
        reader.setDecideFormatFromContent(true);
        // Auto-transform applies the orientation stored in the picture, so the cover is shown the
        // right way up.
        reader.setAutoTransform(true);
        QImage image;
        if (reader.read(&image) && !image.isNull())
            return image;
    }
    return {};
}

QImage CoverLoader::FetchCover(const ST_PERLISTRECORD &record, int index)
{
    if (record.coverUrl.isEmpty())
        return {};
    const QString tmp = state_.ProgramFolder() + QStringLiteral("tmp");
    if (!QDir().mkpath(tmp))
        return {};
    // Each index has its own file, so two albums' covers do not overwrite each other.
    const QString path = tmp + QStringLiteral("/%1.jpg").arg(index);
    CUrlRequest request(record.coverUrl, path);
    // One try and no pause: a missing cover must not hold up the view for every album.
    request.retryWaitSeconds = 0;
    CUrlSource source(&state_.cookies);
    // The list run and the conversion both stop through their state bytes.
    source.SetAbortCheck([this] {
        return state_.listState.load() == LIST_STOP || state_.thumbState.load() == THUMB_STOP;
    });
    // A stop in either run makes the request fail, so no cover is decoded.
    if (!source.Request(request, REQ_ALLOW_CACHE_WRITE | REQ_ALLOW_CACHE_READ))
        return {};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

qint32 CoverLoader::LoadCover(WindowPort &window, const ST_PERLISTRECORD &record, int index)
{
    QImage picture =
        FirstPictureIn(DownloadedAlbumFolder(state_, window.ControlText(IDC_SAVE_PATH), record));
    if (picture.isNull())
        picture = FetchCover(record, index);
    if (picture.isNull())
        return -1;
    const AlbumViewState view = state_.View();
    const QImage scaled = ScaleImage(picture, view.thumbWidth, view.thumbHeight);
    // A null result here comes from a view size below 1 or a failed allocation. The picture itself
    // was not null.
    if (scaled.isNull()) {
        window.MessageBox(QStringLiteral("err1"));
        return -1;
    }
    return thumbs_.Append(scaled);
}
