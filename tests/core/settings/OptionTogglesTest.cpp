// The menu's option toggles without a window: which entry flips which bit, the check marks,
// the grayed entries per site kind, and the exclusivity of the two shop options.

#include "settings/OptionToggles.h"
#include "settings/NamingRecord.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionToggles, EveryToggleEntryFlipsItsOwnBit)
{
    const struct {
        int id;
        quint16 bit;
    } table[] = {
        {32802, 0x08}, {32804, 0x04}, {32799, 0x02},  {32800, 0x01}, {32774, 0x40},
        {32812, 0x10}, {32808, 0x20}, {32814, 0x100}, {32776, 0x80},
    };
    ASSERT_EQ(OptionToggleEntries().size(), std::size(table));
    for (const auto &row : table) {
        SCOPED_TRACE(row.id);
        ASSERT_EQ(OptionBitOf(row.id), row.bit);
        EXPECT_EQ(ToggleOption(0, row.bit), row.bit);
        EXPECT_EQ(ToggleOption(row.bit, row.bit), 0);
        // Other bits stay, except the shop pair's partner when switching on.
        EXPECT_EQ(ToggleOption(0x8F & ~row.bit, row.bit), (0x8F & ~row.bit) | row.bit);
    }
    for (int id : {32772, 32773, 32775, 32778, 32779, 32806, 32807, 32823, 0})
        EXPECT_FALSE(OptionBitOf(id)) << id;
}

TEST(OptionToggles, ShopOptionsExcludeEachOther)
{
    EXPECT_EQ(ToggleOption(OPT_SHOP_DESC_ONLY, OPT_SHOP_MAIN_ONLY), OPT_SHOP_MAIN_ONLY);
    EXPECT_EQ(ToggleOption(OPT_SHOP_MAIN_ONLY, OPT_SHOP_DESC_ONLY), OPT_SHOP_DESC_ONLY);
    EXPECT_EQ(ToggleOption(OPT_SHOP_MAIN_ONLY | OPT_OPEN_FOLDER, OPT_SHOP_DESC_ONLY),
              OPT_SHOP_DESC_ONLY | OPT_OPEN_FOLDER);
    // Clearing either touches nothing else.
    EXPECT_EQ(ToggleOption(OPT_SHOP_MAIN_ONLY | OPT_FIX_FORMAT, OPT_SHOP_MAIN_ONLY),
              OPT_FIX_FORMAT);
    EXPECT_EQ(WithOption(OPT_SHOP_MAIN_ONLY | OPT_SHOP_DESC_ONLY, OPT_SHOP_DESC_ONLY, false),
              OPT_SHOP_MAIN_ONLY);
    // Switching one on twice keeps it on and the other off.
    EXPECT_EQ(WithOption(OPT_SHOP_MAIN_ONLY | OPT_SHOP_DESC_ONLY, OPT_SHOP_MAIN_ONLY, true),
              OPT_SHOP_MAIN_ONLY);
}

TEST(OptionToggles, CheckMarksFollowTheBits)
{
    // After a first start only "open the save folder" is on.
    for (const OptionToggle &entry : OptionToggleEntries())
        EXPECT_EQ(IsMenuItemChecked(entry.id, OPT_OPEN_FOLDER), entry.id == ID_OPEN_FOLDER)
            << entry.id;
    for (const OptionToggle &entry : OptionToggleEntries()) {
        EXPECT_TRUE(IsMenuItemChecked(entry.id, 0x1FF)) << entry.id;
        EXPECT_FALSE(IsMenuItemChecked(entry.id, 0)) << entry.id;
    }
    EXPECT_FALSE(IsMenuItemChecked(ID_DOWN_SETTINGS, 0xFFFF));
}

TEST(OptionToggles, SiteKindEntriesAreGrayedOutsideTheirSite)
{
    for (int kind = 0; kind < 24; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(IsMenuItemGrayed(ID_LARGE_PICS, kind), kind != 7);
        EXPECT_EQ(IsMenuItemGrayed(ID_SHOP_MAIN_ONLY, kind), kind != 11);
        EXPECT_EQ(IsMenuItemGrayed(ID_SHOP_DESC_ONLY, kind), kind != 11);
        for (int id : {ID_FIX_FORMAT, ID_OPEN_FOLDER, ID_DOWN_SETTINGS, ID_ABOUT})
            EXPECT_FALSE(IsMenuItemGrayed(id, kind)) << id;
    }
}

} // namespace
