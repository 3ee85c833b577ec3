// The sample viewer's entry: the viewer application, then the framework's window and message loop.

#include "framework/src/FWSDLGLWindow.h"
#include "tools/viewer/PSceneViewer.h"

int main(int argc, char** argv) {
    PSceneViewer viewer(VRDX_VIEWER_DEFAULT_SCENE);
    (void)FWMain(argc, argv); // ends 1 in every case; the viewer tells how the run went
    return viewer.hasSucceeded() ? 0 : 1;
}
