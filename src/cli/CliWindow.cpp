/*
 * Turns the headless window's control calls into stderr lines. Only text calls for the two status
 * controls are printed; every other call is dropped.
 */
#include "CliWindow.h"

#include "CliOutput.h"
#include "window/ControlIds.h"

void CliWindow::OnCall(const QString &line)
{
    // Each prefix is built once from its control id, in the form "text <id> " that the calls
    // carry.
    static const QString kStatusPrefix = QStringLiteral("text %1 ").arg(IDC_ALBUM_STATUS);
    static const QString kServicePrefix = QStringLiteral("text %1 ").arg(IDC_SERVICE_STATUS);
    if (line.startsWith(kServicePrefix)) {
        // Notices such as a settings file that cannot be written.
        if (line.size() > kServicePrefix.size())
            WriteUtf8(stderr, line.mid(kServicePrefix.size()));
        return;
    }
    if (!line.startsWith(kStatusPrefix))
        return;
    const QString status = line.mid(kStatusPrefix.size());
    // A repeated identical status text is printed once, because lastStatus_ keeps the last text
    // printed.
    if (status == lastStatus_)
        return;
    lastStatus_ = status;
    WriteUtf8(stderr, status);
}

void CliWindow::OnMessage(const QString &text)
{
    WriteUtf8(stderr, text);
}
