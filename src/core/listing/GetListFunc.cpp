/*
 * Drives one list run from the address box to the album list. GetListFunc resets the site kind and
 * folder pieces and checks the address, then puts the controls into the listing state with
 * EnterListState. It hands a normalised blog address to ListLofterBlog, finishes the folder pieces
 * with FolderPiece, and reports either the album count or ListFailedStatusText. It then restores
 * the controls with LeaveListState before touching the address history. listState is shared with
 * whoever requests stops, so the two state functions write it in different ways.
 */
#include "listing/GetListFunc.h"

#include "listing/ListTexts.h"
#include "listing/LofterLister.h"
#include "text/TextScan.h"
#include "window/ControlIds.h"

QString FolderPiece(QString piece)
{
    piece.remove(QChar(u'\0'));
    // false means no time fallback, so an empty piece can stay empty and then gets no separator
    // below.
    CleanName(piece, false);
    FitCleanName(piece, NAME_MAX_BYTES);
    // CleanName has removed every "/" and "\"; the one separator goes at the end.
    if (!piece.isEmpty())
        piece += QLatin1Char('/');
    return piece;
}

void EnterListState(GleanerState &state, WindowPort &window)
{
    std::uint8_t idle = LIST_IDLE;
    // The exchange only moves LIST_IDLE to LIST_RUNNING. A LIST_STOP set before this point
    // survives, and ListLofterBlog's first stop check then ends the run.
    state.listState.compare_exchange_strong(idle, LIST_RUNNING);
    window.EnableControl(IDC_SITE, false);
    window.EnableControl(IDC_DOWNLOAD, false);
    window.EnableControl(IDC_ADDRESS, false);
    window.EnableControl(IDC_THUMBNAILS, false);
    window.SetChecked(IDC_SELECT_ALL, false);
    window.SetControlText(IDC_GET_LIST, QString::fromUtf16(kStopListText));
    window.SetControlText(IDC_ALBUM_FRAME, QString::fromUtf16(kAlbumFrameText));
    window.SetControlText(IDC_ALBUM_STATUS, QString::fromUtf16(kListingStatusText));
    window.SetControlText(IDC_PIC_STATUS, QString());
    window.ShowControl(IDC_NOTICE, false);
    window.EnableControl(IDC_FIND_LINK, false);
    window.EnableControl(IDC_FILTER_LINK, false);
    window.EnableControl(IDC_EXPORT_LINK, false);
}

void LeaveListState(GleanerState &state, WindowPort &window)
{
    // Stored unconditionally, so a stop left over from the run is cleared, and a later RequestStop
    // does nothing because it only acts on LIST_RUNNING.
    state.listState.store(LIST_IDLE);
    window.EnableControl(IDC_SITE, true);
    // With no album listed, Download stays disabled from EnterListState.
    if (state.albumList.Count() > 0)
        window.EnableControl(IDC_DOWNLOAD, true);
    window.SetControlText(IDC_GET_LIST, QString::fromUtf16(kGetListText));
    window.EnableControl(IDC_ADDRESS, true);
    window.EnableControl(IDC_THUMBNAILS, true);
    window.EnableControl(IDC_FIND_LINK, true);
    window.EnableControl(IDC_FILTER_LINK, true);
    window.EnableControl(IDC_EXPORT_LINK, true);
}

QString ListFailedStatusText(ListEnd end, const NetFailure &failure)
{
    // An empty answer makes GetListFunc show the album count instead.
    if (end != ListEnd::ArchivePageNotFetched && end != ListEnd::ArchiveCallFailed)
        return {};
    QString why = NetFailureTextZh(failure);
    // When the request succeeded but gave an empty text, the failure is still the value
    // GetListFunc reset, so the reason is taken from the ending.
    if (why.isEmpty())
        why = QString::fromUtf16(end == ListEnd::ArchivePageNotFetched ? kArchivePageEmptyText
                                                                       : kArchiveAnswerEmptyText);
    return QString::fromUtf16(kListFailedPrefix) + why;
}

ListEnd GetListFunc(GleanerState &state, WindowPort &window, NetFailure *failure)
{
    NetFailure ownFailure;
    // With a null pointer, the local collects the reason so ListFailedStatusText can still read
    // it.
    NetFailure &why = failure ? *failure : ownFailure;
    // ListLofterBlog writes the failure only when a request fails, so an untouched reset value
    // means no request failed.
    why = NetFailure();
    state.siteKind.store(SITE_KIND_LOFTER);
    // Emptied so that a run ending before the archive page is accepted carries no folder from an
    // earlier run.
    state.SetBlogFolder(QString());
    state.SetSubFolder(QString());

    // The box is disabled for the whole run, so this is also the text remembered at the end.
    const QString address = window.ControlText(IDC_ADDRESS).trimmed();
    if (address.isEmpty()) {
        window.MessageBox(QString::fromUtf16(kMsgEmptyAddress));
        // This return comes before EnterListState, so the controls are untouched. listState is
        // stored idle directly, because ListRun::Prepare may already have set LIST_RUNNING.
        state.listState.store(LIST_IDLE);
        return ListEnd::EmptyAddress;
    }

    EnterListState(state, window);

    ListEnd end;
    if (!address.contains(QStringLiteral("http://")) &&
        !address.contains(QStringLiteral("https://"))) {
        window.MessageBox(QString::fromUtf16(kMsgNotWebAddress));
        end = ListEnd::NotWebAddress;
    } else {
        QString blogAddress = address;
        KeepBefore(blogAddress, QStringLiteral("post/"));
        if (!blogAddress.endsWith(QLatin1Char('/')))
            blogAddress += QLatin1Char('/');
        end = ListLofterBlog(blogAddress, state, window, &why);
    }

    // Done for every ending, so the download run only ever sees finished pieces; FolderPiece
    // applied twice changes nothing.
    state.SetBlogFolder(FolderPiece(state.BlogFolder()));
    state.SetSubFolder(FolderPiece(state.SubFolder()));

    GridOps &grid = window.Grid();
    // Rows were appended one at a time during the listing, so heights are fitted and the grid
    // redrawn once here.
    grid.FitRowHeights();
    grid.Redraw();

    const int count = state.albumList.Count();
    window.SetControlText(IDC_ALBUM_FRAME, QString::asprintf(kAlbumFrameCountFormat, count));
    const QString failedText = ListFailedStatusText(end, why);
    window.SetControlText(IDC_ALBUM_STATUS, failedText.isEmpty()
                                                ? QString::asprintf(kListDoneFormat, count)
                                                : failedText);

    LeaveListState(state, window);

    // The drop-down and the saved settings change only when AddHistory answers true, and it is
    // asked only after a run that listed something.
    if (count > 0 && state.settings.AddHistory(HISTORY_ADDRESS, address)) {
        window.AppendHistory(IDC_ADDRESS, address);
        state.SaveSettings(window);
    }
    return end;
}
