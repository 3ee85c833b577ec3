#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct cUIImageRow;

namespace VRDX::Tools {

/*
===============================================================================

    UIImages

    The user interface's image sets under Assets/GameData/UI/Images/: the
    four empty scenes the sets load into (Images.vrdx.gz to
    Images4.vrdx.gz) and one uncompressed RGBA DDS for every file the
    game's image lists name (game/ui/cUIImageLists.h), spelled as listed:

        plain files     64 x 64, a flat colour of the file's own (from a
                        hash of its name) with its short name written
                        over it in the glyphs of the UI font
        splashes        256 x 192, likewise
        icon atlases    256 x 256: 4 x 4 cells of 64, each with its
                        button's label in the text's cell order: the
                        pad's buttons on the pad's atlas, keys and mouse
                        buttons on the others, arrows for directions
        HUD icons       the weapons' badges inset in a clear border, the
                        explosives' upright sticks, the alarm clock
                        (symmetric: the HUD draws it mirrored)
        white_square    opaque white; tutorial_black opaque black
        busy frames     the save and load icons: a white bar turned by
                        22.5 degrees a frame over the file's colour

    Rows are stored top first, as the font pages are (row 0 is v = 1).
    The glyphs come from FontWriter's rendering of the bold face; the
    same bytes on every run.

        UIImages::write(root, false, &fileCount);

===============================================================================
*/
class UIImages {
public:
    static constexpr const char* FOLDER = "Assets/GameData/UI/Images";
    static constexpr int DATABASE_COUNT = 4;
    static const char* const DATABASES[DATABASE_COUNT];

    // The picture of a file as RGBA rows, top first.
    struct Picture {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> rgba;
    };
    // False, with the failure printed, when the glyphs could not be rendered.
    static bool draw(const cUIImageRow& row, Picture* picture);
    // The flat colour of a file (r, g, b).
    static void colourOf(const char* file, uint8_t rgb[3]);

    // False, with the failure printed, when a file could not be written. storeNames: the scenes' gzip headers
    // name their files.
    static bool write(const std::string& root, bool storeNames, int* fileCount);
};

} // namespace VRDX::Tools
