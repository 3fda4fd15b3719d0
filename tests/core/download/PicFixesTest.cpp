// The picture file fixes: extension by content (every signature, renames that never replace a
// file, the job list following the renames), time stamps in job order, and job entries that
// would reach outside the album folder.

#include "download/PicFixes.h"
#include "FakeLofter.h"
#include "QtPrint.h"
#include "TestFiles.h"
#include "download/SafeNames.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using testsupport::PictureBytes;
using testsupport::PictureKind;
using testsupport::PictureSpec;
using testsupport::ReadAll;
using testsupport::WriteRaw;

// Picture content of each kind, used where a test needs a full picture rather than the bare
// leading bytes of the signature table.
QByteArray Jpeg()
{
    return PictureBytes(PictureSpec{.kind = PictureKind::Jpeg, .seed = 1});
}
QByteArray Png()
{
    return PictureBytes(PictureSpec{.kind = PictureKind::Png, .seed = 2});
}
QByteArray Gif()
{
    return PictureBytes(PictureSpec{.kind = PictureKind::Gif, .seed = 3});
}

// Both fields start at -1, so a path that lstat cannot read yields -1 for both, a value no real
// time stamp in these checks can equal.
struct Times {
    qint64 access = -1;
    qint64 modified = -1;
};

// Uses lstat rather than stat, so a symbolic link reports its own times and not its target's; only
// whole seconds are kept, which is the precision every time check below compares at.
Times TimesOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_atim.tv_sec, st.st_mtim.tv_sec};
}

class FixesTest : public ::testing::Test {
protected:
    // The job list gets the root, then StartAlbum, then the album folder, so relative job names
    // resolve inside album/ while root/ one level above is where an escaping entry would land.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/root/");
        album = root + QStringLiteral("album/");
        ASSERT_TRUE(QDir().mkpath(album));
        jobs.rootFolder = root;
        jobs.StartAlbum();
        jobs.albumFolder = album;
    }
    // Lists hidden and system entries too, sorted by name, so a leftover or duplicate file after a
    // rename shows up in the list equality checks.
    QStringList Entries(const QString &folder) const
    {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    QString root;
    QString album;
    ST_DOWNJOBLIST jobs;
};

// hex holds a file's leading bytes; an empty ext means ExtensionByMagic must return an empty
// string and the file keeps its name.
struct MagicCase {
    const char *hex;
    const char *ext; // empty: no match
};

// The two rows giving .jpg show a few leading bytes suffice, and the last row shows a known
// signature placed after other bytes is not found, so matching looks only at the file's start.
const MagicCase kMagic[] = {
    {"ffd8", ".jpg"},
    {"ffd8ffe000104a46", ".jpg"},
    {"8950", ".png"},
    {"474946", ".gif"},
    {"474945", ""},
    {"424d", ".bmp"},
    {"0000020000", ".tga"},
    {"0000100000", ".tga"},
    {"00000200", ".tga"}, // short file: bytes past the end read as zero
    {"00000a0000", ""},
    {"0000020001", ".cur"}, // byte 4 not zero: not a tga
    {"0000010001", ".ico"},
    {"0000010000", ""},
    {"4d4d", ".tiff"},
    {"4949", ".tiff"},
    {"ff", ""},
    {"", ""},
    {"00000000000000ffd8", ""},
};

// Each row's hex is decoded and checked on its own; the hex is printed on failure to identify the
// row.
TEST(ExtensionByMagic, SignatureTable)
{
    for (const MagicCase &c : kMagic)
        EXPECT_EQ(ExtensionByMagic(QByteArray::fromHex(c.hex)), QString::fromLatin1(c.ext))
            << c.hex;
}

// For each row a fresh f.dat is written: a match renames it to f plus the found extension and
// updates path in place, no match leaves f.dat. The folder must then hold exactly that one file
// with its bytes unchanged, and removing it keeps the next row from meeting a leftover.
TEST_F(FixesTest, EverySignatureRenamesTheFile)
{
    for (const MagicCase &c : kMagic) {
        QString path = album + QStringLiteral("f.dat");
        WriteRaw(path, QByteArray::fromHex(c.hex));
        const bool renamed = FixExtByMagic(path);
        // For example the row {"424d", ".bmp"} expects album/f.bmp, while {"ff", ""} expects
        // album/f.dat.
        const QString expected = album + QStringLiteral("f") +
                                 (*c.ext ? QString::fromLatin1(c.ext) : QStringLiteral(".dat"));
        EXPECT_EQ(renamed, *c.ext != 0) << c.hex;
        EXPECT_EQ(path, expected) << c.hex;
        EXPECT_EQ(Entries(album), QStringList({QFileInfo(expected).fileName()})) << c.hex;
        EXPECT_EQ(ReadAll(expected), QByteArray::fromHex(c.hex));
        QFile::remove(expected);
    }
}

// others are written with the content "other" before the picture, so the checks can tell they were
// neither replaced nor renamed onto.
struct FixCase {
    const char *what;
    QByteArray content;
    const char *name;
    std::vector<const char *> others; // existing files beside it (GIF content)
    const char *finalName;
    bool renamed;
};

