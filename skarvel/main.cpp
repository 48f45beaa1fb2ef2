#include "skarvel/store/ImportCommand.h"
#include "skarvel/app/TSkarvelApp.h"

int main(int argc, char *argv[])
{
    if (ImportCommand::Requested(argc, argv))
        return ImportCommand::Run(argc, argv);
    return RunSkarvel(argc, argv);
}
