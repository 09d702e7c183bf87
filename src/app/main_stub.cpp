// main_stub.cpp -- placeholder start-up until the real one lands.
#include "platform/window.h"
#include "platform/msgbox.h"

int HedgerowMain(int argc, char** argv) {
    std::string err;
    if (!platform::InitVideo(&err)) {
        platform::ShowMessageBox("Error in initialization!", "Hedgerow Application Error");
        return 1;
    }
    return 0;
}
