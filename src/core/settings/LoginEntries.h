#pragma once

#include <QString>

#include <span>

// The entries of the "<登录>" menu: which service each one signs in to, where its login
// browser starts and whether it opens modally. Pure data and functions; any thread.

enum class LoginWindow {
    Modal,    // runs on its own, without parent, until the user closes it
    Modeless, // stays beside the main window (its child) until the next login entry
};

struct LoginEntry {
    int id;
    const char *text;         // the menu text (UTF-8)
    const char *startAddress; // where the browser opens; empty for the shipped start page
    LoginWindow window;
};

// Command ids of the login entries.
inline constexpr int ID_LOGIN_QQ = 32781;      // "QQ空间/QQ群"
inline constexpr int ID_LOGIN_TENCENT = 32782; // "腾讯微博（登录时勾上下次自动登录）"
inline constexpr int ID_LOGIN_BAIDU = 32789;   // "百度"
inline constexpr int ID_LOGIN_NETEASE = 32790; // "网易"
inline constexpr int ID_LOGIN_RENREN = 32791;  // "人人"
inline constexpr int ID_LOGIN_UPYUN = 32792;   // "又拍（…）"
inline constexpr int ID_LOGIN_MOKO = 32793;    // "美空"
inline constexpr int ID_LOGIN_WEIBO = 32794;   // "新浪微博（…）"
inline constexpr int ID_LOGIN_TAOBAO = 32803;  // "淘宝（强烈建议用小号登录）"
inline constexpr int ID_LOGIN_56 = 32813;      // "56"
inline constexpr int ID_LOGIN_HUPU = 32815;    // "虎扑"
inline constexpr int ID_LOGIN_CUSTOM = 32795;  // "自定义登录"

// The shipped start page of "自定义登录": it says what to do and takes any address.
inline constexpr const char *kLoginStartPage = "login.html";

// The twelve entries in menu order.
std::span<const LoginEntry> LoginEntries();
// The entry with command id `id`, or null.
const LoginEntry *FindLoginEntry(int id);

// Where the browser of `entry` starts. "QQ空间/QQ群" appends the address box's text, trimmed
// of white space at both ends, when it consists of digits only (the empty text included) and
// the sub-kind combo has index 0 selected; every other entry starts at its own address.
QString LoginStartAddress(const LoginEntry &entry, const QString &addressText, int subKindIndex);
