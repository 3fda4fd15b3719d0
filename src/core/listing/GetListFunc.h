#pragma once

#include "listing/ListEnd.h"
#include "model/GleanerState.h"
#include "net/NetFailure.h"
#include "window/WindowPort.h"

// The list run: from the text of the address box (IDC_ADDRESS) to the album list of a LOFTER
// blog, with the window's controls put into the listing state for the run and back to idle
// at its end, and the address remembered in the address history when albums were listed.
//
// All three run on the list thread (ListRun starts it), or on a test's thread; never on the
// thread that serves `window`'s calls. `state` and `window` must outlive the call.

// The list thread's body. Sets the site kind to LOFTER and empties the folder pieces; an
// empty address shows M1 and leaves the controls as they are (listState back to LIST_IDLE);
// otherwise EnterListState, the address check (M2), normalisation and ListLofterBlog, then
// the folder pieces are made usable (a non-empty piece ends with exactly one "/"), the grid's
// rows are fitted, the group box and status line report the album count, LeaveListState,
// and, with at least one album, the trimmed address goes to the address history (settings,
// soft.dat and the box's drop-down list). Answers why the run ended; `failure` (if not null)
// receives the reason of the request that failed (kind None when no request failed).
//
// A run that ends because the archive page or an archive call could not be fetched (or gave
// nothing) says so on the status line: ListFailedStatusText instead of the count; the group
// box still shows the count. A settings file that cannot be written is reported through
// GleanerState::SaveSettings.
ListEnd GetListFunc(GleanerState &state, WindowPort &window, NetFailure *failure = nullptr);

// The status-line text of a run that ended with `end` after `failure`: "获取相册列表失败：" and
// the reason for ArchivePageNotFetched and ArchiveCallFailed; empty for every other ending.
QString ListFailedStatusText(ListEnd end, const NetFailure &failure);

// Controls at the start of a run: listState LIST_RUNNING (a stop requested already is kept),
// site combo, Download, address box and thumbnail box disabled, "全选" cleared, the button
// reads "终止获取", the group box "相册列表", the status line "正在获取相册列表，请稍等...", the
// picture status line empty, the notice line hidden, the find, filter and export links disabled.
void EnterListState(GleanerState &state, WindowPort &window);

// Controls at the end of a run: listState LIST_IDLE, site combo enabled, Download enabled when
// the album list holds an album, the button reads "获取相册", address box, thumbnail box and
// the three links enabled.
void LeaveListState(GleanerState &state, WindowPort &window);

// A folder piece as the download run appends it: cleaned without the time fallback, free of
// NUL, at most 255 bytes on disk (cut between characters, and cleaned again so that the cut
// leaves no dot or blank at its end), and ending with exactly one "/" unless empty. Applying it
// twice changes nothing, so a piece that is already finished may be passed again.
QString FolderPiece(QString piece);