TEST_F(FixesTest, FixExtByMagicCases)
{
    // An uppercase .JPG becomes .jpg and counts as a rename; an existing target name blocks the
    // rename so the file keeps x.jpg; an empty file keeps its name; only the text after the last
    // dot is replaced.
    const FixCase cases[] = {
        {"png saved as jpg", Png(), "x.jpg", {}, "x.png", true},
        {"jpeg keeps its name", Jpeg(), "x.jpg", {}, "x.jpg", false},
        {"gif beside an existing gif", Gif(), "x.jpg", {"x.gif"}, "x.jpg", false},
        {"two-byte jpeg", QByteArray::fromHex("ffd8"), "x.png", {}, "x.jpg", true},
        {"empty file", QByteArray(), "x.png", {}, "x.png", false},
        {"letter case", Jpeg(), "x.JPG", {}, "x.jpg", true},
        {"no extension", Png(), "x", {}, "x.png", true},
        {"last dot only", Gif(), "a.b.jpg", {}, "a.b.gif", true},
    };
    for (const FixCase &c : cases) {
        // Recreating the album folder for each case keeps files of earlier cases from blocking a
        // later rename or changing the entry count.
        QDir(album).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(album));
        for (const char *other : c.others)
            WriteRaw(album + QString::fromUtf8(other), "other");
        QString path = album + QString::fromUtf8(c.name);
        WriteRaw(path, c.content);
        EXPECT_EQ(FixExtByMagic(path), c.renamed) << c.what;
        EXPECT_EQ(path, album + QString::fromUtf8(c.finalName)) << c.what;
        EXPECT_EQ(ReadAll(album + QString::fromUtf8(c.finalName)), c.content) << c.what;
        for (const char *other : c.others)
            EXPECT_EQ(ReadAll(album + QString::fromUtf8(other)), QByteArray("other")) << c.what;
        // One entry per written file shows the fix neither copied nor lost anything.
        EXPECT_EQ(Entries(album).size(), qsizetype(1 + c.others.size())) << c.what;
    }
}

TEST_F(FixesTest, FixExtByMagicLeavesMissingFilesAndFoldersAlone)
{
    // A missing file and a folder named like a picture both return false and leave the path
    // untouched.
    QString missing = album + QStringLiteral("none.jpg");
    EXPECT_FALSE(FixExtByMagic(missing));
    EXPECT_EQ(missing, album + QStringLiteral("none.jpg"));
    ASSERT_TRUE(QDir().mkdir(album + QStringLiteral("d.jpg")));
    QString folder = album + QStringLiteral("d.jpg");
    EXPECT_FALSE(FixExtByMagic(folder));
    EXPECT_TRUE(QFileInfo(album + QStringLiteral("d.jpg")).isDir());
    // A dotted folder with a file name without a dot: the folder's dot is not the extension.
    const QString dotted = root + QStringLiteral("a.b/");
    ASSERT_TRUE(QDir().mkpath(dotted));
    QString path = dotted + QStringLiteral("x");
    WriteRaw(path, Png());
    // The extensionless x gains .png, and the root listing afterwards proves the folder a.b itself
    // was not renamed.
    EXPECT_TRUE(FixExtByMagic(path));
    EXPECT_EQ(path, dotted + QStringLiteral("x.png"));
    EXPECT_EQ(Entries(root), QStringList({QStringLiteral("a.b"), QStringLiteral("album")}));
}

TEST_F(FixesTest, FixPicFormatsUpdatesTheJobList)
{
    // The job list mixes relative names, an absolute name under the root, and two entries that
    // climb out of the album folder through "..".
    WriteRaw(album + QStringLiteral("a.jpg"), Png());
    WriteRaw(album + QStringLiteral("b.jpg"), Jpeg());
    WriteRaw(album + QStringLiteral("d.jpg"), Gif());
    WriteRaw(album + QStringLiteral("d.gif"), "other");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("sub")));
    WriteRaw(root + QStringLiteral("sub/e.jpg"), Png());
    WriteRaw(root + QStringLiteral("evil.jpg"), Png()); // reachable only by escaping
    const QString names[] = {QStringLiteral("a.jpg"),
                             QStringLiteral("b.jpg"),
                             QStringLiteral("c.jpg"),
                             QStringLiteral("d.jpg"),
                             root + QStringLiteral("sub/e.jpg"),
                             QStringLiteral("../evil.jpg"),
                             root + QStringLiteral("album/../evil.jpg")};
    for (const QString &name : names)
        jobs.Append(QStringLiteral("http://x/p"), name, QString());

    // FixPicFormats renames on disk and rewrites the job names: a.jpg and sub/e.jpg gain .png,
    // b.jpg stays, c.jpg has no file and stays, d.jpg stays because d.gif exists, and both
    // escaping entries are left alone on disk and in the list.
    FixPicFormats(jobs);

    EXPECT_EQ(
        jobs.fileNames,
        QStringList({QStringLiteral("a.png"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                     QStringLiteral("d.jpg"), root + QStringLiteral("sub/e.png"),
                     QStringLiteral("../evil.jpg"), root + QStringLiteral("album/../evil.jpg")}));
    EXPECT_EQ(Entries(album), QStringList({QStringLiteral("a.png"), QStringLiteral("b.jpg"),
                                           QStringLiteral("d.gif"), QStringLiteral("d.jpg")}));
    EXPECT_EQ(ReadAll(album + QStringLiteral("d.gif")), QByteArray("other"));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("sub/e.png")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("evil.jpg")));
    // Entry 0 now resolves to the renamed file, so later steps reading the job list find it.
    EXPECT_EQ(JobFilePath(jobs, 0), album + QStringLiteral("a.png"));
}

