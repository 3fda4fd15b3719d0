// gleaner: the command line on Qt Core alone, so that it runs where there is no display
// stack. Without arguments it replaces itself with the window program, gleaner-window.
#include "CliMain.h"

#include "GleanerInstallPaths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The folder of this executable, with a final "/", or empty when it cannot be told.
std::string OwnFolder()
{
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return {};
    std::string self(path.data(), static_cast<size_t>(length));
    return self.substr(0, self.rfind('/') + 1);
}

// Starts the window program in place of this process, with the same arguments. The build
// tree keeps it beside this executable; an installation keeps it at GLEANER_WINDOW_FROM_BIN.
// Returns only when neither can be started.
int StartWindow(char **argv)
{
    const std::string folder = OwnFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "gleaner: cannot find the program's own folder\n");
        return 127;
    }
    int error = ENOENT;
    std::string tried;
    for (const std::string &candidate :
         {folder + "gleaner-window", folder + GLEANER_WINDOW_FROM_BIN}) {
        if (access(candidate.c_str(), X_OK) != 0)
            continue;
        argv[0] = const_cast<char *>(candidate.c_str());
        execv(candidate.c_str(), argv);
        error = errno;
        tried = candidate;
    }
    if (tried.empty())
        tried = folder + GLEANER_WINDOW_FROM_BIN;
    std::fprintf(stderr, "gleaner: cannot start the window program %s: %s\n", tried.c_str(),
                 std::strerror(error));
    return 127;
}

} // namespace

int main(int argc, char **argv)
{
    if (IsCliInvocation(argc, argv))
        return RunCli(argc, argv);
    return StartWindow(argv);
}
