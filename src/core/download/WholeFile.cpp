/*
 * Writes a file whole through a PartFile, and converts text to UTF-16LE bytes.
 */
#include "download/WholeFile.h"

#include "net/PartFile.h"

bool WriteFileWhole(const QString &path, const QByteArray &bytes)
{
    PartFile file(path);
    return file.Open() && file.Write(bytes.constData(), bytes.size()) && file.Commit();
}

QByteArray Utf16LeBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        // The low byte is written first, so the output is the same on any host.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}
