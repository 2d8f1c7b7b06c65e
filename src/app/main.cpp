/*
 * Program entry point; all start-up work happens in ProgramMain.
 */
#include "app/ui/program_main.h"

int main(int argc, char *argv[])
{
    return ProgramMain(argc, argv);
}
