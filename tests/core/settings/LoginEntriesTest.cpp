// Where each login entry's browser starts, and the QQ entry's address rule.

#include "settings/LoginEntries.h"
#include "QtPrint.h"
#include "settings/OptionToggles.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUrl>

namespace {

TEST(LoginEntries, EveryEntryHasItsOwnMenuIdAndAnHttpsOrHttpStartExceptTheCustomOne)
{
    QSet<int> ids;
    for (const LoginEntry &entry : LoginEntries()) {
        EXPECT_GE(entry.id, ID_MENU_FIRST);
        EXPECT_LE(entry.id, ID_MENU_LAST);
        // OptionBitOf must give no bit for any login id, so a login id never doubles as an option
        // toggle in the menu.
        EXPECT_FALSE(OptionBitOf(entry.id).has_value()) << entry.id;
        EXPECT_FALSE(ids.contains(entry.id)) << entry.id;
        ids.insert(entry.id);
        // Comparing addresses shows that FindLoginEntry returns a pointer into the same table
        // LoginEntries walks, so the lookup matches this exact entry.
        EXPECT_EQ(FindLoginEntry(entry.id), &entry);
        const QUrl start(QString::fromUtf8(entry.startAddress));
        if (entry.id == ID_LOGIN_CUSTOM) {
            // The custom entry's start address must parse to an empty QUrl, so its host and scheme
            // are not checked.
            EXPECT_TRUE(start.isEmpty());
        } else {
            EXPECT_TRUE(start.isValid() && !start.host().isEmpty()) << entry.startAddress;
            EXPECT_TRUE(start.scheme() == QLatin1String("https") ||
                        start.scheme() == QLatin1String("http"))
                << entry.startAddress;
        }
        // Only QQ and Renren open modeless; every other id must be modal, so adding a modeless
        // entry means changing this rule.
        const bool modeless = entry.id == ID_LOGIN_QQ || entry.id == ID_LOGIN_RENREN;
        EXPECT_EQ(entry.window, modeless ? LoginWindow::Modeless : LoginWindow::Modal) << entry.id;
    }
    // The ids are checked for uniqueness above, so a set of 12 means the table holds exactly
    // twelve entries.
    EXPECT_EQ(ids.size(), 12);
    // ID_ABOUT is a menu id but no login entry, so the lookup yields nullptr.
    EXPECT_EQ(FindLoginEntry(ID_ABOUT), nullptr);
    EXPECT_EQ(QString::fromUtf8(FindLoginEntry(ID_LOGIN_NETEASE)->startAddress),
              QStringLiteral("https://www.lofter.com/login"));
}

TEST(LoginEntries, QqAppendsTrimmedDigitsOnlyWithTheFirstSubKind)
{
    // The first test already shows the QQ entry exists, so dereferencing here is sound.
    const LoginEntry &qq = *FindLoginEntry(ID_LOGIN_QQ);
    const QString home = QString::fromUtf8(qq.startAddress);
    struct Case {
        QString address;
        int subKind;
        QString start;
    };
    // " \t12345\n " is trimmed to "12345" and appended to the home address. "123 45" keeps its
    // inner space after trimming, so it is not all digits and the home address comes back
    // unchanged. Only subKind 0 appends; 1 and -1 fall back to the home address.
    const Case cases[] = {
        {QStringLiteral("12345"), 0, home + QStringLiteral("12345")},
        {QStringLiteral(" \t12345\n "), 0, home + QStringLiteral("12345")},
        {QString(), 0, home},
        {QStringLiteral("   "), 0, home},
        {QStringLiteral("abc"), 0, home},
        {QStringLiteral("123 45"), 0, home},
        {QStringLiteral("12a"), 0, home},
        {QStringLiteral("-12"), 0, home},
        // Digits of other scripts are no QQ number.
        {QStringLiteral("１２３"), 0, home},
        {QStringLiteral("١٢٣"), 0, home},
        {QStringLiteral("12345"), 1, home},
        {QStringLiteral("12345"), -1, home},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoginStartAddress(qq, c.address, c.subKind), c.start)
            << c.address.toStdString() << " / " << c.subKind;

    // Other entries ignore the address box.
    const LoginEntry &renren = *FindLoginEntry(ID_LOGIN_RENREN);
    EXPECT_EQ(LoginStartAddress(renren, QStringLiteral("12345"), 0),
              QString::fromUtf8(renren.startAddress));
}

} // namespace
