// Where the shipped pages are found: beside the executable first, then the installed data
// folder; a missing or unreadable page is not found.

#include "settings/ShippedPages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void Touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
}

TEST(ShippedPages, BesideTheExecutableComesFirst)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin"));
    const QString data = dir.filePath(QStringLiteral("usr/share/gleaner"));
    const QStringList folders = ShippedPageFolders(exe, data);
    EXPECT_EQ(folders, (QStringList{exe + QStringLiteral("/pages"),
                                    dir.filePath(QStringLiteral("share/gleaner/pages")),
                                    data + QStringLiteral("/pages")}));
    // A relocatable installation's folder is the installed one: listed once.
    EXPECT_EQ(ShippedPageFolders(exe, dir.filePath(QStringLiteral("share/gleaner"))).size(), 2);

    EXPECT_EQ(FindShippedPage(QLatin1String(kUsagePage), folders), QString());
    Touch(data + QStringLiteral("/pages/usage.html"));
    EXPECT_EQ(FindShippedPage(QLatin1String(kUsagePage), folders),
              QFileInfo(data + QStringLiteral("/pages/usage.html")).absoluteFilePath());
    Touch(exe + QStringLiteral("/pages/usage.html"));
    EXPECT_EQ(FindShippedPage(QLatin1String(kUsagePage), folders),
              QFileInfo(exe + QStringLiteral("/pages/usage.html")).absoluteFilePath());
    // A folder of that name is not a page; names with a slash are refused.
    QDir().mkpath(exe + QStringLiteral("/pages/feedback.html"));
    EXPECT_EQ(FindShippedPage(QLatin1String(kFeedbackPage), folders), QString());
    EXPECT_EQ(FindShippedPage(QStringLiteral("../pages/usage.html"), folders), QString());
}

TEST(ShippedPages, InstalledFolderOnlyWhenGiven)
{
    const QStringList folders = ShippedPageFolders(QStringLiteral("/opt/x/bin"), QString());
    EXPECT_EQ(folders, (QStringList{QStringLiteral("/opt/x/bin/pages"),
                                    QStringLiteral("/opt/x/share/gleaner/pages")}));
}

} // namespace
