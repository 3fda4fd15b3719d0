/*
 * Turns the texts of the download and naming dialogs into DownParams and NamingRecord values and
 * back, and offers the same settings by name for the command line. The download path reads each
 * edit with ReadSignedDecimal and CutTo16Bits, then accepts or refuses the four values together.
 * The naming path cuts texts and maps radio selections to mode bytes. SetSettingByName sends one
 * named value through those same dialog functions, so the command line and the dialogs take and
 * refuse the same inputs, while kToggleNames supplies the toggle names for listing, printing,
 * lookup and setting.
 */
#include "settings/SettingsEdits.h"

#include "settings/OptionToggles.h"

#include <limits>

namespace {

// One command-line toggle: its name and the bit it stands for in NamingRecord::optionBits.
struct ToggleName {
    const char *name;
    quint16 bit;
};

// The toggles the command line reaches; the shop and large-picture options belong to sites
// this edition does not list.
constexpr ToggleName kToggleNames[] = {
    {"fix-format", OPT_FIX_FORMAT},
    {"fix-order", OPT_FIX_ORDER},
    {"name-list", OPT_NAME_LIST},
    {"url-list-only", OPT_URL_LIST_ONLY},
    {"skip-downloaded", OPT_SKIP_DOWNLOADED},
    {"open-folder", OPT_OPEN_FOLDER},
};

// The index of `value` among `texts`, or its number when it is one of 0 .. count-1.
std::optional<int> ModeIndex(const QString &value, const QStringList &texts)
{
    // Matching is exact and case-sensitive after trimming, and a text match is tried before the
    // value is read as a number.
    const int byText = static_cast<int>(texts.indexOf(value.trimmed()));
    if (byText >= 0)
        return byText;
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    // For three texts, " 2 " gives 2, while "3" or "-1" gives nullopt.
    if (ok && number >= 0 && number < texts.size())
        return number;
    return std::nullopt;
}

QString ModeText(quint8 mode, const QStringList &texts)
{
    // A byte outside the list prints as its number, e.g. mode 7 with three texts prints "7".
    return mode < texts.size() ? texts.at(mode) : QString::number(mode);
}

// The naming texts by command-line name, in field order.
constexpr const char *kNamingTextNames[] = {"file-prefix", "file-suffix",   "replace-from",
                                            "replace-to",  "folder-prefix", "folder-suffix"};

} // namespace

