// The game's entry: the command line checked, the working folder checked for content, then the application
// (it reads settings.xml) and the framework's window and message loop.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "framework/src/FWSDLGLWindow.h"
#include "game/app/cGameApplication.h"
#include "game/app/cGameComposition.h"
#include "game/core/game/cGame.h"

int main(int argc, char** argv) {
    const int answer = FWCheckArguments(argc, argv, cGameApplication::Usage(), stdout, stderr);
    if (answer != FW_ARGUMENTS_RUN) {
        return answer;                          // --help: 0; an option or argument it does not take: 2
    }
    char folder[4096] = ".";
    if (getcwd(folder, sizeof(folder)) == nullptr) {
        std::snprintf(folder, sizeof(folder), ".");
    }
    if (!cGameApplication::CheckContentFolder(folder, stderr)) {
        return 1;
    }
    // A write past the file size limit fails with its error (and the old file stays, as on a full disk)
    // instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
    // The roles bound before the game starts. The composition holds every manager's records (well over a
    // megabyte), so it lives on the heap rather than on main's stack.
    const auto composition = std::make_unique<cGameComposition>();
    cGameApplication application;
    composition->Bind(cGame::Get());
    (void)FWMain(argc, argv);                   // ends 1 in every case; the application tells how the run went
    return application.hasSucceeded() ? 0 : 1;
}
