// Faults from outside the program: `gleaner download` killed with SIGKILL in the middle of an
// album, and a disk that fills up in the middle of a picture. Neither leaves a partial picture
// or a temporary file behind once the folder is used again, and soft.dat stays whole.

#include "FakeLofter.h"
#include "QtPrint.h"
#include "RunGleaner.h"
#include "TestFiles.h"
#include "net/PartFile.h"
#include "settings/SettingsBlock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include <signal.h>
#include <unistd.h>

using clitest::Outcome;
using clitest::RunGleaner;
using clitest::RunProgram;
using testsupport::FakeBlog;
using testsupport::FakeLofter;
using testsupport::PictureBytes;
using testsupport::PicturePath;
using testsupport::PictureSpec;
using testsupport::ReadAll;

namespace {

// Every file below `folder` whose name has the form of our temporary files.
QStringList TempFilesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (IsPartFileName(QFileInfo(path).fileName()))
            found.append(path);
    }
    return found;
}

template <typename Predicate> bool WaitFor(Predicate done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A blog "Blog" of `count` posts with one picture each, of `bytes` bytes.
FakeBlog BlogWithPictures(FakeLofter &lofter, int count, std::int64_t bytes,
                          std::vector<PictureSpec> &specs)
{
    FakeBlog blog;
    blog.address = QStringLiteral("/b/");
    blog.title = QStringLiteral("Blog");
    blog.posts = FakeLofter::GeneratePosts({.count = count});
    for (int i = 0; i < count; ++i) {
        PictureSpec spec;
        spec.seed = 1000 + i;
        spec.byteSize = bytes;
        specs.push_back(spec);
        blog.posts[size_t(i)].pictures = {PicturePath(spec)};
    }
    lofter.AddBlog(blog);
    return blog;
}

} // namespace

TEST(DownloadFaults, KilledMidAlbumThenSkipDownloadedCompletesAndSweepsTheLeftovers)
{
    QTemporaryDir folder;
    QTemporaryDir home;
    FakeLofter lofter;
    std::vector<PictureSpec> specs;
    BlogWithPictures(lofter, 4, 200 * 1024, specs);
    // The third album's picture stops after its first bytes: the run is killed there.
    testsupport::ReplyOptions stall;
    stall.stallAfterBytes = 4096;
    stall.stallFor = std::chrono::seconds(60);
    lofter.SetOptions(PicturePath(specs[2]), stall);

    const QString out = folder.path() + QStringLiteral("/out/");
    const QString root = out + QStringLiteral("Blog/");
    const QStringList args{QStringLiteral("download"),  lofter.Url(QStringLiteral("/b/")),
                           QStringLiteral("--save"),    QStringLiteral("out"),
                           QStringLiteral("--with"),    QStringLiteral("skip-downloaded"),
                           QStringLiteral("--without"), QStringLiteral("open-folder")};
    const Outcome killed = RunGleaner(
        folder.path(), args, home.path(),
        [&](pid_t pid) {
            // Killed while the third picture's temporary file exists and is being written, once
            // the first two albums are done (their markers written; albums overlap, so a
            // marker may follow its picture by a moment).
            EXPECT_TRUE(WaitFor([&] {
                return !TempFilesBelow(root + QStringLiteral("Post 2")).isEmpty() &&
                       QFileInfo::exists(root + QStringLiteral("Post 0/pic.tql")) &&
                       QFileInfo::exists(root + QStringLiteral("Post 1/pic.tql"));
            }));
            kill(pid, SIGKILL);
        },
        SIGKILL);
    EXPECT_EQ(killed.signal, SIGKILL);
    // The stalled picture's temporary file is left; the fourth album, read ahead, may have
    // left one too.
    const QStringList leftovers = TempFilesBelow(root);
    ASSERT_GE(leftovers.size(), 1);
    EXPECT_TRUE(leftovers.filter(root + QStringLiteral("Post 2/")).size() == 1)
        << leftovers.join(u' ').toStdString();
    for (const QString &leftover : leftovers)
        EXPECT_TRUE(leftover.startsWith(root + QStringLiteral("Post 2/")) ||
                    leftover.startsWith(root + QStringLiteral("Post 3/")))
            << leftover.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("Post 2/图片1.jpg")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("Post 2/pic.tql")));
    EXPECT_EQ(ReadAll(folder.filePath(QStringLiteral("soft.dat"))).size(),
              SettingsBlock::BLOCK_SIZE);

    lofter.ClearOptions();
    lofter.ClearRequests();
    const Outcome again = RunGleaner(folder.path(), args, home.path());
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    for (int i = 0; i < 4; ++i) {
        const QString album = root + QStringLiteral("Post %1/").arg(i);
        EXPECT_EQ(ReadAll(album + QStringLiteral("图片1.jpg")), PictureBytes(specs[size_t(i)]))
            << i;
        EXPECT_TRUE(QFileInfo::exists(album + QStringLiteral("pic.tql"))) << i;
    }
    // The albums finished before the kill were skipped, not fetched again.
    EXPECT_TRUE(lofter.RequestsFor(PicturePath(specs[0])).empty());
    EXPECT_TRUE(lofter.RequestsFor(PicturePath(specs[1])).empty());
    EXPECT_TRUE(again.err.endsWith(QStringLiteral("gleaner: 2 pictures saved, 0 failed\n")))
        << again.err.toStdString();
    EXPECT_EQ(TempFilesBelow(folder.path()), QStringList());
}

