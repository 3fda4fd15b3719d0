// The settings dialogs' rules without a window: reading and checking the download
// parameters, the 38-character cut, the mode bytes, the round trip of an unchanged record, the
// help text, and the settings by name of the command line.

#include "settings/SettingsEdits.h"
#include "QtPrint.h"
#include "settings/SettingsBlock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// ReadSignedDecimal trims outer whitespace and then needs an optional sign followed by ASCII
// digits that fit in an int. Any other text, including an overflow such as 2147483648, reads as 0,
// so 0 cannot tell "0" from garbage.
TEST(SettingsEdits, ReadSignedDecimalAsTheDialogReadsIt)
{
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int
    // before it is negated.
    const struct {
        const char *text;
        int value;
    } table[] = {
        {"15", 15},
        {"0", 0},
        {"-1", -1},
        {" 12 ", 12},
        {"+7", 7},
        {"abc", 0},
        {"12a", 0},
        {"", 0},
        {"-", 0},
        {"1 2", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"99999999999999999999", 0},
        {"１２", 0}, // full-width digits are not decimal digits here
    };
    for (const auto &row : table)
        EXPECT_EQ(ReadSignedDecimal(QString::fromUtf8(row.text)), row.value) << row.text;
    // CutTo16Bits keeps the low 16 bits as an unsigned value: -1 becomes 65535, and 70000 becomes
    // 70000 - 65536 = 4464.
    EXPECT_EQ(CutTo16Bits(-1), 65535);
    EXPECT_EQ(CutTo16Bits(70000), 70000 - 65536);
    EXPECT_EQ(CutTo16Bits(65535), 65535);
}

// The download dialog's accepted and refused values.
TEST(SettingsEdits, DownParamsAcceptedAndRefused)
{
    // The stored params are checked even for a refused row, so a refusal still reports the cut
    // values. Threads are taken in 1..15 and timeouts from 10 up, with "-1" cut to 65535 and so
    // accepted. The sizes are never refused: "x" reads 0, "-2" becomes 65534, and a minimum of 500
    // above a maximum of 100 passes.
    const struct {
        const char *threads, *timeout, *minSize, *maxSize;
        bool accepted;
        DownParams stored; // minSizeK, maxSizeK, threadCount, timeoutSec
    } table[] = {
        {"15", "10", "0", "0", true, {0, 0, 15, 10}},
        {"1", "30", "0", "0", true, {0, 0, 1, 30}},
        {"0", "30", "0", "0", false, {0, 0, 0, 30}},
        {"16", "30", "0", "0", false, {0, 0, 16, 30}},
        {"5", "9", "0", "0", false, {0, 0, 5, 9}},
        {"abc", "30", "0", "0", false, {0, 0, 0, 30}},
        {"5", "-1", "0", "0", true, {0, 0, 5, 65535}},
        {"5", "30", "500", "100", true, {500, 100, 5, 30}},
        {"5", "30", "x", "-2", true, {0, 65534, 5, 30}},
        {"-1", "30", "0", "0", false, {0, 0, 65535, 30}},
        {"65551", "30", "0", "0", true, {0, 0, 15, 30}}, // cut to 16 bits first, then checked
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.threads + std::string("/") + row.timeout);
        // ReadDownEdits takes its texts as threads, timeout, min, max, which is not the order of
        // DownParams' fields.
        const DownEditResult result =
            ReadDownEdits({QString::fromUtf8(row.threads), QString::fromUtf8(row.timeout),
                           QString::fromUtf8(row.minSize), QString::fromUtf8(row.maxSize)});
        EXPECT_EQ(result.accepted, row.accepted);
        EXPECT_EQ(result.params, row.stored);
    }
    // Every refusal has the same fixed message, whichever field failed.
    EXPECT_EQ(DownParamsErrorText(), QStringLiteral("参数错误"));
}

