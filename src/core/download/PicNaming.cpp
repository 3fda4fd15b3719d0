/*
 * Builds picture file names and album folder names from the naming record, the album and the job
 * list. A file stem is framed and escaped by MakePicFileName, then FinishJobFileName cuts it to
 * the path limit, picks the extension, numbers repeats within the album and refuses names that are
 * not safe. Folder names follow a similar route in MakeAlbumFolderName, numbered against the
 * folders already taken.
 */
#include "download/PicNaming.h"

#include "download/SafeNames.h"
#include "text/TextScan.h"

#include <QSet>

namespace {

QString Decimal(qint64 value)
{
    return QString::number(value);
}

QString FourDigits(qint64 value)
{
    return QString::asprintf("%04lld", static_cast<long long>(value));
}

// "?1", "?3" and "?9" (both kinds of name), and with `fileEscapes` also "?2", "?4" to "?8",
// replaced in the order "?1" to "?9".
void ReplaceEscapes(QString &text, const NamingContext &ctx, qsizetype n, bool fileEscapes)
{
    // The 1-based list position: listIndex 4 gives "5" for "?3" and "0005" for "?9".
    const qint64 position = static_cast<qint64>(ctx.album.listIndex) + 1;
    // Replacements run in sequence, so text inserted by an earlier escape, such as an album name
    // holding "?3", is itself replaced by later ones.
    text.replace(QLatin1String("?1"), ctx.album.name);
    if (fileEscapes)
        text.replace(QLatin1String("?2"), Decimal(static_cast<qint64>(n) + 1));
    text.replace(QLatin1String("?3"), Decimal(position));
    if (fileEscapes) {
        text.replace(QLatin1String("?4"), Decimal(ctx.album.extraNum1));
        text.replace(QLatin1String("?5"), Decimal(ctx.album.extraNum2));
        text.replace(QLatin1String("?6"), Decimal(ctx.selectedCount));
        text.replace(QLatin1String("?7"), Decimal(ctx.albumCount));
        text.replace(QLatin1String("?8"), ctx.blogFolder);
    }
    text.replace(QLatin1String("?9"), FourDigits(position));
}

// `base` + "(k)" + `ext`, with `base`'s last piece cut so that the last piece of the result
// fits NAME_MAX_BYTES; k = 0 means no "(k)".
QString Candidate(QString base, unsigned k, const QString &ext)
{
    const QString counter = k == 0 ? QString() : QString::asprintf("(%u)", k);
    // Reserves the bytes of the counter and extension, so only the base is shortened.
    FitNameBytes(base, NameBytes(counter) + NameBytes(ext));
    return base + counter + ext;
}

// `base` cut to fit NAME_MAX_BYTES together with `suffix` (never inside a surrogate pair),
// cleaned again so that the cut leaves no dot or blank at its end, then `suffix`. `base` is a
// cleaned name (no "/"), so the cut is over the whole of it.
QString FittedName(QString base, const QString &suffix)
{
    // The byte budget left after the suffix: a suffix " (1)" leaves NAME_MAX_BYTES - 4.
    FitCleanName(base, NAME_MAX_BYTES - NameBytes(suffix));
    return base + suffix;
}

} // namespace

QString MakePicFileName(const QString &address, const QString &name, const NamingContext &ctx,
                        qsizetype n)
{
    const NamingRecord &rec = ctx.naming;
    QString base;
    // slash >= 1 is required below: an address with no "/" or only a leading one falls back to
    // numbering.
    const qsizetype slash = address.lastIndexOf(QLatin1Char('/'));
    if (rec.fileNameMode == NAME_BY_DESCRIPTION) {
        base = name;
        base.remove(QChar(0));
        CleanName(base, false);
        if (base.isEmpty())
            base = ctx.album.name;
    } else if (rec.fileNameMode == NAME_BY_ADDRESS && slash >= 1) {
        base = address.mid(slash + 1);
    } else {
        base = Decimal(static_cast<qint64>(n) + 1);
    }
    // Prefix and suffix are joined before the escapes, so escapes written in them are expanded
    // too; NUL characters are removed again because replacement text may bring them back.
    QString stem = rec.filePrefix + base + rec.fileSuffix;
    ReplaceEscapes(stem, ctx, n, true);
    ReplacePairs(stem, rec.replaceFrom, rec.replaceTo);
    stem.remove(QChar(0));
    CleanName(stem, true);
    return stem;
}

