/*
 * Puts albums into the grid. ShowAlbumInView first lets AlbumList::ShowAlbum cut the name, which
 * in the list view also adds the row. In the thumbnail view it then places the album's cell
 * itself, fetching a cover through state.covers when the record has none yet. ShowAllAlbums
 * repeats this for every album and ends with the redraw, the filter reset and THUMB_IDLE.
 * ApplyFilter sets the filter text, cuts the grid to its header row and calls ShowAllAlbums.
 */
#include "model/AlbumView.h"

#include "model/CoverSource.h"

int ShowAlbumInView(GleanerState &state, WindowPort &window, int index, const AlbumViewState &view)
{
    const int row = state.albumList.ShowAlbum(window, index, view);
    if (!view.thumbMode)
        return row;

    ST_PERLISTRECORD record = state.albumList.At(index);
    if (record.listIndex < 0)
        return -1;
    // A zero or negative thumbsPerRow counts as one cell per row, so the division and remainder
    // below never divide by zero. Example: with 4 per row and one header row, album 9 lands in
    // column 1 of grid row 3.
    const int perRow = view.thumbsPerRow > 0 ? view.thumbsPerRow : 1;
    GridOps &grid = window.Grid();
    const int col = index % perRow;
    const int cellRow = grid.FixedRowCount() + index / perRow;
    if (col == 0) {
        const int added = grid.AppendRow();
        if (added < 0)
            return -1; // the window is closing
        grid.SetRowHeight(added, view.thumbHeight + 10);
    }
    // The record is a copy, so a cover found here is written back through SetThumbIndex and is not
    // loaded again the next time the album is shown.
    if (record.thumbIndex == -1) {
        if (CoverSource *covers = state.covers.load()) {
            record.thumbIndex = covers->LoadCover(window, record, index);
            if (record.thumbIndex != -1)
                state.albumList.SetThumbIndex(index, record.thumbIndex);
        }
    }
    if (record.thumbIndex != -1)
        grid.SetCellImage(cellRow, col, record.thumbIndex);
    grid.SetCellText(cellRow, col, QString::asprintf("%d.", index + 1) + record.name);
    grid.SetCellData(cellRow, col, index);
    return cellRow;
}

void ShowAllAlbums(GleanerState &state, WindowPort &window, const AlbumViewState &view,
                   const std::function<bool()> &stopped)
{
    for (int i = 0; i < state.albumList.Count(); ++i) {
        if (stopped && stopped())
            break;
        ShowAlbumInView(state, window, i, view);
    }
    GridOps &grid = window.Grid();
    grid.FitRowHeights();
    grid.Redraw();
    AlbumViewState now = state.View();
    now.filterText.clear();
    state.SetView(now);
    state.thumbState.store(THUMB_IDLE);
}

void ApplyFilter(GleanerState &state, WindowPort &window, const QString &keyword)
{
    AlbumViewState view = state.View();
    view.filterText = keyword.trimmed();
    state.SetView(view);
    window.Grid().SetRowCount(1);
    ShowAllAlbums(state, window, view);
}
