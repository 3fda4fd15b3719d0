#pragma once

#include "model/PerListRecord.h"
#include "window/WindowPort.h"

#include <QtGlobal>

// Where the thumbnail view gets an album's cover. The core knows covers only by their index in
// the window's thumbnail list; the pictures themselves live with the implementation (the
// images area), which the window reads when it paints a cell.
//
// Owned by the front end, which hands it to GleanerState::covers and keeps it alive longer
// than every run. LoadCover is called on the thread of the run that shows the album (the list
// run or the view conversion), never on the thread that serves `window`; it may block on the
// disk or the network. Clear is called on the owner's thread while no run goes.
class CoverSource {
public:
    virtual ~CoverSource() = default;

    // Finds, decodes and scales the cover of album `index` (`record` is its copy) and appends
    // it to the thumbnail list; answers its position there, or -1 when the album has no cover.
    // Failures are silent, except the ones the window must report (shown through `window`).
    virtual qint32 LoadCover(WindowPort &window, const ST_PERLISTRECORD &record, int index) = 0;
    // Empties the thumbnail list (before a list run refills the album list).
    virtual void Clear() = 0;

protected:
    CoverSource() = default;
    CoverSource(const CoverSource &) = default;
    CoverSource &operator=(const CoverSource &) = default;
};
