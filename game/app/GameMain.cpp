// The game's entry: the application (it reads settings.xml), then the framework's window and message loop.

#include <csignal>

#include "framework/src/FWSDLGLWindow.h"
#include "game/app/cGameApplication.h"
#include "game/app/cGameComposition.h"

int main(int argc, char** argv) {
    // A write past the file size limit fails with its error (and the old file stays, as on a full disk)
    // instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
    cGameComposition composition;               // the roles bound before the game starts
    cGameApplication application;
    composition.Bind();
    (void)FWMain(argc, argv);                   // ends 1 in every case; the application tells how the run went
    return application.hasSucceeded() ? 0 : 1;
}