TEST(SettingsEdits, DownEditsShowTheUnsignedValues)
{
    // DownEditsOf prints each 16-bit field as unsigned decimal, so 65535 shows as "65535", not
    // "-1". Reading that text back gives the same value.
    const DownEdits edits = DownEditsOf({7, 65535, 5, 30});
    EXPECT_EQ(edits.threadCount, QStringLiteral("5"));
    EXPECT_EQ(edits.timeoutSec, QStringLiteral("30"));
    EXPECT_EQ(edits.minSizeK, QStringLiteral("7"));
    EXPECT_EQ(edits.maxSizeK, QStringLiteral("65535"));
    // Shown and read back: the same values.
    EXPECT_EQ(ReadDownEdits(edits).params, (DownParams{7, 65535, 5, 30}));
}

TEST(SettingsEdits, NamingTextsAreCutTo38Characters)
{
    const QString fifty = QString(50, QLatin1Char('a'));
    EXPECT_EQ(CutNamingText(fifty), QString(38, QLatin1Char('a')));
    EXPECT_EQ(CutNamingText(QString(38, QLatin1Char('b'))), QString(38, QLatin1Char('b')));
    // A BMP character such as U+4E2D counts as one, so 39 become 38.
    EXPECT_EQ(CutNamingText(QString(39, QChar(0x4E2D))), QString(38, QChar(0x4E2D)));
    // A character outside the BMP across the cut goes whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The emoji is a surrogate pair filling UTF-16 units 37 and 38. A cut at 38 units would split
    // it, so the whole pair is dropped and 37 characters remain.
    const QString across = QString(37, QLatin1Char('c')) + emoji + QStringLiteral("d");
    EXPECT_EQ(CutNamingText(across), QString(37, QLatin1Char('c')));

    NamingRecord record;
    NamingEdits edits = NamingEditsOf(record);
    edits.filePrefix = fifty;
    edits.fileSuffix = QStringLiteral("s") + fifty;
    edits.replaceFrom = QStringLiteral("f") + fifty;
    edits.replaceTo = QStringLiteral("t") + fifty;
    edits.folderPrefix = QStringLiteral("p") + fifty;
    edits.folderSuffix = QStringLiteral("x") + fifty;
    // ApplyNamingEdits cuts each of the six texts on its own, by the same rule as CutNamingText.
    const NamingRecord cut = ApplyNamingEdits(record, edits);
    EXPECT_EQ(cut.filePrefix, fifty.left(38));
    EXPECT_EQ(cut.fileSuffix, (QStringLiteral("s") + fifty).left(38));
    EXPECT_EQ(cut.replaceFrom, (QStringLiteral("f") + fifty).left(38));
    EXPECT_EQ(cut.replaceTo, (QStringLiteral("t") + fifty).left(38));
    EXPECT_EQ(cut.folderPrefix, (QStringLiteral("p") + fifty).left(38));
    EXPECT_EQ(cut.folderSuffix, (QStringLiteral("x") + fifty).left(38));
}

// NamingEditsOf maps a mode byte of 0..2 to that radio index. Any other byte, such as 3 or 200,
// gives -1, meaning no radio is checked.
TEST(SettingsEdits, ModeBytesFollowTheRadioGroups)
{
    NamingRecord record;
    // The option bits get a nonzero pattern so that applying the edits can be seen to leave them
    // alone.
    record.optionBits = 0x55;
    for (int mode = 0; mode < 3; ++mode) {
        record.fileNameMode = static_cast<quint8>(mode);
        EXPECT_EQ(NamingEditsOf(record).nameModeIndex, mode);
    }
    record.fileNameMode = 3;
    record.folderNameMode = 200;
    const NamingEdits edits = NamingEditsOf(record);
    EXPECT_EQ(edits.nameModeIndex, -1);
    EXPECT_EQ(edits.folderModeIndex, -1);
    // No radio picked: the damaged bytes stay.
    EXPECT_EQ(ApplyNamingEdits(record, edits), record);
    // Picked: stored as one byte each; the option bits stay.
    NamingEdits picked = edits;
    // Index 2 is stored as NAME_BY_ADDRESS and folder index 1 as FOLDER_NONE, as the checks below
    // require.
    picked.nameModeIndex = 2;
    picked.folderModeIndex = 1;
    const NamingRecord result = ApplyNamingEdits(record, picked);
    EXPECT_EQ(result.fileNameMode, NAME_BY_ADDRESS);
    EXPECT_EQ(result.folderNameMode, FOLDER_NONE);
    EXPECT_EQ(result.optionBits, 0x55);
}