TEST_F(FixesTest, FixPicOrderGivesDescendingTimesInJobOrder)
{
    const QString names[] = {QStringLiteral("1.jpg"), QStringLiteral("2.jpg"),
                             QStringLiteral("gone.jpg"), QStringLiteral("3.jpg")};
    for (const QString &name : names) {
        if (name != QStringLiteral("gone.jpg"))
            WriteRaw(album + name, Jpeg());
        jobs.Append(QStringLiteral("http://x/p"), name, QString());
    }
    // Reading the clock before and after bounds the base time, since the test cannot know the
    // exact second FixPicOrder starts from.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    FixPicOrder(jobs);
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    // Each job is set 60 seconds earlier per list position: positions 0, 1 and 3 give 0, 60 and
    // 180 seconds back, so the missing gone.jpg at position 2 still uses up its step without being
    // created.
    const std::pair<QString, qint64> expected[] = {{QStringLiteral("1.jpg"), 0},
                                                   {QStringLiteral("2.jpg"), 60},
                                                   {QStringLiteral("3.jpg"), 180}};
    for (const auto &[name, back] : expected) {
        const Times t = TimesOf(album + name);
        EXPECT_GE(t.modified, before - back) << name.toStdString();
        EXPECT_LE(t.modified, after - back) << name.toStdString();
        EXPECT_EQ(t.access, t.modified) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(album + QStringLiteral("gone.jpg")));
    const Times first = TimesOf(album + QStringLiteral("1.jpg"));
    // Comparing with 1.jpg's real time pins exact offsets, which the before and after bounds alone
    // would let drift by a second.
    EXPECT_EQ(TimesOf(album + QStringLiteral("2.jpg")).modified, first.modified - 60);
    EXPECT_EQ(TimesOf(album + QStringLiteral("3.jpg")).modified, first.modified - 180);
}

TEST_F(FixesTest, SetFileTimesCases)
{
    const QString file = album + QStringLiteral("f.jpg");
    WriteRaw(file, Jpeg());
    // 1000000000 seconds is written as both the access and the modification time.
    ASSERT_TRUE(SetFileTimes(file, 1000000000));
    EXPECT_EQ(TimesOf(file).modified, 1000000000);
    EXPECT_EQ(TimesOf(file).access, 1000000000);
    EXPECT_TRUE(SetFileTimes(file, 0)); // opened, times left alone
    EXPECT_EQ(TimesOf(file).modified, 1000000000);
    // A missing path fails and is not created as a side effect.
    EXPECT_FALSE(SetFileTimes(album + QStringLiteral("missing.jpg"), 1000000000));
    EXPECT_FALSE(QFileInfo::exists(album + QStringLiteral("missing.jpg")));
    EXPECT_FALSE(SetFileTimes(album, 1000000000)); // a folder

    // A link is not followed: the file it points to keeps its times.
    const QString outside = dir.path() + QStringLiteral("/outside.jpg");
    WriteRaw(outside, Jpeg());
    // Giving the target a known time first lets the later check prove the link did not pass the
    // change through.
    ASSERT_TRUE(SetFileTimes(outside, 1200000000));
    ASSERT_TRUE(QFile::link(outside, album + QStringLiteral("link.jpg")));
    // Called on the link itself, SetFileTimes refuses and returns false.
    EXPECT_FALSE(SetFileTimes(album + QStringLiteral("link.jpg"), 1000000000));
    EXPECT_EQ(TimesOf(outside).modified, 1200000000);
}

TEST_F(FixesTest, RenameNoReplaceNeverReplaces)
{
    WriteRaw(album + QStringLiteral("a"), "a");
    WriteRaw(album + QStringLiteral("b"), "b");
    // Renaming onto an existing name fails and both files keep their own contents.
    EXPECT_FALSE(RenameNoReplace(album + QStringLiteral("a"), album + QStringLiteral("b")));
    EXPECT_EQ(ReadAll(album + QStringLiteral("a")), QByteArray("a"));
    EXPECT_EQ(ReadAll(album + QStringLiteral("b")), QByteArray("b"));
    // A free target succeeds, leaving b and c and no a.
    EXPECT_TRUE(RenameNoReplace(album + QStringLiteral("a"), album + QStringLiteral("c")));
    EXPECT_EQ(Entries(album), QStringList({QStringLiteral("b"), QStringLiteral("c")}));
}

} // namespace
