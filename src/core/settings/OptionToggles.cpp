/*
 * Maps menu command ids to option bits and derives check marks, grayed states and the new bit set
 * a toggle gives, keeping the two shop options exclusive.
 */
#include "settings/OptionToggles.h"

#include "settings/NamingRecord.h"

namespace {

constexpr int kUpyunSiteKind = 7;
constexpr int kShopSiteKind = 11;

} // namespace

const std::vector<OptionToggle> &OptionToggleEntries()
{
    // The table is built once, on the first call, and the language serializes that first
    // initialization between threads.
    static const std::vector<OptionToggle> entries = {
        {ID_URL_LIST_ONLY, OPT_URL_LIST_ONLY},
        {ID_NAME_LIST, OPT_NAME_LIST},
        {ID_FIX_ORDER, OPT_FIX_ORDER},
        {ID_FIX_FORMAT, OPT_FIX_FORMAT},
        {ID_SKIP_DOWNLOADED, OPT_SKIP_DOWNLOADED},
        {ID_OPEN_FOLDER, OPT_OPEN_FOLDER},
        {ID_SHOP_MAIN_ONLY, OPT_SHOP_MAIN_ONLY},
        {ID_SHOP_DESC_ONLY, OPT_SHOP_DESC_ONLY},
        {ID_LARGE_PICS, OPT_LARGE_PICS},
    };
    return entries;
}

std::optional<quint16> OptionBitOf(int id)
{
    for (const OptionToggle &entry : OptionToggleEntries()) {
        if (entry.id == id)
            return entry.bit;
    }
    return std::nullopt;
}

quint16 WithOption(quint16 bits, quint16 bit, bool on)
{
    if (!on)
        return static_cast<quint16>(bits & ~bit);
    bits = static_cast<quint16>(bits | bit);
    // Example: with OPT_SHOP_DESC_ONLY set, switching OPT_SHOP_MAIN_ONLY on clears it, so at most
    // one shop option is on after any switch-on.
    if (bit == OPT_SHOP_MAIN_ONLY)
        bits = static_cast<quint16>(bits & ~OPT_SHOP_DESC_ONLY);
    else if (bit == OPT_SHOP_DESC_ONLY)
        bits = static_cast<quint16>(bits & ~OPT_SHOP_MAIN_ONLY);
    return bits;
}

quint16 ToggleOption(quint16 bits, quint16 bit)
{
    // The bit is turned on when it is clear now, and off when it is set.
    return WithOption(bits, bit, (bits & bit) == 0);
}

bool IsMenuItemChecked(int id, quint16 bits)
{
    const std::optional<quint16> bit = OptionBitOf(id);
    // Ids without a toggle entry are never checked.
    return bit && (bits & *bit) != 0;
}

bool IsMenuItemGrayed(int id, int siteKind)
{
    if (id == ID_LARGE_PICS)
        return siteKind != kUpyunSiteKind;
    if (id == ID_SHOP_MAIN_ONLY || id == ID_SHOP_DESC_ONLY)
        return siteKind != kShopSiteKind;
    return false;
}
