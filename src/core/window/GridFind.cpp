/*
 * Searches the album grid's rows and exports them as CSV, both working only through GridOps.
 * FindRow scans rows from a start row in one direction and selects the first match. FindNextRow
 * runs that search from the current selection, then once more from the far end. ExportCsvBytes
 * flattens every row below row 0 into GBK text.
 */
#include "window/GridFind.h"

#include "text/TextToolkit.h"

bool FindRow(GridOps &grid, int start, const QString &keyword, bool forward, bool ignoreCase,
             bool wholeMatch)
{
    if (keyword.isEmpty())
        return false;
    const QString wanted = ignoreCase ? keyword.toLower() : keyword;
    const auto matches = [&](const QString &cell) {
        const QString text = ignoreCase ? cell.toLower() : cell;
        return wholeMatch ? text == wanted : text.contains(wanted);
    };
    const int rows = grid.RowCount();
    const int cols = grid.ColumnCount();
    const int first = grid.FixedRowCount();
    const int step = forward ? 1 : -1;
    // The start row itself is skipped, and the loop stops after the last row or at the first row
    // below the fixed rows.
    for (int row = start + step; row >= first && row < rows; row += step) {
        for (int col = 0; col < cols; ++col) {
            if (matches(grid.GetCellText(row, col))) {
                grid.SelectRow(row);
                return true;
            }
        }
    }
    return false;
}

FindResult FindNextRow(GridOps &grid, const QString &keyword, bool forward, bool ignoreCase,
                       bool wholeMatch)
{
    const QString k = keyword.trimmed();
    if (k.isEmpty())
        return FindResult::EmptyKeyword;
    if (FindRow(grid, grid.FirstSelectedRow(), k, forward, ignoreCase, wholeMatch))
        return FindResult::Found;
    // The restart row is one step outside the searchable range, so the retry begins at
    // FixedRowCount() going forward or at RowCount() - 1 going backward. With one fixed row, ten
    // rows and row 8 selected, a forward retry covers rows 1 to 9.
    const int restart = forward ? grid.FixedRowCount() - 1 : grid.RowCount();
    return FindRow(grid, restart, k, forward, ignoreCase, wholeMatch) ? FindResult::Found
                                                                      : FindResult::NotFound;
}

QByteArray ExportCsvBytes(const GridOps &grid)
{
    QString text;
    const int rows = grid.RowCount();
    const int cols = grid.ColumnCount();
    for (int row = 1; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            QString field = grid.GetCellText(row, col);
            field.remove(QChar(u'\0')); // GBK conversion would end the file at a NUL
            // Apostrophes are deleted before commas are replaced, so the apostrophes wrapped round
            // a comma survive: a,b'c becomes a','bc.
            field.remove(QLatin1Char('\''));
            field.replace(QLatin1Char('"'), QLatin1String("\"\""));
            field.replace(QLatin1Char(','), QLatin1String("','"));
            text += field;
            text += QLatin1Char(',');
        }
        text += QLatin1String("\r\n");
    }
    return ToGbk(text);
}