// The program folder and the save folder lie on a small tmpfs of their own, mounted in a
// private mount namespace (nothing leaks to the machine). A picture larger than the space
// left fails whole, with a message that names the file and the reason; the next run, with
// the disk full to the last byte, cannot rewrite soft.dat and leaves it as it was.
TEST(DownloadFaults, DiskFullMidPictureLeavesNoPartAndSoftDatWhole)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root; not running as root";
    if (access("/usr/bin/unshare", X_OK) != 0 || access("/bin/sh", X_OK) != 0)
        GTEST_SKIP() << "unshare(1) or sh(1) is missing";
    QTemporaryDir folder;
    QTemporaryDir home;
    {
        const Outcome probe =
            RunProgram("/usr/bin/unshare", folder.path(),
                       {"--mount", "--propagation", "private", "/bin/sh", "-c",
                        "mkdir -p probe && mount -t tmpfs -o size=64k tmpfs probe"});
        if (probe.exitCode != 0)
            GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace here: "
                         << probe.err.toStdString();
    }
    FakeLofter lofter;
    std::vector<PictureSpec> specs;
    BlogWithPictures(lofter, 2, 100 * 1024, specs);
    // The second album's picture is larger than the disk.
    lofter.UpdateBlog(QStringLiteral("/b/"), [&](FakeBlog &blog) {
        specs[1].byteSize = 2 * 1024 * 1024;
        blog.posts[1].pictures = {PicturePath(specs[1])};
    });

    // Inside the namespace: run 1 on a 640 KiB disk, keep a copy of its soft.dat, fill the
    // disk, run 2, then copy what the disk holds out before the namespace (and the tmpfs) ends.
    const QString script = QStringLiteral(
        "set -u; mkdir disk result; mount -t tmpfs -o size=640k tmpfs disk || exit 90; cd disk; "
        "\"$0\" download \"$1\" --save out --without open-folder >../out1 2>../err1; echo $? "
        ">../code1; cp soft.dat ../soft1.dat; "
        "head -c 10485760 /dev/zero >filler 2>/dev/null; "
        "\"$0\" download \"$1\" --save out --select 2 --without open-folder >../out2 2>../err2; "
        "echo $? >../code2; rm -f filler; cp -a . ../result/");
    const Outcome o =
        RunProgram("/usr/bin/unshare", folder.path(),
                   {"--mount", "--propagation", "private", "/bin/sh", "-c", script,
                    QString::fromLocal8Bit(GLEANER_PATH), lofter.Url(QStringLiteral("/b/"))},
                   home.path());
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QString err1 = QString::fromUtf8(ReadAll(folder.filePath(QStringLiteral("err1"))));
    const QString err2 = QString::fromUtf8(ReadAll(folder.filePath(QStringLiteral("err2"))));
    // Exit status 1: a message was shown.
    EXPECT_EQ(ReadAll(folder.filePath(QStringLiteral("code1"))), "1\n") << err1.toStdString();

    const QString result = folder.filePath(QStringLiteral("result/"));
    const QString root = result + QStringLiteral("out/Blog/");
    EXPECT_EQ(ReadAll(root + QStringLiteral("Post 0/图片1.jpg")), PictureBytes(specs[0]));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("Post 1/图片1.jpg")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("Post 1/pic.tql")));
    EXPECT_EQ(TempFilesBelow(result), QStringList());
    // A clear message: the file and the system's reason.
    EXPECT_TRUE(err1.contains(QStringLiteral("无法写入图片文件 "))) << err1.toStdString();
    EXPECT_TRUE(err1.contains(QStringLiteral("Post 1/图片1.jpg：No space left on device")))
        << err1.toStdString();
    EXPECT_TRUE(err1.endsWith(QStringLiteral("gleaner: 1 pictures saved, 1 failed\n")))
        << err1.toStdString();
    // The second run met a full disk from its start: soft.dat is the first run's, whole.
    EXPECT_TRUE(err2.contains(QStringLiteral("No space left on device"))) << err2.toStdString();
    const QByteArray soft = ReadAll(result + QStringLiteral("soft.dat"));
    EXPECT_EQ(soft.size(), SettingsBlock::BLOCK_SIZE);
    EXPECT_EQ(soft, ReadAll(folder.filePath(QStringLiteral("soft1.dat"))));
}
