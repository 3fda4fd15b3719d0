// Album folders as the download run names them from the album list: one folder per album,
// never shared by two albums, never empty, never longer than a file name may be.

#include "QtPrint.h"
#include "download/PicNaming.h"
#include "download/SafeNames.h"
#include "model/AlbumList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace {

// The folders of albums listed with `titles` (permalinks "p0", "p1", ...), named in list order
// as one download run names them.
QStringList FoldersOf(const QStringList &titles, const NamingRecord &naming = NamingRecord())
{
    AlbumList list;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        ST_PERLISTRECORD tpl;
        tpl.name = titles.at(i);
        tpl.postUrl = QStringLiteral("http://b.lofter.com/post/p%1").arg(i);
        list.AddAlbum(tpl);
    }
    QSet<QString> taken;
    QStringList folders;
    for (int i = 0; i < list.Count(); ++i) {
        NamingContext ctx;
        ctx.naming = naming;
        ctx.album = list.At(i);
        const QString folder = MakeAlbumFolderName(ctx, taken);
        if (!folder.isEmpty()) {
            EXPECT_TRUE(folder.endsWith(QLatin1Char('/'))) << folder.toStdString();
            EXPECT_TRUE(IsSafeComponent(folder.chopped(1))) << folder.toStdString();
            taken.insert(folder.chopped(1));
        }
        folders.append(folder);
    }
    return folders;
}

void ExpectDistinctOnDisk(const QStringList &folders)
{
    QSet<QByteArray> onDisk;
    for (const QString &folder : folders)
        onDisk.insert(QFile::encodeName(folder));
    EXPECT_EQ(onDisk.size(), folders.size()) << folders.join(u'|').toStdString();
}

} // namespace

TEST(AlbumFolders, ATitleThatCleansDifferentlyTheSecondTimeGetsItsOwnFolder)
{
    // Cleaned once, "x&amp;amp;nbsp;" is "x&amp;nbsp;"; cleaned again it would be "x".
    const QStringList folders = FoldersOf({QStringLiteral("x"), QStringLiteral("x&amp;amp;nbsp;")});
    EXPECT_EQ(folders, QStringList({QStringLiteral("x/"), QStringLiteral("x (1)/")}));
}

TEST(AlbumFolders, NamesThatDifferOnlyAsTextDifferOnDisk)
{
    // Both lone surrogates are written as U+FFFD.
    const QStringList folders = FoldersOf({QString(QChar(0xD800)), QString(QChar(0xD801))});
    ExpectDistinctOnDisk(folders);
    EXPECT_EQ(folders.at(1), QStringLiteral("\uFFFD (1)/"));
}

TEST(AlbumFolders, AFolderNameThatCleansToNothingTakesThePermalink)
{
    // The prefix and the album name ";" together form an entity for a character no file name
    // can hold.
    NamingRecord naming;
    naming.folderPrefix = QStringLiteral("&quot");
    EXPECT_EQ(FoldersOf({QStringLiteral(";")}, naming), QStringList({QStringLiteral("p0/")}));
    // No permalink either: the list position.
    NamingContext ctx;
    ctx.naming = naming;
    ctx.album.name = QStringLiteral(";");
    ctx.album.listIndex = 6;
    ctx.album.postUrl = QStringLiteral("http://b.lofter.com/post/");
    EXPECT_EQ(MakeAlbumFolderName(ctx), QStringLiteral("0007/"));
    // Folder mode "none" makes no folder, as chosen.
    naming.folderNameMode = FOLDER_NONE;
    naming.folderPrefix.clear();
    EXPECT_EQ(FoldersOf({QStringLiteral("a")}, naming), QStringList({QString()}));
}

TEST(AlbumFolders, FoldersCutToTheNameLimitStayDistinct)
{
    // 39 × 3 + 60 × 3 + 1 bytes: more than 255, so both are cut to the same text.
    NamingRecord naming;
    naming.folderPrefix = QString(39, QChar(u'头'));
    const QString body = QString(60, QChar(u'长'));
    const QStringList folders =
        FoldersOf({body + QLatin1Char('a'), body + QLatin1Char('b')}, naming);
    ExpectDistinctOnDisk(folders);
    for (const QString &folder : folders)
        EXPECT_LE(NameBytes(folder.chopped(1)), NAME_MAX_BYTES);
    EXPECT_TRUE(folders.at(1).endsWith(QStringLiteral(" (1)/"))) << folders.at(1).toStdString();
}

// CleanName never gives "." or ".." any more, but a name from elsewhere might be one: the
// checks every path goes through refuse them.
TEST(AlbumFolders, DotNamesAreCaughtByTheLaterChecks)
{
    for (const QString &dots : {QStringLiteral("."), QStringLiteral("..")}) {
        EXPECT_FALSE(IsPlainName(dots));
        EXPECT_FALSE(IsSafeComponent(dots));
        ST_DOWNJOBLIST jobs;
        jobs.rootFolder = QStringLiteral("/save/");
        jobs.albumFolder = QStringLiteral("/save/a/");
        EXPECT_EQ(FinishJobFileName(dots, jobs), QString());
        jobs.Append(QStringLiteral("http://x/p.jpg"), dots, QString());
        EXPECT_EQ(JobFilePath(jobs, 0), QString());
        EXPECT_EQ(AlbumRecordPath(jobs.albumFolder, dots, QString()), QString());
    }
}
