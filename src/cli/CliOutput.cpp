/*
 * Shared output helpers for the command line. They write UTF-8 to a C stream, report a usage error
 * with exit status 2, and give the English text for why a listing ended, joined with the failed
 * request's reason.
 */
#include "CliOutput.h"

void WriteUtf8(std::FILE *stream, const QString &text, bool newline)
{
    QByteArray bytes = text.toUtf8();
    if (newline)
        bytes += '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    // The stream is flushed at once so that a status line or a partial progress bar shows before
    // the next write, even when the stream is buffered.
    std::fflush(stream);
}

namespace {

QString EndReason(ListEnd end)
{
    switch (end) {
    case ListEnd::Completed:
        return {};
    case ListEnd::EmptyAddress:
        return QStringLiteral("no blog address given");
    case ListEnd::NotWebAddress:
        return QStringLiteral("not a web address (http:// or https://)");
    case ListEnd::ArchivePageNotFetched:
        return QStringLiteral("the blog's archive page could not be read");
    case ListEnd::NotArchivePage:
        return QStringLiteral("the page is not the archive page of a LOFTER blog");
    case ListEnd::NoBlogId:
        return QStringLiteral("no blog id on the archive page");
    case ListEnd::ArchiveCallFailed:
        return QStringLiteral("the archive call failed or gave an empty answer");
    case ListEnd::Stopped:
        return QStringLiteral("the listing was stopped");
    }
    // This is reached only for a value outside the listed enumerators, because every case above
    // returns.
    return QStringLiteral("the listing failed");
}

} // namespace

int PrintUsageError(const QString &who, const QString &what, const char *usage)
{
    WriteUtf8(stderr, who + QStringLiteral(": ") + what);
    std::fputs(usage, stderr);
    return 2;
}

QString ListEndText(ListEnd end, const NetFailure &failure)
{
    const QString reason = EndReason(end);
    const QString why = NetFailureText(failure);
    // Completed gives an empty reason, which stays empty. A failure of kind Stopped adds nothing,
    // because the reason already says the listing was stopped.
    if (reason.isEmpty() || why.isEmpty() || failure.kind == NetFailureKind::Stopped)
        return reason;
    return reason + QStringLiteral(": ") + why;
}
