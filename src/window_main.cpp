// gleaner-window: the window. Started by `gleaner` without arguments.
#include "GuiMain.h"

int main(int argc, char **argv)
{
    return RunGui(argc, argv);
}
