/*
 * Runs the download sub-command from start to finish on the main thread. It parses the arguments,
 * reads any --cookies file, builds the program state on the working folder, and then runs a
 * listing and a download one after the other, each in the background, polling them every 50 ms.
 * Between the two runs it applies the filter and selects grid rows by album number; after the
 * download it prints the first failed picture and the counts. Ctrl-C is counted by a signal
 * handler: the first press asks the current run to stop and leads to status 130.
 */
#include "DownloadCommand.h"

#include "CliOutput.h"
#include "CookieOption.h"
#include "DownloadWindow.h"
#include "RunCommands.h"
#include "download/DownloadRun.h"
#include "listing/ListRun.h"
#include "model/AlbumView.h"
#include "model/GleanerState.h"
#include "model/SavePathRule.h"
#include "net/NetFailure.h"
#include "settings/SettingsEdits.h"
#include "window/ControlIds.h"

#include <QDir>
#include <QSet>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <signal.h>
#include <unistd.h>

const char kDownloadUsage[] =
    "usage: gleaner download ADDRESS [--filter WORD] [--select LIST] [--save DIR] [--threads N]\n"
    "                        [--timeout S] [--min-size K] [--max-size K]\n"
    "                        [--with OPTION]... [--without OPTION]... [--cookies FILE]\n"
    "  --filter WORD   only albums whose names contain WORD (case-sensitive), numbered\n"
    "                  from 1 as gleaner list --filter WORD shows them\n"
    "  --select LIST   album numbers as listed, and ranges: 1,3-5 (default: every album)\n"
    "  --save DIR      save folder (default: as the window proposes it)\n"
    "  --threads N     picture workers, 1 to 15         (these four for this run only)\n"
    "  --timeout S     read time-out in seconds, at least 10\n"
    "  --min-size K    smallest picture kept, KiB (0 to 65535)\n"
    "  --max-size K    largest picture kept, KiB (0 = no limit)\n"
    "  OPTION          fix-format, fix-order, name-list, url-list-only, skip-downloaded,\n"
    "                  open-folder (for this run only; open-folder prints the folder)\n"
    "  --cookies FILE  cookies exported from a browser (cookies.txt, Netscape form), sent\n"
    "                  by this run's requests and never kept in the program's cookie file\n"
    "Exit status: 0 done, 1 a message was shown, 2 usage error, 130 stopped by Ctrl-C.\n";

namespace {

// Ctrl-C presses so far; the handler only counts, and ends the program at the second.
std::atomic<int> g_interrupts{0};
// The signal handler touches only this atomic, and a lock-free atomic is usable from a signal
// handler.
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int)
{
    // fetch_add returns the count from before this press, so 0 lets the first press through and 1
    // ends the process with _exit, which skips destructors and atexit handlers.
    if (g_interrupts.fetch_add(1) >= 1)
        _exit(130);
}

// Installs the handler for the object's lifetime and puts the previous SIGINT handler back on
// destruction; no SA_ flags are set.
struct Interrupts {
    Interrupts()
    {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous);
    }
    ~Interrupts() { sigaction(SIGINT, &previous, nullptr); }
    struct sigaction previous {};
};

int UsageError(const QString &what)
{
    return PrintUsageError(QStringLiteral("gleaner"), what, kDownloadUsage);
}

std::optional<quint16> Number(const QString &text, int min, int max)
{
    bool ok = false;
    // Only base 10 is accepted, so "0x10" is refused. min and max are inclusive, and callers pass
    // a max that fits quint16.
    const int value = text.toInt(&ok, 10);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return quint16(value);
}

// "1,3-5" -> {1, 3, 4, 5}; nullopt when malformed.
std::optional<QSet<int>> ParseSelection(const QString &text)
{
    QSet<int> numbers;
    for (const QString &part : text.split(QLatin1Char(','))) {
        // Each comma-separated part is one number or a "first-last" range. For example, "3-5"
        // gives 3, 4 and 5, while "5-3", "0" and "-3" are refused.
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        if (ends.size() > 2)
            return std::nullopt;
        bool okFirst = false, okLast = false;
        const int first = ends.at(0).trimmed().toInt(&okFirst);
        const int last = ends.size() == 2 ? ends.at(1).trimmed().toInt(&okLast) : first;
        // The million-number cap bounds the size of the set; numbers repeated across parts simply
        // merge.
        if (!okFirst || (ends.size() == 2 && !okLast) || first < 1 || last < first ||
            last - first > 1000000)
            return std::nullopt;
        for (int n = first; n <= last; ++n)
            numbers.insert(n);
    }
    return numbers;
}

