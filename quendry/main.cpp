// The station program. It runs with nobody at the screen as a rule (the panel program drives it through
// its queues), so its modal dialogs run their message loops until they end, and message boxes take their
// default answer instead of waiting.
#include "traymenuapp.h"

CTrayMenuApp theApp;

int main(int argc, char** argv) {
    winport::user::SetRunModalLoops(true);
    return AfxWinMain(argc, argv);
}
