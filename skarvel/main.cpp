/*
 * Program entry: hands the command line to RunSkarvel and returns its exit code.
 */
#include "skarvel/app/TSkarvelApp.h"

int main(int argc, char *argv[])
{
    return RunSkarvel(argc, argv);
}