// setBits and clearBits gather the option bits named by --with and --without. An unset optional
// leaves that stored parameter as it is.
struct Arguments {
    QString address;
    std::optional<QSet<int>> select;
    std::optional<QString> filter;
    QString save;
    std::optional<QString> cookies;
    std::optional<quint16> threads, timeout, minSize, maxSize;
    quint16 setBits = 0, clearBits = 0;
};

// Parses `args`; answers an error text, empty when they are fine.
QString Parse(const QStringList &args, Arguments &out)
{
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Anything not starting with "--", and a bare "--", counts as positional, so "-x" is taken
        // as an address.
        if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            positional.append(arg);
            continue;
        }
        const OptionValue option = TakeOptionValue(args, i);
        if (!option.hasValue)
            return QStringLiteral("option '%1' needs a value").arg(arg);
        const QString &name = option.name;
        const QString &value = option.value;
        if (name == QLatin1String("--filter")) {
            out.filter = value;
        } else if (name == QLatin1String("--select")) {
            out.select = ParseSelection(value);
            if (!out.select)
                return QStringLiteral("--select: '%1' is not a list of album numbers").arg(value);
        } else if (name == QLatin1String("--cookies")) {
            if (value.isEmpty())
                return QStringLiteral("--cookies needs a file name");
            out.cookies = value;
        } else if (name == QLatin1String("--save")) {
            if (value.trimmed().isEmpty())
                return QStringLiteral("--save needs a folder");
            out.save = value;
        } else if (name == QLatin1String("--threads")) {
            if (!(out.threads = Number(value, kMinThreadCount, kMaxThreadCount)))
                return QStringLiteral("--threads must be %1 to %2")
                    .arg(kMinThreadCount)
                    .arg(kMaxThreadCount);
        } else if (name == QLatin1String("--timeout")) {
            if (!(out.timeout = Number(value, kMinTimeoutSec, 65535)))
                return QStringLiteral("--timeout must be %1 to 65535 seconds").arg(kMinTimeoutSec);
        } else if (name == QLatin1String("--min-size")) {
            if (!(out.minSize = Number(value, 0, 65535)))
                return QStringLiteral("--min-size must be 0 to 65535 KiB");
        } else if (name == QLatin1String("--max-size")) {
            if (!(out.maxSize = Number(value, 0, 65535)))
                return QStringLiteral("--max-size must be 0 to 65535 KiB");
        } else if (name == QLatin1String("--with") || name == QLatin1String("--without")) {
            const std::optional<quint16> bit = ToggleBitByName(value);
            if (!bit)
                return QStringLiteral("unknown option name '%1'").arg(value);
            const bool on = name == QLatin1String("--with");
            (on ? out.setBits : out.clearBits) |= *bit;
            (on ? out.clearBits : out.setBits) &= quint16(~*bit);
        } else {
            return QStringLiteral("unknown option '%1'").arg(name);
        }
    }
    // Positional arguments are counted only after all options are read, so the address may stand
    // anywhere on the line.
    if (positional.isEmpty())
        return QStringLiteral("download needs a blog address");
    if (positional.size() > 1)
        return QStringLiteral("download takes one blog address");
    out.address = positional.at(0);
    return QString();
}

