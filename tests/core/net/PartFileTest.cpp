// Files written whole through temporary files of our own, and the sweep of what a killed
// writer left: only names of our exact form, only files no live writer holds.

#include "net/PartFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Lists every entry, hidden and system ones included, sorted by name, so part files whose names
// begin with a dot are seen and lists compare in a fixed order.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Creates or truncates the file with one byte; an ASSERT failing here returns only from this
// helper, not from the calling test.
void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

TEST(PartFile, NamesOfOurOwnForm)
{
    EXPECT_TRUE(IsPartFileName(u".gleaner-0123456789abcdef.tmp"));
    // Each name breaks the form in one way: upper-case hex, fifteen or seventeen digits, no
    // leading dot, a trailing character, a non-hex digit, a foreign temporary name, or empty.
    const char16_t *others[] = {
        u".gleaner-0123456789ABCDEF.tmp",  u".gleaner-0123456789abcde.tmp",
        u".gleaner-0123456789abcdef0.tmp", u"gleaner-0123456789abcdef.tmp",
        u".gleaner-0123456789abcdef.tmp~", u"图片1.jpg.Ab12Cd",
        u".gleaner-0123456789abcdeg.tmp",  u"",
    };
    for (const char16_t *name : others)
        EXPECT_FALSE(IsPartFileName(QStringView(name))) << QString::fromUtf16(name).toStdString();
}

TEST(PartFile, CommitReplacesTheTargetAndCancelLeavesNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.jpg"));
    {
        PartFile file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("abc", 3));
        // While writing, the folder holds only the part file, not the target.
        ASSERT_EQ(Entries(dir.path()).size(), 1);
        EXPECT_TRUE(IsPartFileName(Entries(dir.path()).at(0)));
        EXPECT_FALSE(QFile::exists(target)); // nobody sees a part under the target's name
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(Entries(dir.path()), QStringList({QStringLiteral("a.jpg")}));
    {
        // A second writer on an existing target: without Commit its part file is removed on
        // destruction and the first content "abc" stays.
        PartFile file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("defg", 4));
    } // destroyed uncommitted
    EXPECT_EQ(Entries(dir.path()), QStringList({QStringLiteral("a.jpg")}));
    QFile read(target);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("abc"));

    // The target's folder does not exist, so Open fails and Error gives the errno value ENOENT.
    PartFile missing(dir.filePath(QStringLiteral("no/such.jpg")));
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(missing.Error(), ENOENT);
}

TEST(PartFile, SweepRemovesOnlyOurLeftoversThatNoWriterHolds)
{
    QTemporaryDir dir;
    const QString leftover = QStringLiteral(".gleaner-00000000000000aa.tmp");
    const QStringList kept{
        QStringLiteral(".gleaner-00000000000000AA.tmp"), // not our form
        QStringLiteral("a.jpg.Ab12Cd"),                  // another program's temporary file
        QStringLiteral("picture.jpg"),
    };
    Touch(dir.filePath(leftover));
    for (const QString &name : kept)
        Touch(dir.filePath(name));
    // A folder and a symbolic link with our name form; the sweep must leave both, so only regular
    // files count.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".gleaner-00000000000000bb.tmp")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("picture.jpg")),
                            dir.filePath(QStringLiteral(".gleaner-00000000000000cc.tmp"))));

    PartFile live(dir.filePath(QStringLiteral("b.jpg")));
    ASSERT_TRUE(live.Open());
    ASSERT_TRUE(live.Write("live", 4));

    // Only the plain leftover is removed; the live writer's part file is held open and skipped, so
    // the count is 1.
    EXPECT_EQ(SweepTempFiles(dir.path()), 1);
    const QStringList after = Entries(dir.path());
    EXPECT_FALSE(after.contains(leftover));
    for (const QString &name : kept)
        EXPECT_TRUE(after.contains(name)) << name.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral(".gleaner-00000000000000bb.tmp"))); // a folder
    EXPECT_TRUE(after.contains(QStringLiteral(".gleaner-00000000000000cc.tmp"))); // a link
    // The live writer's file survived the sweep and still commits.
    ASSERT_TRUE(live.Commit());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("b.jpg"))));
    // A folder that does not exist gives a count of zero.
    EXPECT_EQ(SweepTempFiles(dir.path() + QStringLiteral("/missing")), 0);
}
