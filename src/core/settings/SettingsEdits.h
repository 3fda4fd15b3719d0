#pragma once

#include "settings/DownParams.h"
#include "settings/NamingRecord.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The rules of the two settings dialogs as pure functions, shared by the window's dialogs and
// `gleaner settings set`: how an edit's text becomes a download parameter and when the
// parameters are accepted, how the naming texts are cut, how the mode bytes follow the radio
// groups, the help text of the naming escapes, and the settings by name for the command line.
// No state; any thread.

// ---- Download parameters ------------------------------------------------------------------

// An edit's text read as a signed decimal number: white space around it is ignored, an
// optional sign, then decimal digits only; anything else, and a number beyond the 32-bit
// range, reads as 0.
int ReadSignedDecimal(const QString &text);
// `value` cut to 16 bits (-1 becomes 65535).
quint16 CutTo16Bits(int value);
// What an edit shows for `value`: the unsigned 16-bit value in decimal.
QString DownEditText(quint16 value);

// The four edit texts of the download settings dialog.
struct DownEdits {
    QString threadCount;
    QString timeoutSec;
    QString minSizeK;
    QString maxSizeK;
};

// The edits of `params`.
DownEdits DownEditsOf(const DownParams &params);

struct DownEditResult {
    DownParams params; // the four values as read and cut to 16 bits
    bool accepted = false;
};

// Reads the four edits in the order worker count, time-out, minimum, maximum and checks
// them: accepted when the worker count (as an unsigned 16-bit value) lies in 1 to 15 and the
// time-out is at least 10 (IsValidThreadCount, IsValidTimeout). The size limits are not
// checked; a minimum above the maximum is kept.
DownEditResult ReadDownEdits(const DownEdits &edits);

// The message shown when ReadDownEdits refuses the values.
QString DownParamsErrorText();

// ---- Naming -------------------------------------------------------------------------------

// The longest naming text the dialog keeps.
inline constexpr int kNamingTextKept = NamingRecord::NAMING_TEXT_MAX - 1; // 38

// `text` cut to its first 38 UTF-16 units; a high surrogate left alone at the end of the cut
// goes too, so the cut never leaves half a character.
QString CutNamingText(const QString &text);

// The naming dialog's controls: six edit texts and the two radio groups' selections
// (-1: no button selected).
struct NamingEdits {
    QString filePrefix;
    QString fileSuffix;
    QString replaceFrom;
    QString replaceTo;
    QString folderPrefix;
    QString folderSuffix;
    int nameModeIndex = -1;   // 0 "描述", 1 "序号", 2 "网址"
    int folderModeIndex = -1; // 0 "相册名", 1 "无"
};

inline constexpr int kNameModeCount = 3;
inline constexpr int kFolderModeCount = 2;

// What the dialog shows for `record`: its texts, and each mode as the index of its radio
// button, or -1 when the stored byte lies outside the group.
NamingEdits NamingEditsOf(const NamingRecord &record);

// `record` with the edits applied: each text cut by CutNamingText, in the order file prefix,
// file suffix, replace-from, replace-to, folder prefix, folder suffix; each mode stored as
// one byte when its group has a selection, else kept as it was. The option bits are kept.
NamingRecord ApplyNamingEdits(const NamingRecord &record, const NamingEdits &edits);

// Texts of the radio buttons in group order.
QStringList NameModeTexts();   // "描述", "序号", "网址"
QStringList FolderModeTexts(); // "相册名", "无"

// The help text on the prefixes, suffixes and escapes: its lines in order, and the lines
// joined by line feeds with none after the last.
QStringList NamingHelpLines();
QString NamingHelpText();

// ---- Settings by name (command line) -------------------------------------------------------

// The names of the settings in the order `gleaner settings` prints them.
QStringList SettingNames();

// The option bit of a toggle's command-line name ("fix-format", "fix-order", "name-list",
// "url-list-only", "skip-downloaded", "open-folder"); nullopt for any other name.
std::optional<quint16> ToggleBitByName(const QString &name);

// A setting's value for printing: numbers and texts as they are; modes by their radio text
// (a byte outside the group as its number); toggles as "on" or "off".
struct SettingValue {
    QString name;
    enum class Kind { Number, Text, Toggle } kind = Kind::Text;
    QString text;    // the printed value
    int number = 0;  // Kind::Number
    bool on = false; // Kind::Toggle
};
std::vector<SettingValue> SettingValues(const DownParams &params, const NamingRecord &record);

// Sets setting `name` to `value` in `params` or `record` by the rules of the dialogs and the
// menu. Answers an empty text when the value was taken, otherwise why it was refused (the
// records are then unchanged).
QString SetSettingByName(DownParams &params, NamingRecord &record, const QString &name,
                         const QString &value);
