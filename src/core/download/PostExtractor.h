#pragma once

// The LOFTER post picture extractor and the one way a picture job enters an album's job list.
//
// They run on the download thread, while no picture worker of the album runs (ReadPostPage and
// LofterPostPictures on any thread).

#include "download/DownAlbumContext.h"

#include <QString>
#include <QStringList>

#include <optional>

class CUrlSource;

// An album's post page is read on a worker (ReadPostPage), its pictures taken from the text
// (LofterPostPictures) and queued on the download thread (AddPostPictures). A page that cannot
// be read, is empty or holds no picture tag adds nothing.
//
// Reads the post page at `postUrl` with `source` (one attempt; `source`'s abort check applies;
// UTF-8 unless the reply names GBK) into `page`. False, with `page` empty, when it cannot be
// read or is empty. Any thread.
bool ReadPostPage(CUrlSource &source, const QString &postUrl, QString &page);
// The picture addresses of a LOFTER post page, in job order: none, or the first picture of the
// content area (FirstPictureAddress). Pure; any thread.
QStringList LofterPostPictures(QString page);
// Queues each of `addresses` through AddPicJob as picture "图片<n>" (n = job count + 1).
void AddPostPictures(DownAlbumContext &ctx, const QStringList &addresses, int albumIndex);
// The picture address of a post page's text: the content area is the text after
// "div class=\"content" and before "class=\"nctitle" (each only when present); its first
// "<img src=\"" up to its closing double quote (empty when it has none); nullopt when the
// content area holds no picture tag. A pure function of the text.
std::optional<QString> FirstPictureAddress(QString page);

// Adds one picture job to the album's job list:
//  - at the album's first job, the album folder (made distinct from the run's earlier albums'
//    folders) is appended to the job list's folder, created (one level), given the current
//    time, swept of our leftover temporary files, and its marker read;
//  - the file name follows the naming rules (MakeJobFileName); a refused name adds nothing;
//  - with "skip downloaded" on and `address` equal to the non-empty marker, the album is done
//    (DOWN_ALBUM_DONE, unless a stop is pending) and nothing is added; an album already done
//    takes no further job;
//  - otherwise the job is appended, the picture status line reads "已获取到%d张图片信息" and,
//    with "name list" on, `name` is added to the album's name list.
void AddPicJob(DownAlbumContext &ctx, const QString &address, const QString &name,
               const QString &headerLines, int albumIndex);
