#pragma once

#include <QStringList>

// Usage text of `gleaner settings`.
extern const char kSettingsUsage[];

// `gleaner settings [--json]`: prints the LOFTER site kind's settings from soft.dat in the
// working folder: one "name<TAB>value" line each (SettingNames order) or one JSON object.
// `gleaner settings set NAME VALUE`: changes one setting by the rules of the window's dialogs
// and menu (SetSettingByName) and saves soft.dat whole at once, then prints the setting's new
// "name<TAB>value" line.
//
// `args` are the arguments after "settings". Main thread, with a QCoreApplication. Answers the
// exit status: 0 done, 1 soft.dat could not be written, 2 usage error (a refused value
// included; soft.dat is then left as it was).
int RunSettingsCommand(const QStringList &args);
