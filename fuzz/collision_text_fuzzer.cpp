// Reads the input as a cell scene's collision text, through the file device as the level reads it (a file in
// memory, at most 4,095 bytes) and straight from the bytes. Either way the set holds 0 to 5 shapes of the
// three kinds, each diagonal the 2 x 2 cell; both readings agree, and a file over 4,095 bytes gives no shapes.
// The shapes then go through a cell transform and the set's bounds.

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/scene/math/PMatrix4.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "game/core/level/cCollisionShapeSet.h"
#include "testing/game/cTestLevel.h"

using namespace VRDX;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceReports();                     // the lines it cannot take are reported, as expected
    static cMemoryFileDevice files;
    const char* const scene = "ASSETS/GAMEDATA/LEVELS/FUZZ/FUZZ_FLOOR_COLLISION.VRDX.GZ";
    files.files["ASSETS/GAMEDATA/LEVELS/FUZZ/FUZZ_FLOOR_COLLISION.TXT"] = std::string((const char*)data, size);

    cCollisionShapeSet read;
    const bool loaded = read.LoadText(files, scene);
    Fuzz::check(loaded == (size > 0 && size <= (size_t)cCollisionShapeSet::TEXT_CAPACITY));
    Fuzz::check(read.count >= 0 && read.count <= cCollisionShapeSet::MAX_SHAPES);

    cCollisionShapeSet parsed;
    parsed.ParseText((const char*)data, size);
    Fuzz::check(parsed.count >= 0 && parsed.count <= cCollisionShapeSet::MAX_SHAPES);
    if (loaded) {
        Fuzz::check(parsed.count == read.count);
    } else {
        Fuzz::check(read.count == 0);
    }
    for (int32_t i = 0; i < parsed.count; ++i) {
        const cCollisionShape& shape = parsed.local[i];
        Fuzz::check(shape.type == cCollisionShapeSet::CIRCLE || shape.type == cCollisionShapeSet::AABB ||
                    shape.type == cCollisionShapeSet::DIAGONAL);
        if (shape.type == cCollisionShapeSet::DIAGONAL) {
            Fuzz::check(shape.values[0] == 2.0f && shape.values[1] == 2.0f && shape.values[2] == 0.0f);
        }
    }
    parsed.Transform(PMatrix4::rotationY(1.0f));
    float minX = INFINITY;
    float maxX = -INFINITY;
    float minZ = INFINITY;
    float maxZ = -INFINITY;
    parsed.GetBounds(minX, maxX, minZ, maxZ);
    return 0;
}
