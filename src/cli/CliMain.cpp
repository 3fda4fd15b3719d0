/*
 * Sends the command line to one command. The first argument picks a row of a table by name, and
 * the rest of the arguments go to that row's run function, whose return value becomes the
 * program's result. --version and --help are answered before the table is searched. A lone --help
 * or -h after a command prints that command's own usage text, if it has one. Any other first
 * argument ends in a usage error that shows the general usage.
 */
#include "CliMain.h"

#include "CliOutput.h"
#include "CookiesCommand.h"
#include "DownloadCommand.h"
#include "ListCommand.h"
#include "SettingsCommand.h"

#include "GleanerVersion.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Printed for --help and together with the error for an unknown command.
const char kUsage[] =
    "usage: gleaner [--version | --help]\n"
    "       gleaner                        start the window\n"
    "       gleaner list ADDRESS [--json] [--filter WORD] [--csv FILE] [--cookies FILE]\n"
    "                                      list the albums of a LOFTER blog\n"
    "       gleaner download ADDRESS [options]\n"
    "                                      list the blog, then download its albums\n"
    "       gleaner settings [--json]      show the settings\n"
    "       gleaner settings set NAME VALUE\n"
    "                                      change one setting\n"
    "       gleaner cookies [--json]       list the cookies the program keeps\n"
    "       gleaner cookies clear [DOMAIN] forget them (a sign-out)\n"
    "\n"
    "list: albums go to stdout, one per line (number, name, post address,\n"
    "separated by tabs) or as one JSON object with --json; status texts and\n"
    "messages go to stderr. --filter WORD keeps the albums whose names contain\n"
    "WORD (case-sensitive), numbered from 0001. --csv FILE writes the list as the\n"
    "window's export does (GBK, CR LF); with --csv - the export alone goes to\n"
    "stdout. --cookies FILE sends the cookies of a browser's cookie export\n"
    "(cookies.txt, Netscape form) with this run's requests, without keeping them;\n"
    "malformed lines are reported with their numbers and skipped. soft.dat and\n"
    "cookies.txt in the working folder hold the settings and the program's cookies.\n"
    "Exit status: 0 done, 1 the run failed, 2 usage error.\n"
    "\n"
    "download: status texts, messages, a progress bar (on a terminal) and a\n"
    "summary line go to stderr; the folder to open goes to stdout. Ctrl-C stops\n"
    "the run, a second Ctrl-C ends the program.\n";

// The commands; those with their own usage text print it for a lone --help or -h.
struct Command {
    const char *name;
    const char *usage;
    int (*run)(const QStringList &args);
};

// list has no usage text, so "gleaner list --help" is handed to RunListCommand.
const Command kCommands[] = {
    {"list", nullptr, RunListCommand},
    {"download", kDownloadUsage, RunDownloadCommand},
    {"settings", kSettingsUsage, RunSettingsCommand},
    {"cookies", kCookiesUsage, RunCookiesCommand},
};

bool IsHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

} // namespace

bool IsCliInvocation(int argc, char **argv)
{
    // C guarantees argv[1] is non-null when argc > 1, so any first argument, even an empty or
    // unknown one, leads to RunCli.
    return argc > 1 && argv[1] != nullptr;
}

int RunCli(int argc, char **argv)
{
    // The application object has to exist before arguments() can be read.
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name. value(0) gives an empty string when no argument is left,
    // which reaches the unknown-command error.
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("--version")) {
        std::fputs(GLEANER_VERSION "\n", stdout);
        return 0;
    }
    if (IsHelp(command)) {
        std::fputs(kUsage, stdout);
        // After the general usage, each command that has its own usage text follows after a blank
        // line; list adds nothing.
        for (const Command &each : kCommands) {
            if (each.usage != nullptr) {
                std::fputs("\n", stdout);
                std::fputs(each.usage, stdout);
            }
        }
        return 0;
    }
    for (const Command &each : kCommands) {
        if (command != QLatin1String(each.name))
            continue;
        const QStringList rest = args.mid(1);
        // Help is printed only when --help or -h is the only argument, so "download ADDRESS
        // --help" goes to the command itself.
        if (each.usage != nullptr && rest.size() == 1 && IsHelp(rest.at(0))) {
            std::fputs(each.usage, stdout);
            return 0;
        }
        return each.run(rest);
    }
    // The error names the unknown command, for example '' for an empty argument, and
    // PrintUsageError's return value becomes the exit status.
    return PrintUsageError(QStringLiteral("gleaner"),
                           QStringLiteral("unknown command '%1'").arg(command), kUsage);
}
