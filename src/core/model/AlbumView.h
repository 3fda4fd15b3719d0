#pragma once

#include "model/GleanerState.h"
#include "window/AlbumViewState.h"
#include "window/WindowPort.h"

#include <functional>

// Showing albums in the grid for the current view: a row of the list view or a picture cell of
// the thumbnail view, all albums again after a view change or a filter, and the filter itself.
// Called on the thread of the run that fills the grid (list run, view conversion) or, for the
// filter, on the window's thread while no run fills the grid.

// Shows album `index` as `view` says. List view: AlbumList::ShowAlbum (a row, unless the filter
// hides it). Thumbnail view: the name is cut as ShowAlbum cuts it; then cell (index /
// thumbsPerRow, index % thumbsPerRow); the first cell of a row appends the row with the height
// thumbHeight + 10. An album without a cover yet asks state.covers (when set) for one and keeps
// the answer in its record; a cover shows as the cell's image. The cell reads "%d.%s" (index + 1
// and the name) and stores `index` as its data value. The filter does not apply to this view.
// Answers the grid row used, or -1 when nothing was shown.
int ShowAlbumInView(GleanerState &state, WindowPort &window, int index, const AlbumViewState &view);

// Shows every album of the list again, in order, as long as `stopped` (when given) answers
// false before each album; then fits the row heights and redraws the grid; then empties the
// view's filter text and sets thumbState to THUMB_IDLE, in that order (the last thing done, so
// a caller that sees THUMB_IDLE may join the thread that runs this at once).
void ShowAllAlbums(GleanerState &state, WindowPort &window, const AlbumViewState &view,
                   const std::function<bool()> &stopped = {});

// The filter of the list view: `keyword` trimmed of white space at both ends becomes the
// filter text, the grid is cut back to its header row and every album whose name contains the
// keyword (exact, case-sensitive) is shown again, numbered from 0001; an empty keyword shows
// every album. The filter text is empty again afterwards. For the list view only.
void ApplyFilter(GleanerState &state, WindowPort &window, const QString &keyword);
