#pragma once

#include <cstddef>
#include <cstdint>

namespace VRDX {
struct PMatrix4;
}
class cTkFileDevice;

// One flat collision shape on the ground plane (x, z) with a top height.
struct cCollisionShape {
    int32_t type;                       // cCollisionShapeSet::CIRCLE, AABB or DIAGONAL
    float values[5];
};

/*
===============================================================================

    cCollisionShapeSet

    The solid geometry of a level cell or of an entity: up to five flat
    shapes, kept twice, as added (local, in the owner's own coordinates)
    and as placed (world, recomputed whenever the owner moves).

        type      local values                     world values
        CIRCLE    centre x, z, radius, -, top      centre placed; radius, top kept
        AABB      corner A (x, z), B (x, z), top   min x, min z, max x, max z; top kept
        DIAGONAL  2, 2, 0, 0, top: one 2 x 2 cell  P0 = (2, 0, 2) placed, P1 = origin
                  cut along its other diagonal     placed; top kept

    A point (x, 0, z) is placed through a column-major matrix M as
    X = M0 x + M8 z + M12 and Z = M2 x + M10 z + M14.

        cCollisionShapeSet shapes;
        shapes.AddShape(cCollisionShapeSet::AABB, -1.0f, 1.0f, -0.5f, 0.5f, 0.5f);
        shapes.Transform(entity.GetWorldMatrix());
        float minX = +inf, maxX = -inf, minZ = +inf, maxZ = -inf;
        shapes.GetBounds(minX, maxX, minZ, maxZ);

    A set holds five shapes: AddShape refuses a sixth (false), and a shape
    of an unknown type.

    LoadText fills the set from the collision text beside a scene: the
    scene path upper-cased with '/' for '\', cut at its first
    "_COLLISION.VRDX" and then at its first '.', followed by
    "_COLLISION.TXT" (a leading "file:" is dropped: the file device reads
    below its root). The file, at most 4,095 bytes (a larger one is not
    read), holds one shape a line, a keyword and up to five numbers:

        CIRCLE x z radius [top]         top 0.5 when left out
        AABB x1 x2 z1 z2 [top]          corners (x1, z1) and (x2, z2)
        DIAGONAL [top]                  further numbers ignored

    The keyword is compared whole and with its case; any other line adds
    nothing. Shapes past the fifth are ignored. A missing, empty or
    overlong file leaves the set empty. ParseText is the same over bytes
    in memory. Each line that is not blank and adds no shape (another
    word, a sixth shape) and each shape line short of its numbers (read as
    0) is reported in one line naming the file, the line and its text.

===============================================================================
*/
class cCollisionShapeSet {
public:
    static constexpr int32_t MAX_SHAPES = 5;
    enum eType : int32_t {
        CIRCLE = 0,
        AABB = 1,
        DIAGONAL = 2,
    };

    void Clear() { count = 0; }

    // Appends one shape to both copies: a circle (a, b) of radius c; a box with the corners (a, c) and
    // (b, d); a diagonal half-cell. height is the top. False, and nothing added, for another type or a full
    // set.
    bool AddShape(int32_t type, float a, float b, float c, float d, float height);

    // Empties the set and reads the collision text of the scene (above). True: the file was read.
    bool LoadText(cTkFileDevice& files, const char* scenePath);
    // Empties the set and reads the shapes of a collision text of size bytes (no terminator needed).
    // name: the file, for the reports.
    void ParseText(const char* text, size_t size, const char* name = "collision text");
    // The collision text's name for a scene path, into a 256-byte buffer; false for a name that does not fit.
    static bool MakeTextName(const char* scenePath, char* name);

    static constexpr int32_t TEXT_CAPACITY = 4095;

    // Recomputes every world shape from its local one through the matrix.
    void Transform(const VRDX::PMatrix4& matrix);
    // The same with a pure offset.
    void Translate(float x, float z);

    // Widens the given bounds over every world shape; a shape of another type is skipped.
    void GetBounds(float& minX, float& maxX, float& minZ, float& maxZ) const;

    int32_t count = 0;
    cCollisionShape world[MAX_SHAPES] = {};
    cCollisionShape local[MAX_SHAPES] = {};
};