// Opening the naming dialog and confirming without a change leaves soft.dat byte for byte as
// it was, also the bytes after a text's terminator.
TEST(SettingsEdits, UnchangedNamingRecordRoundTripsByteForByte)
{
    // QTemporaryDir deletes its folder when it goes out of scope, so the soft.dat written here
    // does not outlive the test.
    QTemporaryDir dir;
    const QString path = SettingsBlock::PathInFolder(dir.path());
    // The block starts all zero. Each site kind's eight-byte slot then gets 5 at offset 4 and 30
    // at offset 6, so nonzero download values must also survive the save.
    QByteArray bytes(SettingsBlock::BLOCK_SIZE, '\0');
    for (int kind = 0; kind < SettingsBlock::SITE_KINDS; ++kind) {
        bytes[kind * 8 + 4] = 5;
        bytes[kind * 8 + 6] = 30;
    }
    // Site kind 19's naming record starts here. Its six texts are 80 bytes apart, so 38 UTF-16
    // units (76 bytes) plus a two-byte terminator fit, and the mode bytes follow at +480.
    const int at = SettingsBlock::NAMING_OFFSET + 19 * SettingsBlock::NAMING_SIZE;
    // put writes each UTF-16 unit low byte first and writes no terminator; the zeroed bytes after
    // the text serve as one.
    auto put = [&](int offset, const QString &text) {
        for (int i = 0; i < text.size(); ++i) {
            bytes[offset + 2 * i] = static_cast<char>(text.at(i).unicode() & 0xFF);
            bytes[offset + 2 * i + 1] = static_cast<char>(text.at(i).unicode() >> 8);
        }
    };
    put(at, QString(38, QChar(0x56FE))); // 38 characters, then NUL
    put(at + 80, QStringLiteral("_?2")); // short, then NUL, then litter
    // "_?2" takes 6 bytes and its terminator 2 more, so this 'Z' lies past the end of the text and
    // is kept only by a byte-exact save.
    bytes[at + 80 + 10] = 'Z';
    put(at + 160, QStringLiteral("a|b"));
    put(at + 240, QStringLiteral("1|2"));
    put(at + 320, QStringLiteral("?9-"));
    put(at + 400, QStringLiteral("-end"));
    bytes[at + 480] = 0x15;
    bytes[at + 482] = 1;
    // 7 matches no radio in its group, so NamingEditsOf gives -1 for it and ApplyNamingEdits must
    // leave the byte as it is.
    bytes[at + 483] = 7; // outside its group
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    SettingsBlock settings(path);
    // Anything but FileRead would mean the comparison below runs against defaults, not against
    // these bytes.
    ASSERT_EQ(settings.LoadSettings(), SettingsBlock::LoadOutcome::FileRead);
    const NamingRecord before = settings.GetNaming(19);
    // The record goes to the dialog's edits and back unchanged. Any normalising, whether cutting,
    // resetting a mode byte or clearing litter, would change the file.
    settings.SetNaming(19, ApplyNamingEdits(before, NamingEditsOf(before)));
    ASSERT_TRUE(settings.SaveSettings());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the whole file also covers the other site kinds' records and every download slot.
    EXPECT_EQ(file.readAll(), bytes);
}

