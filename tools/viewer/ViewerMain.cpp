// The sample viewer's entry: the command line checked, then the viewer application and the framework's
// window and message loop.

#include <cstdio>

#include "framework/src/FWSDLGLWindow.h"
#include "tools/viewer/PSceneViewer.h"

int main(int argc, char** argv) {
    const int answer = FWCheckArguments(argc, argv, PSceneViewer::Usage(), stdout, stderr);
    if (answer != FW_ARGUMENTS_RUN) {
        return answer;                          // --help: 0; an option or argument it does not take: 2
    }
    PSceneViewer viewer(VRDX_VIEWER_DEFAULT_SCENE);
    (void)FWMain(argc, argv); // ends 1 in every case; the viewer tells how the run went
    return viewer.hasSucceeded() ? 0 : 1;
}
