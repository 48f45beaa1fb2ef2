#include "skarvel/listings/ImportCommand.h"
#include "skarvel/shell/TSkarvelApp.h"

int main(int argc, char *argv[])
{
    if (ImportCommand::Requested(argc, argv))
        return ImportCommand::Run(argc, argv);
    return RunSkarvel(argc, argv);
}
