// Covers of the thumbnail view: the scaler's size and averaging, the folder of an earlier
// download and its first picture, and the order in which LoadCover looks (folder before
// address; no request for an album downloaded before).

#include "images/CoverLoader.h"
#include "FakeLofter.h"
#include "QtPrint.h"
#include "RecordingWindow.h"
#include "window/ControlIds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using testsupport::FakeLofter;
using testsupport::PictureKind;
using testsupport::PictureSpec;

// Each of the six sizes, from one pixel to strongly stretched shapes, is tried in each of four
// pixel formats; the output is always exactly 113 by 120, whatever the source's aspect ratio.
TEST(ScaleImage, AnySizeBecomesExactly113By120)
{
    const QSize sizes[] = {{1, 1}, {113, 120}, {2000, 30}, {30, 2000}, {640, 480}, {57, 61}};
    for (const QSize &size : sizes) {
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32,
                                      QImage::Format_Indexed8, QImage::Format_Grayscale8}) {
            QImage source(size, format);
            // An indexed image needs a colour table before fill(0) can pick entry 0, which is
            // black here.
            if (format == QImage::Format_Indexed8)
                source.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
            source.fill(0);
            const QImage scaled = ScaleImage(source, 113, 120);
            EXPECT_EQ(scaled.size(), QSize(113, 120))
                << size.width() << "x" << size.height() << " format " << int(format);
        }
    }
    // A null source gives a null image rather than a blank 113 by 120 one.
    EXPECT_TRUE(ScaleImage(QImage(), 113, 120).isNull());
}

TEST(ScaleImage, TargetPixelsAverageTheSourcePixelsTheyCover)
{
    // Black and white columns, four times the target's width: a smooth scaler gives grey, a
    // nearest-pixel one black or white.
    QImage source(452, 480, QImage::Format_RGB32);
    // Even columns are black and odd ones white. 452 = 4 × 113 and 480 = 4 × 120, so each target
    // pixel covers four columns, two of each, which average to about 128.
    for (int x = 0; x < source.width(); ++x)
        for (int y = 0; y < source.height(); ++y)
            source.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage scaled = ScaleImage(source, 113, 120);
    for (const QPoint at : {QPoint(10, 10), QPoint(56, 60), QPoint(100, 110)}) {
        // The band from 90 to 165 accepts a grey near 128 and rejects the 0 or 255 that sampling a
        // single source column would give.
        const int grey = qGray(scaled.pixel(at));
        EXPECT_GT(grey, 90) << at.x() << "," << at.y();
        EXPECT_LT(grey, 165) << at.x() << "," << at.y();
    }
}

// A state whose save folder, blog folder and naming give the album "name" the folder
// <save>/Blog/name/.
class CoverLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The save path keeps its trailing slash. The same folder also goes into the window's
        // save-path control, and that window is passed to LoadCover.
        save = dir.path() + QStringLiteral("/save/");
        state.SetBlogFolder(QStringLiteral("Blog"));
        state.siteKind.store(SITE_KIND_LOFTER);
        window.SetControlText(IDC_SAVE_PATH, save);
    }
    ST_PERLISTRECORD Album(const QString &name, const QString &coverUrl = QString())
    {
        // AddAlbum returns the new album count, so count - 1 is the index of the album just added.
        ST_PERLISTRECORD tpl;
        tpl.name = name;
        tpl.coverUrl = coverUrl;
        const int count = state.albumList.AddAlbum(tpl);
        return state.albumList.At(count - 1);
    }
    // Missing parent folders are made first. A failed open fails the test but only leaves this
    // helper, not the test body.
    void Put(const QString &relative, const QByteArray &bytes)
    {
        const QString path = save + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    QString save;
    // The field order matters. dir is built before state, so dir.path() is valid here, and loader
    // comes last because it takes state and thumbs.
    GleanerState state{dir.path() + QStringLiteral("/prog")};
    RecordingWindow window;
    ThumbnailList thumbs;
    CoverLoader loader{state, thumbs};
};

