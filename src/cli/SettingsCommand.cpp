/*
 * Shows or changes the LOFTER settings stored in soft.dat in the working folder.
 * RunSettingsCommand checks the arguments first, loads the SettingsBlock, and takes out the
 * DownParams and the NamingRecord. SettingValues turns these into named values for printing,
 * either as text lines or as one JSON object. SetSettingByName edits one of them, and only then
 * are both written back and saved.
 */
#include "SettingsCommand.h"

#include "CliOutput.h"

#include "settings/SettingsBlock.h"
#include "settings/SettingsEdits.h"
#include "settings/SiteKind.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

const char kSettingsUsage[] =
    "usage: gleaner settings [--json]\n"
    "       gleaner settings set NAME VALUE\n"
    "\n"
    "Shows or changes the LOFTER settings in soft.dat in the working folder, as the\n"
    "window's menu and settings dialogs do. Names:\n"
    "  threads             picture workers, 1 to 15\n"
    "  timeout             read time-out in seconds, at least 10 (-1 is 65535)\n"
    "  min-size, max-size  size limits in KiB (max-size 0: no limit)\n"
    "  file-prefix, file-suffix, replace-from, replace-to,\n"
    "  folder-prefix, folder-suffix\n"
    "                      naming texts, cut to 38 characters; escapes ?1 to ?9\n"
    "  file-name-mode      描述, 序号 or 网址 (or 0 to 2)\n"
    "  folder-name-mode    相册名 or 无 (or 0 to 1)\n"
    "  fix-format, fix-order, name-list, url-list-only, skip-downloaded,\n"
    "  open-folder         on or off\n"
    "Numbers are read as the dialog reads them: text that is not a number is 0.\n"
    "Exit status: 0 done, 1 soft.dat could not be written, 2 usage error or refused value.\n";

namespace {

int UsageError(const QString &what)
{
    return PrintUsageError(QStringLiteral("gleaner settings"), what, kSettingsUsage);
}

void PrintSetting(const SettingValue &value)
{
    WriteUtf8(stdout, value.name + QLatin1Char('\t') + value.text);
}

} // namespace

int RunSettingsCommand(const QStringList &args)
{
    // QStringList::value(0) is empty when there are no arguments, so a bare "gleaner settings"
    // shows the settings.
    const bool set = args.value(0) == QLatin1String("set");
    bool json = false;
    if (set) {
        if (args.size() != 3)
            return UsageError(QStringLiteral("set takes a NAME and a VALUE"));
        // Unknown names are refused before soft.dat is read, so a typo never touches the file.
        if (!SettingNames().contains(args.at(1)))
            return UsageError(QStringLiteral("unknown setting '%1'").arg(args.at(1)));
    } else {
        // Every argument other than "--json" is refused, and "--json" given more than once is
        // accepted.
        for (const QString &arg : args) {
            if (arg == QLatin1String("--json"))
                json = true;
            else
                return UsageError(QStringLiteral("unknown argument '%1'").arg(arg));
        }
    }

    SettingsBlock settings(SettingsBlock::PathInFolder(QDir::currentPath()));
    settings.LoadSettings();
    DownParams params = settings.GetDownParams(SITE_KIND_LOFTER);
    NamingRecord record = settings.GetNaming(SITE_KIND_LOFTER);

    if (!set) {
        const std::vector<SettingValue> values = SettingValues(params, record);
        if (!json) {
            for (const SettingValue &value : values)
                PrintSetting(value);
            return 0;
        }
        QJsonObject object;
        for (const SettingValue &value : values) {
            // Each value keeps its JSON type: numbers stay numbers and toggles become booleans
            // rather than their "on"/"off" text.
            switch (value.kind) {
            case SettingValue::Kind::Number:
                object.insert(value.name, value.number);
                break;
            case SettingValue::Kind::Toggle:
                object.insert(value.name, value.on);
                break;
            case SettingValue::Kind::Text:
                object.insert(value.name, value.text);
                break;
            }
        }
        WriteUtf8(stdout, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        return 0;
    }

    const QString &name = args.at(1);
    // An empty answer means the value was accepted. Any other text is the reason for refusing it,
    // and it ends the command before anything is saved.
    const QString refused = SetSettingByName(params, record, name, args.at(2));
    if (!refused.isEmpty())
        return UsageError(refused);
    // Both records are written back whichever of them the setting belongs to, so the single
    // SaveSettings call stores them together.
    settings.SetDownParams(SITE_KIND_LOFTER, params);
    settings.SetNaming(SITE_KIND_LOFTER, record);
    if (!settings.SaveSettings()) {
        WriteUtf8(stderr, QStringLiteral("gleaner settings: %1 could not be written")
                              .arg(QDir::toNativeSeparators(settings.FilePath())));
        return 1;
    }
    // The setting is looked up again by name in newly built values, so what is printed is the
    // stored value as SettingValues renders it, not the text that was typed.
    for (const SettingValue &value : SettingValues(params, record)) {
        if (value.name == name)
            PrintSetting(value);
    }
    return 0;
}
