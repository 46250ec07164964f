// The program entry: everything lives in the app library, so that the tests
// can drive it.
#include "app/AppStart.h"

int main(int argc, char** argv)
{
    return velto::RunProgram(argc, argv);
}
