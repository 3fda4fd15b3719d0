#pragma once

#include "settings/DownParams.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

#include <optional>

class GleanerState;

// Settings that one download run uses instead of the stored ones, never saved: the command
// line's overrides and the tests' short pauses. A plain value, handed to DownloadRun before
// Start and copied by the run thread at its start.
struct DownRunOptions {
    // Replaces the site kind's DownParams for this run (checked as the settings dialog would
    // by the front end that sets it).
    std::optional<DownParams> params;
    // Option bits forced on and forced off for this run; applied each time a bit is read.
    quint16 setBits = 0;
    quint16 clearBits = 0;
    // Pause after a failed picture attempt, and between pictures with one worker configured.
    unsigned retryWaitSeconds = 1;
    int singleWorkerPauseMs = 2000;
    // Walk the albums one at a time (the next post page is read only after the previous
    // album's pictures and fixes are done) instead of overlapping them. Everything stored is
    // the same either way; the overlapped run is faster.
    bool albumByAlbum = false;
    // The picture addresses a post page yields, in job order; null = the LOFTER rule
    // (LofterPostPictures). Called on a worker thread; must be thread-safe.
    std::function<QStringList(const QString &page)> postPictures;

    quint16 Apply(quint16 stored) const { return quint16((stored | setBits) & ~clearBits); }
};

// The option bits of the current site kind as `options` change them for the run; read afresh
// at each call, so a menu toggle during a run counts from the next read on.
quint16 RunOptionBits(const GleanerState &state, const DownRunOptions &options);