TEST_F(CoverLoaderTest, TheAlbumFolderFollowsTheNamingRules)
{
    const ST_PERLISTRECORD album = Album(QStringLiteral("name"));
    EXPECT_EQ(DownloadedAlbumFolder(state, save, album), save + QStringLiteral("Blog/name/"));
    // A save path without its trailing slash still gives the same album folder.
    EXPECT_EQ(DownloadedAlbumFolder(state, save.chopped(1), album),
              save + QStringLiteral("Blog/name/"));
    NamingRecord naming = state.settings.GetNaming(SITE_KIND_LOFTER);
    naming.folderPrefix = QStringLiteral("pre-");
    state.settings.SetNaming(SITE_KIND_LOFTER, naming);
    EXPECT_EQ(DownloadedAlbumFolder(state, save, album), save + QStringLiteral("Blog/pre-name/"));
    // An empty save path gives an empty folder.
    EXPECT_TRUE(DownloadedAlbumFolder(state, QString(), album).isEmpty());
}

TEST_F(CoverLoaderTest, TheFirstDecodableFileInNameOrderIsTheCover)
{
    // In name order the files are b.txt, c.jpg, d.jpg, pic.tql. b.txt does not decode, so c.jpg, a
    // 40 by 30 PNG despite its extension, becomes the cover.
    Put(QStringLiteral("Blog/a/pic.tql"), "not a picture");
    Put(QStringLiteral("Blog/a/b.txt"), "text");
    Put(QStringLiteral("Blog/a/c.jpg"), testsupport::PictureBytes({PictureKind::Png, 1, 40, 30}));
    Put(QStringLiteral("Blog/a/d.jpg"), testsupport::PictureBytes({PictureKind::Jpeg, 2, 50, 20}));
    const QImage first = FirstPictureIn(save + QStringLiteral("Blog/a/"));
    EXPECT_EQ(first.size(), QSize(40, 30)); // decided by content, not by the extension
    EXPECT_TRUE(FirstPictureIn(save + QStringLiteral("Blog/missing/")).isNull());
}

TEST_F(CoverLoaderTest, DownloadedAlbumsHaveCoversWithoutARequest)
{
    FakeLofter lofter;
    // The old album's folder holds a 300 by 20 GIF, which is still scaled to the thumbnail size.
    Put(QStringLiteral("Blog/old/1.gif"),
        testsupport::PictureBytes({PictureKind::Gif, 3, 300, 20}));
    const QString url = lofter.PictureUrl({PictureKind::Jpeg, 4, 64, 64});
    const ST_PERLISTRECORD old = Album(QStringLiteral("old"), url);
    const ST_PERLISTRECORD fresh = Album(QStringLiteral("fresh"));

    // LoadCover gives 0 and fills thumbs.At(0) for the old album. The fresh album has neither a
    // folder nor an address, so it gives -1 and adds no thumbnail.
    EXPECT_EQ(loader.LoadCover(window, old, 0), 0);
    EXPECT_EQ(thumbs.At(0).size(), QSize(113, 120));
    EXPECT_EQ(lofter.RequestCount(), 0u); // the downloaded picture wins over the address
    EXPECT_EQ(loader.LoadCover(window, fresh, 1), -1);
    EXPECT_EQ(thumbs.Count(), 1);
    EXPECT_EQ(lofter.RequestCount(), 0u);
    EXPECT_TRUE(window.Messages().isEmpty());
}

TEST_F(CoverLoaderTest, ACoverAddressIsFetchedToTheTmpFolder)
{
    FakeLofter lofter;
    const ST_PERLISTRECORD a =
        Album(QStringLiteral("a"), lofter.PictureUrl({PictureKind::Png, 5, 20, 300}));
    const ST_PERLISTRECORD b =
        Album(QStringLiteral("b"), lofter.Url(QStringLiteral("/missing.jpg")));
    // The 404 is registered before album b's cover is loaded, so its fetch fails.
    lofter.ServeFixed("GET", QStringLiteral("/missing.jpg"),
                      testsupport::Reply{404, "text/html", "no", {}});
    EXPECT_EQ(loader.LoadCover(window, a, 0), 0);
    EXPECT_EQ(thumbs.At(0).size(), QSize(113, 120));
    // The fetched cover is stored as tmp/0.jpg under the program folder, even though its content
    // is a PNG.
    EXPECT_TRUE(QFileInfo(state.ProgramFolder() + QStringLiteral("tmp/0.jpg")).isFile());
    // A failed cover fetch gives -1 and posts no message to the window.
    EXPECT_EQ(loader.LoadCover(window, b, 1), -1); // silently text only
    EXPECT_TRUE(window.Messages().isEmpty());
    // Clear empties the thumbnail list.
    loader.Clear();
    EXPECT_EQ(thumbs.Count(), 0);
}

} // namespace
