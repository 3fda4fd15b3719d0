#pragma once

#include "window/GridOps.h"

#include <QString>

// Searching the album grid's cell texts (the find dialog) and writing its rows out (export).
// Both read the grid through GridOps only, so the window and the command line share them.
// Callable on any thread that may use the grid; a search selects through the grid.

// Searches the rows after `start` (forward) or before it (backward, down to the first row
// below the fixed rows), each row's columns from left to right, all of them. A cell matches
// when its text equals `keyword` (`wholeMatch`) or contains it; with `ignoreCase` keyword and
// texts are compared in lower case. The first match becomes the only selection and is
// scrolled to the top (GridOps::SelectRow); answers whether a row was found. An empty keyword
// finds nothing and changes nothing.
bool FindRow(GridOps &grid, int start, const QString &keyword, bool forward, bool ignoreCase,
             bool wholeMatch);

enum class FindResult {
    Found,
    NotFound,     // no row matches in either direction; the selection is unchanged
    EmptyKeyword, // the keyword is empty after trimming; the window says "关键字不能为空"
};

// What "下一个" (forward) and "上一个" do: `keyword` trimmed at both ends; the search starts at
// the first selected row (FirstSelectedRow) and, when nothing is found, is repeated once from
// the top (forward) or from the bottom (backward).
FindResult FindNextRow(GridOps &grid, const QString &keyword, bool forward, bool ignoreCase,
                       bool wholeMatch);

// The export file's bytes: for every row from 1 to the last, the text of every column in order
// (the zero-width ones included), each followed by a comma, the line ended by CR LF, all in
// code page 936 (GBK; what it cannot hold becomes "?"). Before a text is written every "'"
// is deleted, every '"' doubled and every "," turned into "','". Row 0 is never written (the
// header of the list view; the first cell row of the thumbnail view). No rows: empty.
QByteArray ExportCsvBytes(const GridOps &grid);

// The save dialog's file filter and the extension (without the dot) given to a name typed
// without one.
inline constexpr char16_t kExportFilter[] = u"导出后，自行调整列宽(*.csv)";
inline constexpr char16_t kExportSuffix[] = u"csv";