int ReadSignedDecimal(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    // Only one sign is taken; "+-5" then fails on the second sign and reads as 0.
    if (at < t.size() && (t.at(at) == QLatin1Char('-') || t.at(at) == QLatin1Char('+'))) {
        negative = t.at(at) == QLatin1Char('-');
        ++at;
    }
    // An empty text or a lone sign reads as 0.
    if (at == t.size())
        return 0;
    long long value = 0;
    for (; at < t.size(); ++at) {
        const QChar c = t.at(at);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        value = value * 10 + (c.unicode() - '0');
        // The limit is one above INT_MAX so that "-2147483648" can pass; checking after every
        // digit also keeps the long long from overflowing on long runs of digits.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    // Catches the positive case the loop let through: "2147483648" arrives here as INT_MAX + 1 and
    // reads as 0, while its negative became INT_MIN.
    if (value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(value);
}

quint16 CutTo16Bits(int value)
{
    // Keeps the low 16 bits of the two's-complement value: 70000 becomes 4464 and -1 becomes
    // 65535.
    return static_cast<quint16>(static_cast<unsigned int>(value) & 0xFFFFu);
}

QString DownEditText(quint16 value)
{
    return QString::number(value);
}

DownEdits DownEditsOf(const DownParams &params)
{
    return {DownEditText(params.threadCount), DownEditText(params.timeoutSec),
            DownEditText(params.minSizeK), DownEditText(params.maxSizeK)};
}

DownEditResult ReadDownEdits(const DownEdits &edits)
{
    DownEditResult result;
    // Each value is cut before it is checked, so "-1" workers become 65535 and are refused, while
    // "65537" becomes 1 and is accepted.
    result.params.threadCount = CutTo16Bits(ReadSignedDecimal(edits.threadCount));
    result.params.timeoutSec = CutTo16Bits(ReadSignedDecimal(edits.timeoutSec));
    result.params.minSizeK = CutTo16Bits(ReadSignedDecimal(edits.minSizeK));
    result.params.maxSizeK = CutTo16Bits(ReadSignedDecimal(edits.maxSizeK));
    result.accepted =
        IsValidThreadCount(result.params.threadCount) && IsValidTimeout(result.params.timeoutSec);
    return result;
}

QString DownParamsErrorText()
{
    return QStringLiteral("参数错误");
}

QString CutNamingText(const QString &text)
{
    if (text.size() <= kNamingTextKept)
        return text;
    qsizetype kept = kNamingTextKept;
    // With 39 units where units 38 and 39 form a surrogate pair, index 37 holds the high
    // surrogate, so only 37 units are kept.
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept);
}

std::optional<quint16> ToggleBitByName(const QString &name)
{
    for (const ToggleName &toggle : kToggleNames) {
        // Exact, case-sensitive comparison; the first entry with that name wins.
        if (name == QLatin1String(toggle.name))
            return toggle.bit;
    }
    return std::nullopt;
}

NamingEdits NamingEditsOf(const NamingRecord &record)
{
    NamingEdits edits;
    edits.filePrefix = record.filePrefix;
    edits.fileSuffix = record.fileSuffix;
    edits.replaceFrom = record.replaceFrom;
    edits.replaceTo = record.replaceTo;
    edits.folderPrefix = record.folderPrefix;
    edits.folderSuffix = record.folderSuffix;
    // An out-of-range byte gives -1, and ApplyNamingEdits then leaves the stored byte as it is, so
    // applying the dialog unchanged keeps such a byte.
    edits.nameModeIndex = record.fileNameMode < kNameModeCount ? record.fileNameMode : -1;
    edits.folderModeIndex = record.folderNameMode < kFolderModeCount ? record.folderNameMode : -1;
    return edits;
}

NamingRecord ApplyNamingEdits(const NamingRecord &record, const NamingEdits &edits)
{
    // Starting from a copy keeps every field the edits do not cover, such as optionBits.
    NamingRecord result = record;
    result.filePrefix = CutNamingText(edits.filePrefix);
    result.fileSuffix = CutNamingText(edits.fileSuffix);
    result.replaceFrom = CutNamingText(edits.replaceFrom);
    result.replaceTo = CutNamingText(edits.replaceTo);
    result.folderPrefix = CutNamingText(edits.folderPrefix);
    result.folderSuffix = CutNamingText(edits.folderSuffix);
    // The range check also makes the cast to one byte lossless.
    if (edits.nameModeIndex >= 0 && edits.nameModeIndex < kNameModeCount)
        result.fileNameMode = static_cast<quint8>(edits.nameModeIndex);
    if (edits.folderModeIndex >= 0 && edits.folderModeIndex < kFolderModeCount)
        result.folderNameMode = static_cast<quint8>(edits.folderModeIndex);
    return result;
}

QStringList NameModeTexts()
{
    return {QStringLiteral("描述"), QStringLiteral("序号"), QStringLiteral("网址")};
}

QStringList FolderModeTexts()
{
    return {QStringLiteral("相册名"), QStringLiteral("无")};
}

QStringList NamingHelpLines()
{
    return {
        QStringLiteral("设置前后缀，可以在图片本来的文件名前后加上指定的字符"),
        QStringLiteral("如：图片本来的文件名为：norvel.jpg，如果前缀为空，后缀为_com"),
        QStringLiteral("则最后图片名将变为norvel_com.jpg"),
        QStringLiteral("如果前缀为www_，后缀为_com"),
        QStringLiteral("则最后图片名将变为www_norvel_com.jpg"),
        QStringLiteral("相册名那里前后缀一样"),
        QStringLiteral("同时，支持转义字符，当前后缀中含有转义字符时，程序会将转义字符转换为"
                       "转义字符所表示的字符串"),
        QStringLiteral("转义字符如下（问号为英文的问号，相册名的转义字符只支持?1,?3,?9）："),
        QStringLiteral("?1:相册名称"),
        QStringLiteral("?2:图片在相册中的序号"),
        QStringLiteral("?3:相册在列表中的序号(格式为：1,2,3...)"),
        QStringLiteral("?4:未定义"),
        QStringLiteral("?5:未定义"),
        QStringLiteral("?6:选中的相册数"),
        QStringLiteral("?7:总共的相册数(选中的+未选中的)"),
        QStringLiteral("?9:相册在列表中的序号(格式为：0001,0002,0003...)"),
    };
}

QString NamingHelpText()
{
    return NamingHelpLines().join(QLatin1Char('\n'));
}

QStringList SettingNames()
{
    // These twelve names follow the order in which SettingValues pushes its entries, with the
    // toggle names after them.
    QStringList names = {
        QStringLiteral("threads"),        QStringLiteral("timeout"),
        QStringLiteral("min-size"),       QStringLiteral("max-size"),
        QStringLiteral("file-prefix"),    QStringLiteral("file-suffix"),
        QStringLiteral("replace-from"),   QStringLiteral("replace-to"),
        QStringLiteral("file-name-mode"), QStringLiteral("folder-prefix"),
        QStringLiteral("folder-suffix"),  QStringLiteral("folder-name-mode"),
    };
    for (const ToggleName &toggle : kToggleNames)
        names.append(QLatin1String(toggle.name));
    return names;
}

std::vector<SettingValue> SettingValues(const DownParams &params, const NamingRecord &record)
{
    std::vector<SettingValue> values;
    // Number entries carry both the value and its decimal text; text entries keep the default
    // Kind::Text.
    auto number = [&](const char *name, quint16 value) {
        SettingValue v;
        v.name = QLatin1String(name);
        v.kind = SettingValue::Kind::Number;
        v.number = value;
        v.text = QString::number(value);
        values.push_back(v);
    };
    auto text = [&](const char *name, const QString &value) {
        SettingValue v;
        v.name = QLatin1String(name);
        v.text = value;
        values.push_back(v);
    };
    number("threads", params.threadCount);
    number("timeout", params.timeoutSec);
    number("min-size", params.minSizeK);
    number("max-size", params.maxSizeK);
    text("file-prefix", record.filePrefix);
    text("file-suffix", record.fileSuffix);
    text("replace-from", record.replaceFrom);
    text("replace-to", record.replaceTo);
    text("file-name-mode", ModeText(record.fileNameMode, NameModeTexts()));
    text("folder-prefix", record.folderPrefix);
    text("folder-suffix", record.folderSuffix);
    text("folder-name-mode", ModeText(record.folderNameMode, FolderModeTexts()));
    for (const ToggleName &toggle : kToggleNames) {
        SettingValue v;
        v.name = QLatin1String(toggle.name);
        v.kind = SettingValue::Kind::Toggle;
        // A toggle is on when its bit is set in optionBits.
        v.on = (record.optionBits & toggle.bit) != 0;
        v.text = v.on ? QStringLiteral("on") : QStringLiteral("off");
        values.push_back(v);
    }
    return values;
}

QString SetSettingByName(DownParams &params, NamingRecord &record, const QString &name,
                         const QString &value)
{
    // Download parameters: the dialog's edits with one of them replaced, read and checked
    // as the dialog reads and checks them.
    DownEdits edits = DownEditsOf(params);
    // Names are compared exactly; no match leaves edit null and falls through to the naming
    // settings.
    QString *edit = nullptr;
    if (name == QLatin1String("threads"))
        edit = &edits.threadCount;
    else if (name == QLatin1String("timeout"))
        edit = &edits.timeoutSec;
    else if (name == QLatin1String("min-size"))
        edit = &edits.minSizeK;
    else if (name == QLatin1String("max-size"))
        edit = &edits.maxSizeK;
    if (edit) {
        *edit = value;
        // All four values are read and checked again, so a stored worker count already outside 1
        // to 15 makes a change to a size limit refused as well; the three untouched values come
        // back unchanged through DownEditText and ReadSignedDecimal.
        const DownEditResult result = ReadDownEdits(edits);
        if (!result.accepted)
            return QStringLiteral("%1: the worker count must be 1 to 15 and the time-out at "
                                  "least 10 seconds (got %2 workers, %3 seconds)")
                .arg(DownParamsErrorText())
                .arg(result.params.threadCount)
                .arg(result.params.timeoutSec);
        // params is written only on acceptance, so a refused value leaves it untouched.
        params = result.params;
        return {};
    }

    NamingEdits naming = NamingEditsOf(record);
    // The pointers follow the order of kNamingTextNames, which the loop relies on by index.
    QString *const fields[] = {&naming.filePrefix, &naming.fileSuffix,   &naming.replaceFrom,
                               &naming.replaceTo,  &naming.folderPrefix, &naming.folderSuffix};
    for (int field = 0; field < 6; ++field) {
        if (name != QLatin1String(kNamingTextNames[field]))
            continue;
        *fields[field] = value;
        // ApplyNamingEdits cuts every text again and keeps both modes, since NamingEditsOf gave
        // their current indices or -1.
        record = ApplyNamingEdits(record, naming);
        return {};
    }
    if (name == QLatin1String("file-name-mode") || name == QLatin1String("folder-name-mode")) {
        const bool file = name == QLatin1String("file-name-mode");
        const QStringList texts = file ? NameModeTexts() : FolderModeTexts();
        // For example, folder-name-mode takes either of its two texts, or "0" or "1"; "2" is
        // refused with the texts listed.
        const std::optional<int> index = ModeIndex(value, texts);
        if (!index)
            return QStringLiteral("%1 must be one of %2 or 0 to %3")
                .arg(name, texts.join(QLatin1Char('/')))
                .arg(texts.size() - 1);
        (file ? naming.nameModeIndex : naming.folderModeIndex) = *index;
        record = ApplyNamingEdits(record, naming);
        return {};
    }
    for (const ToggleName &toggle : kToggleNames) {
        if (name != QLatin1String(toggle.name))
            continue;
        // Only the exact lowercase "on" and "off" are taken, without trimming.
        if (value == QLatin1String("on"))
            record.optionBits = WithOption(record.optionBits, toggle.bit, true);
        else if (value == QLatin1String("off"))
            record.optionBits = WithOption(record.optionBits, toggle.bit, false);
        else
            return QStringLiteral("%1 must be on or off").arg(name);
        return {};
    }
    // Reached for any name that none of the groups above matched.
    return QStringLiteral("unknown setting '%1' (one of: %2)")
        .arg(name, SettingNames().join(QStringLiteral(", ")));
}
