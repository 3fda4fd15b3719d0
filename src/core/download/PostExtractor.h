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

// Reads the post page of album `albumIndex` (one attempt; a stop of the run cuts it off; UTF-8
// unless the reply names GBK), keeps
// the content area (after "div class=\"content", before "class=\"nctitle", each only when
// present), and queues the address of the first "<img src=\"" up to its closing double quote
// (empty when it has none) as picture "图片<n>", n = the album's job count + 1. A page that
// cannot be read, is empty or holds no picture tag adds nothing.
void ParseLofterPost(DownAlbumContext &ctx, int albumIndex);

// The steps of ParseLofterPost, for a run that reads post pages on its workers and adds the
// jobs on the download thread.
//
// Reads the post page at `postUrl` with `source` (one attempt; `source`'s abort check applies)
// into `page`. False, with `page` empty, when it cannot be read or is empty. Any thread.
bool ReadPostPage(CUrlSource &source, const QString &postUrl, QString &page);
// The picture addresses of a LOFTER post page, in job order: none, or the first picture of the
// content area as ParseLofterPost takes it. Pure; any thread.
QStringList LofterPostPictures(QString page);
// Queues each of `addresses` through AddPicJob as picture "图片<n>" (n = job count + 1).
void AddPostPictures(DownAlbumContext &ctx, const QStringList &addresses, int albumIndex);
// The picture address ParseLofterPost takes from a post page's text: the first "<img src=\""
// of the content area, up to its closing double quote (empty when it has none); nullopt when
// the content area holds no picture tag. A pure function of the text.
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
