/*
 * Draws the download progress on stderr and routes the status texts around it. All drawing happens
 * under barMutex_. An album text clears the bar, prints its line and redraws the bar; a picture
 * text either redraws the bar or prints as a plain line.
 */
#include "DownloadWindow.h"

#include "CliOutput.h"
#include "window/ControlIds.h"

#include <cstdio>

namespace {

QString Bar(int done, int total, int width)
{
    // For example, 7 done of 10 with width 20 fills 14 characters and leaves 6 dots; a zero total
    // draws only dots.
    const int filled = total > 0 ? qBound(0, done * width / total, width) : 0;
    return QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('.'));
}

} // namespace

DownloadWindow::DownloadWindow(bool terminal) : terminal_(terminal) {}

void DownloadWindow::OpenFolder(const QString &path)
{
    // The base class call runs first, and then the path goes alone on stdout, apart from the
    // status lines on stderr.
    CliWindow::OpenFolder(path);
    WriteUtf8(stdout, path);
}

void DownloadWindow::EndProgress()
{
    std::lock_guard lock(barMutex_);
    // A newline ends the bar's line so that later output starts on a fresh line.
    if (barShown_)
        std::fputs("\n", stderr);
    barShown_ = false;
}

void DownloadWindow::SetProgressSource(std::function<DownProgress()> source)
{
    std::lock_guard lock(barMutex_);
    progress_ = std::move(source);
}

void DownloadWindow::OnCall(const QString &line)
{
    static const QString kAlbumPrefix = QStringLiteral("text %1 ").arg(IDC_ALBUM_STATUS);
    static const QString kPicPrefix = QStringLiteral("text %1 ").arg(IDC_PIC_STATUS);

    std::lock_guard lock(barMutex_);
    if (line.startsWith(kAlbumPrefix)) {
        ClearBar();
        CliWindow::OnCall(line);
        DrawBar();
        return;
    }
    if (!line.startsWith(kPicPrefix))
        return CliWindow::OnCall(line);

    // On a terminal the bar shows the picture figures; elsewhere every new text is a line.
    if (terminal_ && progress_) {
        DrawBar();
        return;
    }
    const QString text = line.mid(kPicPrefix.size());
    if (text.isEmpty() || text == lastPicStatus_)
        return;
    lastPicStatus_ = text;
    WriteUtf8(stderr, text);
}

void DownloadWindow::DrawBar()
{
    if (!terminal_ || !progress_)
        return;
    const DownProgress p = progress_();
    // No bar is drawn until the run knows its album count.
    if (p.albums <= 0)
        return;
    // \r returns to the start of the line and ESC [K erases the rest, so each draw overwrites the
    // previous bar in place.
    const QString bar = QStringLiteral("\r\x1b[K图集 %1/%2 [%3]  图片 %4/%5 [%6]")
                            .arg(p.album)
                            .arg(p.albums)
                            .arg(Bar(p.album, p.albums, 20))
                            .arg(p.picturesDone)
                            .arg(p.picturesTotal)
                            .arg(Bar(p.picturesDone, p.picturesTotal, 20));
    WriteUtf8(stderr, bar, false);
    barShown_ = true;
}

void DownloadWindow::ClearBar()
{
    if (!barShown_)
        return;
    std::fputs("\r\x1b[K", stderr);
    barShown_ = false;
}
