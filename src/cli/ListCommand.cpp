/*
 * Runs the list command headless: it checks the arguments and reads any cookie file, prepares a
 * GleanerState and a CliWindow through StartLikeTheWindow, then starts ListRun and waits for it to
 * end. The CliWindow's grid then holds the albums. ApplyFilter narrows that grid before
 * ExportCsvBytes and PrintAlbums read it, so the CSV and the printed list show the same rows. The
 * run's own result is checked only after everything is printed, so a run that ends early still
 * prints what it found.
 */
#include "ListCommand.h"

#include "CliOutput.h"
#include "CliWindow.h"
#include "CookieOption.h"
#include "RunCommands.h"
#include "download/WholeFile.h"
#include "listing/ListRun.h"
#include "model/AlbumView.h"
#include "model/GleanerState.h"
#include "window/GridFind.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <optional>

namespace {

// Walks only the grid rows below the fixed rows: with one fixed row and a row count of 3, rows 1
// and 2 are printed. In text mode each row is written at once. In JSON mode the rows are gathered
// and written as one compact document after the loop.
void PrintAlbums(GleanerState &state, CliWindow &window, bool json)
{
    const GridOps &grid = window.Grid();
    QJsonArray albums;
    for (int row = grid.FixedRowCount(); row < grid.RowCount(); ++row) {
        // The column-0 cell data is the album's place in state.albumList, which supplies the post
        // address that the grid does not show.
        const qint32 index = grid.GetCellData(row, 0);
        const QString postUrl = state.albumList.At(index).postUrl;
        if (!json) {
            WriteUtf8(stdout, grid.GetCellText(row, 0) + QLatin1Char('\t') +
                                  grid.GetCellText(row, 1) + QLatin1Char('\t') + postUrl);
            continue;
        }
        QJsonObject album;
        album.insert(QStringLiteral("index"), index);
        album.insert(QStringLiteral("number"), grid.GetCellText(row, 0));
        album.insert(QStringLiteral("name"), grid.GetCellText(row, 1));
        album.insert(QStringLiteral("postUrl"), postUrl);
        album.insert(QStringLiteral("count"), grid.GetCellText(row, 2));
        album.insert(QStringLiteral("remark"), grid.GetCellText(row, 3));
        albums.append(album);
    }
    if (json) {
        QJsonObject root;
        root.insert(QStringLiteral("blogFolder"), state.BlogFolder());
        root.insert(QStringLiteral("albums"), albums);
        WriteUtf8(stdout, QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)));
    }
}

int UsageError(const QString &what)
{
    // Whatever PrintUsageError answers is returned, and the caller passes it on as the exit
    // status.
    return PrintUsageError(QStringLiteral("gleaner"), what,
                           "usage: gleaner list ADDRESS [--json] [--filter WORD] [--csv FILE] "
                           "[--cookies FILE]\n");
}

} // namespace

int RunListCommand(const QStringList &args)
{
    bool json = false;
    std::optional<QString> filter;
    std::optional<QString> csv;
    std::optional<QString> cookies;
    QStringList positional;
    // "--json" takes no value, and any argument not starting with "--" is positional. Every other
    // argument goes through TakeOptionValue, which may move `i` past a separate value: for "blog
    // --filter cat", "blog" is positional, the filter is "cat", and "cat" is skipped.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--json")) {
            json = true;
            continue;
        }
        if (!arg.startsWith(QLatin1String("--"))) {
            positional.append(arg);
            continue;
        }
        const OptionValue option = TakeOptionValue(args, i);
        // Only the three valued options get a slot. If an option is given twice, the later value
        // overwrites the earlier one.
        std::optional<QString> *slot = option.name == QLatin1String("--filter")    ? &filter
                                       : option.name == QLatin1String("--csv")     ? &csv
                                       : option.name == QLatin1String("--cookies") ? &cookies
                                                                                   : nullptr;
        if (slot == nullptr)
            return UsageError(QStringLiteral("unknown option '%1'").arg(arg));
        if (!option.hasValue)
            return UsageError(QStringLiteral("option '%1' needs a value").arg(arg));
        *slot = option.value;
    }
    if (positional.isEmpty())
        return UsageError(QStringLiteral("list needs a blog address"));
    if (positional.size() > 1)
        return UsageError(QStringLiteral("list takes one blog address"));
    // "--csv=" passes the loop with an empty value, so the empty name is caught here.
    if (csv && csv->isEmpty())
        return UsageError(QStringLiteral("--csv needs a file name (or - for stdout)"));
    std::optional<QByteArray> cookieBytes;
    if (cookies) {
        QString error;
        if (cookies->isEmpty())
            return UsageError(QStringLiteral("--cookies needs a file name"));
        // ReadCookieOption fills `error` when the file cannot be used, and that text becomes the
        // usage message.
        if (!(cookieBytes = ReadCookieOption(*cookies, error)))
            return UsageError(error);
    }

    GleanerState state(QDir::currentPath(), GleanerState::CookieFileIn(QDir::currentPath()));
    if (cookieBytes)
        GiveRunCookies(state.cookies, *cookies, *cookieBytes);
    CliWindow window;
    StartLikeTheWindow(state, window, positional.at(0));

    ListRun run(state, window);
    if (run.Start() != ListRun::StartResult::Started) {
        WriteUtf8(stderr, QStringLiteral("gleaner: the list run could not be started"));
        return 1;
    }
    run.Wait();

    // The filter is applied before both the export and the printing, so neither of them sees the
    // rows it removes.
    if (filter)
        ApplyFilter(state, window, *filter);
    bool csvFailed = false;
    if (csv) {
        const QByteArray bytes = ExportCsvBytes(window.Grid());
        // A csv name of "-" sends the export bytes unchanged to stdout instead of to a file.
        if (*csv == QLatin1String("-")) {
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
            std::fflush(stdout);
        } else if (!WriteFileWhole(QDir::current().absoluteFilePath(*csv), bytes)) {
            WriteUtf8(
                stderr,
                QStringLiteral("gleaner: the export file '%1' could not be written").arg(*csv));
            csvFailed = true;
        }
    }
    // With the export on stdout, stdout holds the export only.
    if (!csv || *csv != QLatin1String("-"))
        PrintAlbums(state, window, json);
    // A failed export gives exit status 1 even when the run completed, although the albums have
    // already been printed.
    if (csvFailed)
        return 1;
    const ListEnd end = run.Result();
    if (end == ListEnd::Completed)
        return 0;
    WriteUtf8(stderr, QStringLiteral("gleaner: ") + ListEndText(end, run.Failure()));
    return 1;
}
