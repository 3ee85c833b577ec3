#pragma once

#include <string>

namespace VRDX::Testing {

/*
===============================================================================

    LinkedScenes

    Writes the linked scene set that the scene loading tests load, under
    a root folder (the build makes it in build/<folder>/test-scenes with
    vrdx_test_scenes):

        scenes/main.vrdx.gz           gzip binary: a node tree, a user
                                      attribute list and test objects that
                                      link into the files below
        scenes/chain/near.vrdx.gz     linked twice from main; links far
        scenes/chain/far.vrdx.gz      linked from near, by its own folder
        scenes/xml/leaf.vrdx          an XML scene linked from main
        scenes/order/first.vrdx.gz    also under high/ and fallback/;
        scenes/order/second.vrdx.gz   also under fallback/; the object
        fallback/order/third.vrdx.gz  "pick" holds 1 under high/, 2 under
        high/order/first.vrdx.gz      scenes/ and 3 under fallback/, so a
                                      load shows where each was found
        scenes/broken.vrdx.gz         links near and a missing file

    With "high" as a high-priority search path and "fallback" as a
    fallback path, main.vrdx.gz loads every file once and each "pick"
    comes from the first place in the search order that has the file.

===============================================================================
*/
class LinkedScenes {
public:
    // storeNames: gzip headers carry the file names. False when a file could not be written.
    static bool write(const std::string& root, bool storeNames, int* fileCount);
};

} // namespace VRDX::Testing
