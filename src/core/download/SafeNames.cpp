/*
 * Checks and builds the paths the download writes, all judged on text alone. Plain names and byte
 * limits are decided by IsPlainName and IsSafeComponent. CleanFolder normalises a root folder.
 * IsInsideFolder accepts an absolute path only below that root. JobFilePath and AlbumRecordPath
 * use these checks to answer a full path, or empty when the name must not be touched.
 */
#include "download/SafeNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "text/TextScan.h"

#include <algorithm>

namespace {

bool HasDotPiece(const QString &path)
{
    // Empty pieces are skipped, so "a//b" has no dot piece.
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (piece == QLatin1String(".") || piece == QLatin1String(".."))
            return true;
    }
    return false;
}

bool EndsInSlash(const QString &folder)
{
    return !folder.isEmpty() && folder.endsWith(QLatin1Char('/'));
}

} // namespace

bool IsAbsoluteFilePath(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

bool IsPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // A single NUL character makes a name unusable as a file name, so it is refused like a
        // separator.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    }
    return true;
}

bool IsSafeComponent(const QString &name)
{
    return IsPlainName(name) && NameBytes(name) <= NAME_MAX_BYTES;
}

qsizetype NameBytes(const QString &text)
{
    return QFile::encodeName(text).size();
}

QString CutUnits(const QString &text, qsizetype units)
{
    if (units <= 0)
        return QString();
    if (units >= text.size())
        return text;
    // Example: in "a😀" (units a, high, low), units = 2 would end on the high half, so it drops to
    // 1 and returns "a".
    if (text.at(units - 1).isHighSurrogate() && text.at(units).isLowSurrogate())
        --units;
    return text.left(units);
}

void FitNameBytes(QString &text, qsizetype reserveBytes)
{
    // start is 0 when there is no "/", so the whole text counts as the piece.
    const qsizetype start = text.lastIndexOf(QLatin1Char('/')) + 1;
    const QString piece = text.mid(start);
    // With reserveBytes 5, the last piece is cut to NAME_MAX_BYTES - 5 UTF-8 bytes by
    // CutToUtf8Bytes. A reserve larger than the limit leaves the piece empty.
    const QString kept =
        CutToUtf8Bytes(piece, std::max<qsizetype>(0, NAME_MAX_BYTES - reserveBytes));
    // kept is a prefix of the piece, so truncating at start + its length keeps the folder part and
    // the cut piece.
    text.truncate(start + kept.size());
}

QString CleanFolder(const QString &folder)
{
    if (folder.isEmpty() || folder.contains(QChar(0)))
        return QString();
    const QStringList pieces = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // ".." is refused before cleanPath, which would otherwise fold it away and could move the root
    // upward.
    if (pieces.contains(QLatin1String("..")))
        return QString();
    QString cleaned = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!cleaned.endsWith(QLatin1Char('/')))
        cleaned += QLatin1Char('/');
    return cleaned;
}

bool IsInsideFolder(const QString &path, const QString &folder)
{
    if (!IsAbsoluteFilePath(path) || path.contains(QChar(0)) || HasDotPiece(path))
        return false;
    const QString root = CleanFolder(folder);
    if (root.isEmpty())
        return false;
    const QString cleaned = QDir::cleanPath(path);
    // The root ends in "/", so "/a/bc" is not inside "/a/b/". cleanPath drops a trailing slash, so
    // the root itself fails the prefix test.
    if (!cleaned.startsWith(root) || cleaned.size() == root.size())
        return false;
    // Example: root "/a/b/" and path "/a/b/c/d.jpg" leave "c/d.jpg". Both "c" and "d.jpg" must be
    // safe components.
    const QStringList below = cleaned.mid(root.size()).split(QLatin1Char('/'));
    for (const QString &piece : below) {
        if (!IsSafeComponent(piece))
            return false;
    }
    return true;
}

QString JobFilePath(const ST_DOWNJOBLIST &jobs, qsizetype index)
{
    if (index < 0 || index >= jobs.fileNames.size())
        return QString();
    const QString &entry = jobs.fileNames.at(index);
    if (IsAbsoluteFilePath(entry))
        return IsInsideFolder(entry, jobs.rootFolder) ? entry : QString();
    if (!EndsInSlash(jobs.albumFolder) || !IsSafeComponent(entry))
        return QString();
    return jobs.albumFolder + entry;
}

QString AlbumRecordPath(const QString &albumFolder, const QString &albumName,
                        const QString &extension)
{
    const QString fileName = albumName + extension;
    if (!EndsInSlash(albumFolder) || !IsSafeComponent(fileName))
        return QString();
    return albumFolder + fileName;
}
