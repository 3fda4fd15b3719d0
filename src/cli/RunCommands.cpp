/*
 * Holds the two helpers shared by the list and download commands: one reads an option's value, the
 * other sets up the state and window as the window's own start-up would.
 */
#include "RunCommands.h"

#include "model/GleanerState.h"
#include "settings/SiteKind.h"
#include "window/ControlIds.h"
#include "window/WindowPort.h"

// For "--csv=out.csv" the name is "--csv" and the value is "out.csv". Without an "=", the next
// argument is taken as the value even when it starts with "--".
OptionValue TakeOptionValue(const QStringList &args, qsizetype &i)
{
    OptionValue option;
    option.name = args.at(i);
    const qsizetype eq = option.name.indexOf(QLatin1Char('='));
    if (eq > 0) {
        option.value = option.name.mid(eq + 1);
        option.name.truncate(eq);
        option.hasValue = true;
    } else if (i + 1 < args.size()) {
        option.value = args.at(++i);
        option.hasValue = true;
    }
    return option;
}

void StartLikeTheWindow(GleanerState &state, WindowPort &window, const QString &address)
{
    // The settings must be loaded before the history lists are read from them.
    state.settings.LoadSettings();
    for (const QString &text : state.settings.History(HISTORY_ADDRESS))
        window.AppendHistory(IDC_ADDRESS, text);
    for (const QString &text : state.settings.History(HISTORY_SAVE_PATH))
        window.AppendHistory(IDC_SAVE_PATH, text);
    state.siteKind.store(SITE_KIND_LOFTER);
    window.SetControlText(IDC_ADDRESS, address);
}