QString MakeAlbumFolderName(const NamingContext &ctx, const QSet<QString> &taken)
{
    const NamingRecord &rec = ctx.naming;
    QString name = rec.folderPrefix;
    const bool byAlbum = rec.folderNameMode == FOLDER_BY_ALBUM;
    if (byAlbum)
        name += ctx.album.name;
    name += rec.folderSuffix;
    // Job number 0 with file escapes off: only "?1", "?3" and "?9" apply.
    ReplaceEscapes(name, ctx, 0, false);
    name.remove(QChar(0));
    CleanName(name, false);
    if (byAlbum && name.isEmpty()) {
        // Every album has a folder of its own: the post's permalink, else its list position.
        const QString postUrl = ctx.album.postUrl;
        // With no "/", lastIndexOf gives -1 and the whole address is taken; "a/b/c" gives "c".
        name = postUrl.mid(postUrl.lastIndexOf(QLatin1Char('/')) + 1);
        name.remove(QChar(0));
        CleanName(name, false);
        if (name.isEmpty())
            name = FourDigits(static_cast<qint64>(ctx.album.listIndex) + 1);
    }
    name = FittedName(name, QString());
    if (byAlbum) {
        // Each candidate is built from the unnumbered base, not the previous try: with "Album" and
        // "Album (1)" taken the result is "Album (2)".
        const QString base = name;
        for (unsigned k = 1; taken.contains(name); ++k)
            name = FittedName(base, QString::asprintf(" (%u)", k));
    }
    if (!IsSafeComponent(name))
        return QString();
    return name + QLatin1Char('/');
}

void ReplacePairs(QString &text, const QString &from, const QString &to)
{
    const QChar bar(QLatin1Char('|'));
    // Unequal bar counts: from "a|b" and to "x" replace the literal "a|b" by "x"; equal counts:
    // "a|b" and "x|y" replace a by x, then b by y.
    if (from.count(bar) != to.count(bar)) {
        if (!from.isEmpty())
            text.replace(from, to);
        return;
    }
    const QStringList fromPieces = from.split(bar);
    const QStringList toPieces = to.split(bar);
    // Equal bar counts give both lists the same number of pieces, so toPieces.at(i) is always in
    // range.
    for (qsizetype i = 0; i < fromPieces.size(); ++i) {
        if (!fromPieces.at(i).isEmpty())
            text.replace(fromPieces.at(i), toPieces.at(i));
    }
}

bool HasPicExtension(const QString &text)
{
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // Only ".tif" is accepted, not ".tiff"; "photo.PNG" matches through toLower.
    const QString ext = text.mid(dot).toLower();
    return ext == QLatin1String(".jpeg") || ext == QLatin1String(".jpg") ||
           ext == QLatin1String(".bmp") || ext == QLatin1String(".gif") ||
           ext == QLatin1String(".png") || ext == QLatin1String(".tif");
}

qsizetype FindJobFileName(const ST_DOWNJOBLIST &jobs, const QString &fileName)
{
    for (qsizetype i = 0; i < jobs.fileNames.size(); ++i) {
        const QString &entry = jobs.fileNames.at(i);
        // "A.JPG" matches an entry "a.jpg".
        if (entry.size() == fileName.size() && entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString MakeJobFileName(const QString &address, const QString &name, const NamingContext &ctx,
                        const ST_DOWNJOBLIST &jobs)
{
    // An absolute name is used as given and bypasses the naming mode.
    const QString stem =
        IsAbsoluteFilePath(name) ? name : MakePicFileName(address, name, ctx, jobs.Count());
    return FinishJobFileName(stem, jobs);
}

QString FinishJobFileName(const QString &stem, const ST_DOWNJOBLIST &jobs)
{
    const bool absolute = IsAbsoluteFilePath(stem);
    if (!absolute && !IsPlainName(stem))
        return QString();
    const QString collisionBase = stem;
    // Example: an album folder of 200 units leaves room for 50 units of stem.
    const qsizetype room = FILE_PATH_LIMIT - jobs.albumFolder.size();
    QString cut = CutUnits(stem, room);
    // However long the folder, a picture keeps a name: a stem is never cut below the picture's
    // number, which it then becomes.
    const QString number = QString::number(jobs.Count() + 1);
    // With room 1 for job 12, a stem cut to "a" becomes "12"; absolute stems keep their cut.
    if (!absolute && cut.size() < stem.size() && cut.size() < number.size())
        cut = number;
    // Without a known picture extension the file gets ".jpg" and the stem keeps any dot it has.
    QString ext = QStringLiteral(".jpg");
    if (HasPicExtension(cut)) {
        const qsizetype dot = cut.lastIndexOf(QLatin1Char('.'));
        ext = cut.mid(dot);
        cut.truncate(dot);
    }
    QString fileName = Candidate(cut, 0, ext);
    for (unsigned k = 1; FindJobFileName(jobs, fileName) >= 0; ++k)
        fileName = Candidate(collisionBase, k, ext);
    // An absolute result is accepted only inside the run's root folder, a relative one only as a
    // safe component.
    if (absolute)
        return IsInsideFolder(fileName, jobs.rootFolder) ? fileName : QString();
    return IsSafeComponent(fileName) ? fileName : QString();
}
