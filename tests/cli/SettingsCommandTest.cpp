// `gleaner settings` as a user runs it: the built program in a temporary working folder.
// Printing (lines and JSON), the dialogs' value tables through `settings set`, refused values
// leaving soft.dat as it was, the 38-character cut, and the pages shipped beside the program.

#include "QtPrint.h"
#include "RunGleaner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using clitest::Outcome;
using clitest::RunGleaner;

namespace {

// Byte offsets in soft.dat where the tests read LOFTER's download parameters and naming record: 19
// × 8 = 152 for the first, and 192 + 19 × 484 = 9388 for the second.
constexpr int kLofterDown = 19 * 8;
constexpr int kLofterNaming = 192 + 19 * 484;

class SettingsCommand : public ::testing::Test {
protected:
    // The temporary folder doubles as the program's working folder, so a failed creation would
    // leave nowhere for soft.dat to go.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // No home is passed, so HOME is the test's own; the settings file lands in the working folder.
    Outcome Run(const QStringList &args) { return RunGleaner(folder.path(), args); }

    // Gives an empty array when soft.dat does not exist yet, so comparing "before" with "after"
    // still works on a first start.
    QByteArray SoftDat() const
    {
        QFile file(folder.filePath(QStringLiteral("soft.dat")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reads a little-endian 16-bit value, low byte first: bytes 0x0F 0x00 at `at` give 15. `at +
    // 1` must lie inside `bytes`.
    static quint16 U16(const QByteArray &bytes, int at)
    {
        return static_cast<quint16>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
    }

    // Each test gets a new empty folder, so every test begins from a first start.
    QTemporaryDir folder;
};

TEST_F(SettingsCommand, PrintsTheDefaultsOfAFirstStart)
{
    const Outcome out = Run({QStringLiteral("settings")});
    ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
    EXPECT_EQ(out.out, QStringLiteral("threads\t5\ntimeout\t30\nmin-size\t0\nmax-size\t0\n"
                                      "file-prefix\t\nfile-suffix\t\nreplace-from\t\n"
                                      "replace-to\t\nfile-name-mode\t描述\nfolder-prefix\t\n"
                                      "folder-suffix\t\nfolder-name-mode\t相册名\n"
                                      "fix-format\toff\nfix-order\toff\nname-list\toff\n"
                                      "url-list-only\toff\nskip-downloaded\toff\n"
                                      "open-folder\ton\n"));
    // A plain `settings` run writes soft.dat as a side effect, and the test checks its full size.
    EXPECT_EQ(SoftDat().size(), 19808);

    const Outcome json = Run({QStringLiteral("settings"), QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // 18 keys, one for each printed line above.
    EXPECT_EQ(object.size(), 18);
    EXPECT_EQ(object.value(QStringLiteral("threads")).toInt(), 5);
    EXPECT_EQ(object.value(QStringLiteral("file-name-mode")).toString(), QStringLiteral("描述"));
    EXPECT_EQ(object.value(QStringLiteral("open-folder")).toBool(), true);
    // toBool(false) also gives false for a missing key, so the isBool check below is what proves
    // the key is present as a JSON boolean.
    EXPECT_EQ(object.value(QStringLiteral("fix-format")).toBool(false), false);
    EXPECT_TRUE(object.value(QStringLiteral("fix-format")).isBool());
}

TEST_F(SettingsCommand, DownloadParametersAsTheDialogTakesThem)
{
    // Creates soft.dat with its defaults first, so the first row already has a file to compare
    // against.
    ASSERT_EQ(Run({QStringLiteral("settings")}).exitCode, 0);
    const struct {
        const char *name, *value;
        int exit;
        int offset; // into LOFTER's download parameters
        quint16 stored;
    } table[] = {
        {"threads", "15", 0, 4, 15},    {"timeout", "10", 0, 6, 10},
        {"threads", "0", 2, 4, 15},     {"threads", "16", 2, 4, 15},
        {"timeout", "9", 2, 6, 10},     {"threads", "abc", 2, 4, 15},
        {"timeout", "-1", 0, 6, 65535}, {"max-size", "100", 0, 2, 100},
        {"min-size", "500", 0, 0, 500}, // above the maximum: accepted
    };
    // Rows run in order and each sees what earlier rows stored: the refused "threads 0" still
    // reads 15 from the first row, and the refused "timeout 9" still reads 10.
    for (const auto &row : table) {
        SCOPED_TRACE(std::string(row.name) + "=" + row.value);
        const QByteArray before = SoftDat();
        const Outcome out = Run({QStringLiteral("settings"), QStringLiteral("set"),
                                 QLatin1String(row.name), QLatin1String(row.value)});
        EXPECT_EQ(out.exitCode, row.exit) << out.err.toStdString();
        const QByteArray after = SoftDat();
        // Checked on refused rows too, where the field must keep the value from the last accepted
        // row.
        EXPECT_EQ(U16(after, kLofterDown + row.offset), row.stored);
        if (row.exit != 0) {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(out.err.contains(QStringLiteral("参数错误"))) << out.err.toStdString();
            EXPECT_TRUE(out.out.isEmpty());
        } else {
            // The echo prints the stored value, not the typed one: "timeout -1" is stored as the
            // 16-bit 65535 and printed that way.
            EXPECT_EQ(out.out,
                      QStringLiteral("%1\t%2\n").arg(QLatin1String(row.name)).arg(row.stored));
        }
    }
}

TEST_F(SettingsCommand, NamingTextsModesAndToggles)
{
    // "前缀abcdefgh" is 10 UTF-16 units, so this is 50 units, 12 more than the 38 that are kept.
    const QString fifty = QStringLiteral("前缀abcdefgh").repeated(5);
    Outcome out = Run(
        {QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("file-prefix"), fifty});
    ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
    EXPECT_EQ(out.out, QStringLiteral("file-prefix\t") + fifty.left(38) + QLatin1Char('\n'));
    QByteArray disk = SoftDat();
    // Reads 39 UTF-16 units from the start of the naming record: the 38 kept units and then a NUL
    // terminator.
    EXPECT_EQ(QString::fromUtf16(
                  reinterpret_cast<const char16_t *>(disk.constData() + kLofterNaming), 39),
              fifty.left(38) + QChar(0));

    const struct {
        const char *name, *value;
        int exit;
        int offset;
        int byte;
    } modes[] = {
        {"file-name-mode", "序号", 0, 482, 1}, {"file-name-mode", "2", 0, 482, 2},
        {"file-name-mode", "3", 2, 482, 2},    {"file-name-mode", "无", 2, 482, 2},
        {"folder-name-mode", "无", 0, 483, 1}, {"folder-name-mode", "0", 0, 483, 0},
        {"folder-name-mode", "x", 2, 483, 0},
    };
    // A mode is accepted by name or by number: "序号" stores 1 and "2" stores 2. "无" is refused for
    // the file mode but stores 1 for the folder mode. Refused rows keep the previous byte and
    // leave the file unchanged.
    for (const auto &row : modes) {
        SCOPED_TRACE(std::string(row.name) + "=" + row.value);
        const QByteArray before = SoftDat();
        out = Run({QStringLiteral("settings"), QStringLiteral("set"), QLatin1String(row.name),
                   QString::fromUtf8(row.value)});
        EXPECT_EQ(out.exitCode, row.exit) << out.err.toStdString();
        disk = SoftDat();
        EXPECT_EQ(static_cast<unsigned char>(disk[kLofterNaming + row.offset]), row.byte);
        if (row.exit != 0) {
            EXPECT_EQ(disk, before);
        }
    }

    out = Run({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("name-list"),
               QStringLiteral("on")});
    ASSERT_EQ(out.exitCode, 0);
    // Option flags are a 16-bit field at naming + 480. With open-folder on by default, turning
    // name-list on gives 0x14.
    EXPECT_EQ(U16(SoftDat(), kLofterNaming + 480), 0x14);
    out = Run({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("open-folder"),
               QStringLiteral("off")});
    ASSERT_EQ(out.exitCode, 0);
    // Turning open-folder off clears the 0x10 bit and leaves name-list's 0x04.
    EXPECT_EQ(U16(SoftDat(), kLofterNaming + 480), 0x04);
    const QByteArray before = SoftDat();
    // Covers a bad toggle value, an unknown key, a missing value and an unknown flag; each must
    // exit with 2 and print an error.
    for (const QStringList &bad :
         {QStringList{"settings", "set", "fix-format", "yes"},
          QStringList{"settings", "set", "colour", "on"}, QStringList{"settings", "set", "threads"},
          QStringList{"settings", "--yaml"}}) {
        out = Run(bad);
        EXPECT_EQ(out.exitCode, 2) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(out.err.isEmpty());
    }
    // All four refused commands together must leave the file byte-for-byte as it was.
    EXPECT_EQ(SoftDat(), before);
}

// The build puts the shipped pages beside the program, where the window looks for them.
TEST(ShippedPagesInTheBuild, BesideTheProgram)
{
    // The "pages" folder is expected as a sibling of the executable, inside the program's own
    // folder.
    const QDir pages(
        QFileInfo(QStringLiteral(GLEANER_PATH)).dir().filePath(QStringLiteral("pages")));
    for (const char *page : {"usage.html", "file-tools.html", "enquiry.html", "feedback.html"}) {
        QFile file(pages.filePath(QLatin1String(page)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("<meta charset=\"utf-8\">"))) << page;
    }
    QFile usage(pages.filePath(QStringLiteral("usage.html")));
    ASSERT_TRUE(usage.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(usage.readAll());
    // These strings must all appear in the usage page.
    for (const char *needle : {"?1", "?9", "gleaner settings set", "下载参数设置", "文件名设置",
                               "只生成迅雷下载列表", "不下载以前下载过的图片"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(needle))) << needle;
}

} // namespace
