#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// The option toggles of the menu bar as pure functions over a site kind's option bits: which
// command id flips which bit, the check mark and the grayed state of an entry, and the rule
// that the two shop options exclude each other. Both front ends and the tests use these; no
// state, any thread.

// Command ids of the menu bar.
inline constexpr int ID_DOWN_SETTINGS = 32778;   // "下载参数设置"
inline constexpr int ID_NAME_SETTINGS = 32779;   // "文件名设置"
inline constexpr int ID_URL_LIST_ONLY = 32802;   // "只生成迅雷下载列表"
inline constexpr int ID_NAME_LIST = 32804;       // "生成图片原始名文件"
inline constexpr int ID_FIX_ORDER = 32799;       // "修正图片顺序"
inline constexpr int ID_FIX_FORMAT = 32800;      // "修正图片格式"
inline constexpr int ID_SKIP_DOWNLOADED = 32774; // "不下载以前下载过的图片"
inline constexpr int ID_OPEN_FOLDER = 32812;     // "下载完成后打开保存路径"
inline constexpr int ID_SHOP_MAIN_ONLY = 32808;  // "只下载淘宝宝贝主图"
inline constexpr int ID_SHOP_DESC_ONLY = 32814;  // "只下载宝贝描述里的图片"
inline constexpr int ID_LARGE_PICS = 32776;      // "又拍相册下载大图…"
inline constexpr int ID_FILE_TOOLS = 32807;      // "文件处理"
inline constexpr int ID_USAGE = 32806;           // "使用说明"
inline constexpr int ID_ENQUIRY = 32773;         // "软件咨询"
inline constexpr int ID_FEEDBACK = 32772;        // "问题反馈"
inline constexpr int ID_ABOUT = 32775;           // "版本信息"
// The dispatcher's range; ids inside it without an entry do nothing.
inline constexpr int ID_MENU_FIRST = 32772;
inline constexpr int ID_MENU_LAST = 32823;

// One toggle entry: its command id and the option bit it flips.
struct OptionToggle {
    int id;
    quint16 bit;
};

// The nine toggle entries in menu order.
const std::vector<OptionToggle> &OptionToggleEntries();

// The bit that command `id` toggles, or nothing when `id` is not a toggle entry.
std::optional<quint16> OptionBitOf(int id);

// `bits` with `bit` switched on or off. Switching on OPT_SHOP_MAIN_ONLY clears
// OPT_SHOP_DESC_ONLY and the other way round; switching either off touches nothing else.
quint16 WithOption(quint16 bits, quint16 bit, bool on);
// What choosing toggle `bit` does: flips it, with the exclusivity of WithOption.
quint16 ToggleOption(quint16 bits, quint16 bit);

// The check mark of menu entry `id`: set exactly when `id` is a toggle whose bit is in `bits`.
bool IsMenuItemChecked(int id, quint16 bits);
// The grayed state of menu entry `id` for `siteKind`: the large-pictures entry is grayed
// unless the kind is 7, the two shop entries unless it is 11; every other entry never.
bool IsMenuItemGrayed(int id, int siteKind);
