#pragma once

#include "images/ThumbnailList.h"
#include "model/CoverSource.h"
#include "model/GleanerState.h"

#include <QImage>
#include <QString>

// Album covers for the thumbnail view, decoded and scaled with QImage on the thread of the run
// that shows the album (never the GUI thread). QImage needs no display and no
// QGuiApplication.

// `source` stretched over exactly `width` × `height` pixels, aspect ratio not kept, with an
// averaging (smooth) scaler; a null image for a null source or a size below 1.
QImage ScaleImage(const QImage &source, int width, int height);

// The album's folder of an earlier download, as the download run would name it now: the save
// folder `saveFolder`, the state's blog folder and sub folder, and MakeAlbumFolderName of the
// current site kind's naming rules for `record`. Empty when the naming gives the album no
// folder of its own (the pictures would lie in the blog folder among other albums').
QString DownloadedAlbumFolder(const GleanerState &state, const QString &saveFolder,
                              const ST_PERLISTRECORD &record);

// The first regular file of `folder`, in name order, that Qt decodes as a picture (by its
// content, whatever its extension), decoded; a null image when there is none.
QImage FirstPictureIn(const QString &folder);

// The window program's CoverSource. A cover is found in this order, and the first that decodes
// wins:
//  1. a picture of an earlier download: FirstPictureIn(DownloadedAlbumFolder(...)) with the
//     save folder the window shows (IDC_SAVE_PATH); no request is sent;
//  2. the record's coverUrl, when not empty: downloaded to "<program folder>tmp/<index>.jpg"
//     (the folder made as needed, the file written whole and kept), then decoded.
// The picture is scaled to thumbWidth × thumbHeight of the state's view and appended to the
// thumbnail list. A failure to find, fetch or decode is silent (-1); a scaled image that
// cannot be allocated shows "err1".
//
// Owned by the application object with the list it fills; both outlive the runs. LoadCover
// runs on a run's thread and stops its request when the list run or the conversion is asked
// to stop.
class CoverLoader : public CoverSource {
public:
    CoverLoader(GleanerState &state, ThumbnailList &thumbs) : state_(state), thumbs_(thumbs) {}

    qint32 LoadCover(WindowPort &window, const ST_PERLISTRECORD &record, int index) override;
    void Clear() override { thumbs_.Clear(); }

private:
    QImage FetchCover(const ST_PERLISTRECORD &record, int index);

    GleanerState &state_;
    ThumbnailList &thumbs_;
};