TEST(SettingsEdits, HelpTextListsTheEscapesInOrder)
{
    const QStringList lines = NamingHelpLines();
    // The 16 lines are an intro, the escape explanation at index 6, and the escapes at indexes
    // 8..15.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.first(),
              QStringLiteral("设置前后缀，可以在图片本来的文件名前后加上指定的字符"));
    EXPECT_EQ(lines.at(6), QStringLiteral("同时，支持转义字符，当前后缀中含有转义字符时，程序会将"
                                          "转义字符转换为转义字符所表示的字符串"));
    // The escapes run ?1 to ?7 and then ?9; there is no ?8 line.
    const char *escapes[] = {"?1:", "?2:", "?3:", "?4:", "?5:", "?6:", "?7:", "?9:"};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(lines.at(8 + i).startsWith(QLatin1String(escapes[i]))) << i;
    EXPECT_EQ(lines.last(), QStringLiteral("?9:相册在列表中的序号(格式为：0001,0002,0003...)"));
    const QString text = NamingHelpText();
    // NamingHelpText joins the lines with a single '\n' and ends without one.
    EXPECT_EQ(text.split(QLatin1Char('\n')), lines);
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));
}

// The command line's settings by name, with the dialogs' tables.
TEST(SettingsEdits, SetSettingByNameUsesTheDialogRules)
{
    // Each row starts from these params and a default record. A refused value must leave params
    // equal to start, and download names must never touch the naming record.
    const DownParams start{0, 0, 5, 30};
    const struct {
        const char *name, *value;
        bool taken;
        DownParams after;
    } table[] = {
        {"threads", "15", true, {0, 0, 15, 30}},
        {"timeout", "10", true, {0, 0, 5, 10}},
        {"threads", "0", false, start},
        {"threads", "16", false, start},
        {"timeout", "9", false, start},
        {"threads", "abc", false, start},
        {"timeout", "-1", true, {0, 0, 5, 65535}},
        {"min-size", "900", true, {900, 0, 5, 30}},
        {"max-size", "x", true, {0, 0, 5, 30}},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(std::string(row.name) + "=" + row.value);
        DownParams params = start;
        NamingRecord record;
        const QString why = SetSettingByName(params, record, QString::fromUtf8(row.name),
                                             QString::fromUtf8(row.value));
        EXPECT_EQ(why.isEmpty(), row.taken) << why.toStdString();
        EXPECT_EQ(params, row.after);
        EXPECT_EQ(record, NamingRecord());
    }
    // Minimum above maximum, one after the other.
    DownParams params = start;
    NamingRecord record;
    EXPECT_EQ(SetSettingByName(params, record, QStringLiteral("max-size"), QStringLiteral("100")),
              QString());
    EXPECT_EQ(SetSettingByName(params, record, QStringLiteral("min-size"), QStringLiteral("500")),
              QString());
    // Each value is checked on its own, so a minimum above the maximum is taken here, just as the
    // dialog takes 500 and 100.
    EXPECT_EQ(params, (DownParams{500, 100, 5, 30}));
}

