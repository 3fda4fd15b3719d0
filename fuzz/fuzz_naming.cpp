// Names from any titles and naming settings. Every album name, album folder and file name is
// one path component, never empty, never "." or "..", at most 255 bytes on disk; no two albums
// share a name or (when folders are named after albums) a folder; cleaning is idempotent.

#include "FuzzInput.h"
#include "download/PicNaming.h"
#include "download/SafeNames.h"
#include "model/AlbumList.h"
#include "text/TextScan.h"
#include "window/HeadlessWindow.h"

#include <QFile>
#include <QSet>

namespace {

// Beyond IsSafeComponent, a leading dot is refused, which also excludes "." and "..".
void CheckComponent(const QString &name)
{
    FUZZ_CHECK(IsSafeComponent(name));
    FUZZ_CHECK(!name.startsWith(QLatin1Char('.')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    NamingRecord rec;
    // Int folds the field into the range, so file modes run 0 to 3 and folder modes 0 to 2.
    rec.fileNameMode = quint8(in.Int(0, 3));
    rec.folderNameMode = quint8(in.Int(0, 2));
    rec.filePrefix = in.Text().left(39);
    rec.fileSuffix = in.Text().left(39);
    rec.replaceFrom = in.Text().left(39);
    rec.replaceTo = in.Text().left(39);
    rec.folderPrefix = in.Text().left(39);
    rec.folderSuffix = in.Text().left(39);
    // albumFolder below holds folderLength characters, a slash, folderLength - 2 letters and a
    // slash. At 300, for instance, that is 298 letters, which tests long file names behind a long
    // folder.
    const int folderLength = in.Int(1, 300);
    const QString description = in.Text();
    const QString address = in.Text();
    QStringList titles;
    for (int i = 0; i < 6; ++i)
        titles.append(in.Text());

    for (const QString &title : titles) {
        // Cleaning must be idempotent and never give "." or ".." under both fallback settings.
        for (const bool fallback : {false, true}) {
            QString once = title;
            CleanName(once, fallback);
            QString twice = once;
            CleanName(twice, fallback);
            FUZZ_CHECK(twice == once);
            FUZZ_CHECK(once != QLatin1String(".") && once != QLatin1String(".."));
        }
    }

    AlbumList list;
    HeadlessWindow window;
    const AlbumViewState view;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        ST_PERLISTRECORD tpl;
        tpl.name = titles.at(i);
        tpl.name.remove(QChar(0)); // as the lister hands titles over
        // Each post address is built from the next title, wrapping around so that title 5 uses
        // title 0. An album's name and address therefore differ and can collide with other albums.
        tpl.postUrl = QStringLiteral("http://b.lofter.com/post/") + titles.at((i + 1) % 6);
        list.ShowAlbum(window, list.AddAlbum(tpl) - 1, view);
    }
    QSet<QByteArray> names;
    QSet<QByteArray> folders;
    QSet<QString> taken;
    for (int i = 0; i < list.Count(); ++i) {
        const ST_PERLISTRECORD album = list.At(i);
        CheckComponent(album.name);
        QString again = album.name;
        CleanName(again, true);
        FUZZ_CHECK(again == album.name);
        // Names are compared in their encoded file-name form, so two names that differ as strings
        // but encode to the same bytes still count as a clash.
        FUZZ_CHECK(!names.contains(QFile::encodeName(album.name)));
        names.insert(QFile::encodeName(album.name));

        NamingContext ctx;
        ctx.naming = rec;
        ctx.album = album;
        ctx.selectedCount = 3;
        ctx.albumCount = list.Count();
        ctx.blogFolder = QStringLiteral("Blog/");
        // taken holds the folders already given out, passed to MakeAlbumFolderName as names to
        // avoid.
        const QString folder = MakeAlbumFolderName(ctx, taken);
        // When folders are named after albums, every folder must be non-empty and distinct. In the
        // other modes an empty result means no album folder.
        if (rec.folderNameMode == FOLDER_BY_ALBUM) {
            FUZZ_CHECK(!folder.isEmpty());
            FUZZ_CHECK(!folders.contains(QFile::encodeName(folder)));
        }
        if (!folder.isEmpty()) {
            FUZZ_CHECK(folder.endsWith(QLatin1Char('/')));
            CheckComponent(folder.chopped(1));
            folders.insert(QFile::encodeName(folder));
            // chopped(1) drops the trailing slash, so taken holds bare names.
            taken.insert(folder.chopped(1));
        }

        ST_DOWNJOBLIST jobs;
        jobs.rootFolder = QStringLiteral("/save/");
        jobs.albumFolder =
            QLatin1Char('/') + QString(folderLength - 2, QLatin1Char('a')) + QLatin1Char('/');
        // The same address and description are passed three times, and each name is appended
        // before the next call, so the second and third names must differ from the earlier ones.
        for (int n = 0; n < 3; ++n) {
            const QString fileName = MakeJobFileName(address, description, ctx, jobs);
            // A name taken from an absolute description is only checked once; the loop stops after
            // that.
            if (IsAbsoluteFilePath(description)) {
                // An absolute name is taken as it stands, and only inside the root folder.
                FUZZ_CHECK(fileName.isEmpty() || IsInsideFolder(fileName, jobs.rootFolder));
                break;
            }
            FUZZ_CHECK(!fileName.isEmpty());
            CheckComponent(fileName);
            FUZZ_CHECK(FindJobFileName(jobs, fileName) < 0);
            jobs.Append(address, fileName, QString());
            FUZZ_CHECK(JobFilePath(jobs, n) == jobs.albumFolder + fileName);
        }
    }
    return 0;
}
