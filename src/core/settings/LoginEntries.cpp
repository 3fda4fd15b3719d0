/*
 * Holds the twelve login entries in menu order, finds one by command id, and works out where each
 * entry's login browser starts.
 */
#include "settings/LoginEntries.h"

#include <algorithm>
#include <array>

namespace {

// The services' public sign-in pages (LOFTER's own for NetEase, whose blogs we list).
constexpr std::array<LoginEntry, 12> kEntries{{
    {ID_LOGIN_QQ, "QQ空间/QQ群", "https://user.qzone.qq.com/", LoginWindow::Modeless},
    {ID_LOGIN_TENCENT, "腾讯微博（登录时勾上下次自动登录）",
     "https://xui.ptlogin2.qq.com/cgi-bin/xlogin", LoginWindow::Modal},
    {ID_LOGIN_BAIDU, "百度", "https://passport.baidu.com/v2/?login", LoginWindow::Modal},
    {ID_LOGIN_NETEASE, "网易", "https://www.lofter.com/login", LoginWindow::Modal},
    {ID_LOGIN_RENREN, "人人", "http://www.renren.com/", LoginWindow::Modeless},
    {ID_LOGIN_UPYUN, "又拍（下载器没弹窗提示你登录，就不要在这里登录）",
     "https://console.upyun.com/login/", LoginWindow::Modal},
    {ID_LOGIN_MOKO, "美空", "http://www.moko.cc/login.html", LoginWindow::Modal},
    {ID_LOGIN_WEIBO, "新浪微博（登录时勾上下次自动登录）", "https://weibo.com/login.php",
     LoginWindow::Modal},
    {ID_LOGIN_TAOBAO, "淘宝（强烈建议用小号登录）", "https://login.taobao.com/",
     LoginWindow::Modal},
    {ID_LOGIN_56, "56", "https://www.56.com/", LoginWindow::Modal},
    {ID_LOGIN_HUPU, "虎扑", "https://passport.hupu.com/pc/login", LoginWindow::Modal},
    {ID_LOGIN_CUSTOM, "自定义登录", "", LoginWindow::Modal},
}};

// Only ASCII digits count; an empty text passes, since all_of holds on an empty range.
bool IsDigitsOnly(const QString &text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

std::span<const LoginEntry> LoginEntries()
{
    return kEntries;
}

const LoginEntry *FindLoginEntry(int id)
{
    const auto found = std::find_if(kEntries.begin(), kEntries.end(),
                                    [id](const LoginEntry &entry) { return entry.id == id; });
    // A linear search returns the first match; the pointer points into the static table and stays
    // valid for the program's life.
    return found == kEntries.end() ? nullptr : &*found;
}

QString LoginStartAddress(const LoginEntry &entry, const QString &addressText, int subKindIndex)
{
    QString address = QString::fromUtf8(entry.startAddress);
    // Only the QQ entry with sub-kind 0 takes the address box's text. Example: " 12345 " is
    // trimmed and appended as 12345, while "abc" leaves the entry's own address unchanged.
    if (entry.id != ID_LOGIN_QQ || subKindIndex != 0)
        return address;
    const QString trimmed = addressText.trimmed();
    if (IsDigitsOnly(trimmed))
        address += trimmed;
    return address;
}