TEST(SettingsEdits, SetSettingByNameNamingAndToggles)
{
    DownParams params{0, 0, 5, 30};
    NamingRecord record;
    record.optionBits = OPT_OPEN_FOLDER;
    // Fifty copies of U+540D, which each text name must cut to 38.
    const QString fifty(50, QChar(0x540D));
    const char *texts[] = {"file-prefix", "file-suffix",   "replace-from",
                           "replace-to",  "folder-prefix", "folder-suffix"};
    for (const char *name : texts)
        EXPECT_EQ(SetSettingByName(params, record, QLatin1String(name), fifty), QString());
    for (const QString &text : {record.filePrefix, record.fileSuffix, record.replaceFrom,
                                record.replaceTo, record.folderPrefix, record.folderSuffix})
        EXPECT_EQ(text, fifty.left(38));

    // The rows run in order on one record, so a refused row leaves the mode the row before it set.
    // The file mode takes 0..2 or a listed name; the folder mode takes only 0..1 or its name, so
    // "相册名" and "2" are refused.
    const struct {
        const char *name, *value;
        bool taken;
        int fileMode, folderMode;
    } modes[] = {
        {"file-name-mode", "序号", true, 1, 0},    {"file-name-mode", "2", true, 2, 0},
        {"file-name-mode", "描述", true, 0, 0},    {"file-name-mode", "3", false, 0, 0},
        {"file-name-mode", "相册名", false, 0, 0}, {"folder-name-mode", "无", true, 0, 1},
        {"folder-name-mode", "0", true, 0, 0},     {"folder-name-mode", "2", false, 0, 0},
    };
    for (const auto &row : modes) {
        SCOPED_TRACE(std::string(row.name) + "=" + row.value);
        const QString why = SetSettingByName(params, record, QString::fromUtf8(row.name),
                                             QString::fromUtf8(row.value));
        EXPECT_EQ(why.isEmpty(), row.taken) << why.toStdString();
        EXPECT_EQ(record.fileNameMode, row.fileMode);
        EXPECT_EQ(record.folderNameMode, row.folderMode);
    }

    // "on" and "off" set or clear one bit and leave the rest. An unknown value ("yes") or an
    // unknown name ("colour") is refused with a reason and changes no bits.
    EXPECT_EQ(SetSettingByName(params, record, QStringLiteral("name-list"), QStringLiteral("on")),
              QString());
    EXPECT_EQ(record.optionBits, OPT_OPEN_FOLDER | OPT_NAME_LIST);
    EXPECT_EQ(
        SetSettingByName(params, record, QStringLiteral("open-folder"), QStringLiteral("off")),
        QString());
    EXPECT_EQ(record.optionBits, OPT_NAME_LIST);
    EXPECT_FALSE(
        SetSettingByName(params, record, QStringLiteral("fix-format"), QStringLiteral("yes"))
            .isEmpty());
    EXPECT_FALSE(
        SetSettingByName(params, record, QStringLiteral("colour"), QStringLiteral("on")).isEmpty());
    EXPECT_EQ(record.optionBits, OPT_NAME_LIST);
}

TEST(SettingsEdits, SettingValuesInNameOrder)
{
    NamingRecord record;
    record.filePrefix = QStringLiteral("?3_");
    record.fileNameMode = NAME_BY_NUMBER;
    // 9 has no name, so it must come back as its raw number, while NAME_BY_NUMBER shows by its
    // name.
    record.folderNameMode = 9;
    record.optionBits = OPT_OPEN_FOLDER | OPT_FIX_ORDER;
    // With DownParams {1, 2, 5, 30}, min-size reads "1" and threads "5", following the member
    // order minSizeK, maxSizeK, threadCount, timeoutSec.
    const std::vector<SettingValue> values = SettingValues({1, 2, 5, 30}, record);
    QStringList names;
    for (const SettingValue &v : values)
        names.append(v.name);
    // SettingValues must give one value per name, in the exact order of SettingNames.
    EXPECT_EQ(names, SettingNames());
    auto value = [&](const char *name) {
        for (const SettingValue &v : values)
            if (v.name == QLatin1String(name))
                return v.text;
        // A readable "<missing>" makes a name that is not there fail the comparison with a clear
        // value.
        return QStringLiteral("<missing>");
    };
    EXPECT_EQ(value("threads"), QStringLiteral("5"));
    EXPECT_EQ(value("min-size"), QStringLiteral("1"));
    EXPECT_EQ(value("file-prefix"), QStringLiteral("?3_"));
    EXPECT_EQ(value("file-name-mode"), QStringLiteral("序号"));
    EXPECT_EQ(value("folder-name-mode"), QStringLiteral("9"));
    EXPECT_EQ(value("fix-order"), QStringLiteral("on"));
    EXPECT_EQ(value("fix-format"), QStringLiteral("off"));
    EXPECT_EQ(value("open-folder"), QStringLiteral("on"));
}

} // namespace