// Waits for a run, turning the first Ctrl-C into `stop`.
void WaitWithInterrupts(BackgroundRun &run, bool &interrupted)
{
    // Polls every 50 ms. The first Ctrl-C seen asks the run to stop once; a second press is left
    // to the handler, which exits.
    while (!run.IsFinished()) {
        if (!interrupted && g_interrupts.load() > 0) {
            interrupted = true;
            run.RequestStop();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run.Wait();
    // The count is checked again after Wait, so a press that came as the run ended still counts as
    // an interruption.
    if (g_interrupts.load() > 0)
        interrupted = true;
}

} // namespace

int RunDownloadCommand(const QStringList &args)
{
    Arguments parsed;
    if (const QString error = Parse(args, parsed); !error.isEmpty())
        return UsageError(error);
    std::optional<QByteArray> cookieBytes;
    if (parsed.cookies) {
        QString error;
        if (!(cookieBytes = ReadCookieOption(*parsed.cookies, error)))
            return UsageError(error);
    }

    // Run-only cookies are added to the state's store before either run sends a request.
    GleanerState state(QDir::currentPath(), GleanerState::CookieFileIn(QDir::currentPath()));
    if (cookieBytes)
        GiveRunCookies(state.cookies, *parsed.cookies, *cookieBytes);
    DownloadWindow window(isatty(STDERR_FILENO) == 1);
    StartLikeTheWindow(state, window, parsed.address);
    // An explicit --save is trimmed and made absolute against the working folder. Otherwise the
    // path comes from ProposeSavePath with the first save-path history entry.
    const QString savePath =
        parsed.save.isEmpty() ? ProposeSavePath(state.ProgramFolder(),
                                                state.settings.HistoryEntry(HISTORY_SAVE_PATH, 0))
                              : QDir::current().absoluteFilePath(parsed.save.trimmed());
    window.SetControlText(IDC_SAVE_PATH, savePath);

    // Ctrl-C handling lasts until this function returns, so it covers both runs.
    Interrupts interrupts;
    bool interrupted = false;
    {
        // The listing lives in this inner scope, so it is destroyed before the download run is
        // built.
        ListRun list(state, window);
        if (list.Start() != ListRun::StartResult::Started)
            return 1;
        WaitWithInterrupts(list, interrupted);
        // An interrupted listing ends with 130 before its result is looked at.
        if (interrupted)
            return 130;
        if (list.Result() != ListEnd::Completed) {
            WriteUtf8(stderr, QStringLiteral("gleaner: the listing failed: ") +
                                  ListEndText(list.Result(), list.Failure()));
            return 1;
        }
    }

    // The filter is applied after the listing, so the album numbers are those of the filtered
    // grid.
    if (parsed.filter)
        ApplyFilter(state, window, *parsed.filter);

    // The selection, by the numbers of column 0.
    GridOps &grid = window.Grid();
    grid.ClearSelection();
    QSet<int> listed;
    // Data rows start after the grid's fixed rows, and rows are matched by the number in column 0,
    // not by position. A cell that is not a number reads as 0, which no --select value can match.
    for (int row = grid.FixedRowCount(); row < grid.RowCount(); ++row) {
        const int number = grid.GetCellText(row, 0).toInt();
        listed.insert(number);
        if (!parsed.select || parsed.select->contains(number))
            grid.SetCellSelected(row, 0, true);
    }
    // Every selected number must be listed. For example, "--select 5" on a blog with 3 albums is a
    // usage error, even though matching rows are already selected.
    if (parsed.select) {
        for (int number : *parsed.select) {
            if (!listed.contains(number))
                return UsageError(QStringLiteral("--select: no album numbered %1 (the blog has "
                                                 "%2 albums)")
                                      .arg(number)
                                      .arg(listed.size()));
        }
    }

    DownRunOptions options;
    options.setBits = parsed.setBits;
    options.clearBits = parsed.clearBits;
    // Stored download parameters are copied and changed only when a thread, time-out or size
    // option was given; otherwise options.params stays unset.
    if (parsed.threads || parsed.timeout || parsed.minSize || parsed.maxSize) {
        DownParams params = state.settings.GetDownParams(SITE_KIND_LOFTER);
        params.threadCount = parsed.threads.value_or(params.threadCount);
        params.timeoutSec = parsed.timeout.value_or(params.timeoutSec);
        params.minSizeK = parsed.minSize.value_or(params.minSizeK);
        params.maxSizeK = parsed.maxSize.value_or(params.maxSizeK);
        options.params = params;
    }

    // Messages are counted before the download, so only message boxes shown from here on turn a
    // finished run into status 1.
    const qsizetype messagesBefore = window.Messages().size();
    DownloadRun run(state, window);
    run.SetOptions(options);
    // The bar reads its figures through this reference to run, and the source is set before Start
    // so that early picture texts can draw the bar.
    window.SetProgressSource([&run] { return run.Progress(); });
    if (run.Start() != DownloadRun::StartResult::Started) {
        window.EndProgress();
        return 1;
    }
    WaitWithInterrupts(run, interrupted);
    window.SetProgressSource({});
    window.EndProgress();
    if (const std::optional<PictureFault> fault = run.FirstPictureFault())
        WriteUtf8(stderr, QStringLiteral("gleaner: the first picture that failed: %1: %2")
                              .arg(fault->address, NetFailureText(fault->failure)));
    WriteUtf8(stderr, QStringLiteral("gleaner: %1 pictures saved, %2 failed")
                          .arg(run.PicturesSaved())
                          .arg(run.PicturesFailed()));
    // Ctrl-C (130) wins over any message box, and a message box (1) wins over the run's own
    // result.
    if (interrupted)
        return 130;
    if (window.Messages().size() > messagesBefore)
        return 1;
    return run.Result() == DownEnd::Completed ? 0 : 1;
}
