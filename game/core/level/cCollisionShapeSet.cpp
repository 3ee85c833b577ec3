/*
 * Keeps a set of collision shapes on the x/z plane (circles, boxes and a fixed diagonal) in two
 * parallel arrays, one in local space and one in world space. LoadText derives a text file's name
 * from a scene path, reads the file and hands it to ParseText, which adds one shape per recognised
 * line through AddShape. Transform and Translate then rebuild the world array from the local one,
 * and GetBounds measures the world array. A new shape's world copy equals its local one until one
 * of those two calls places it.
 */
#include "game/core/level/cCollisionShapeSet.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/scene/math/PMatrix4.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"

namespace {

struct cPlanePoint {
    float x;
    float z;
};

// Multiplies the point (x, 0, z) by a matrix whose translation sits in elements 12 to 14. Height
// plays no part, so only the x and z rows are worked out.
cPlanePoint Place(const float* m, float x, float z) {
    return {m[0] * x + m[8] * z + m[12], m[2] * x + m[10] * z + m[14]};
}

// The world shape of a box from its two placed corners.
void SetBox(cCollisionShape& shape, cPlanePoint a, cPlanePoint b) {
    shape.values[0] = std::min(a.x, b.x);
    shape.values[1] = std::min(a.z, b.z);
    shape.values[2] = std::max(a.x, b.x);
    shape.values[3] = std::max(a.z, b.z);
}

} // namespace

// The meaning of a to d depends on the type: centre x, centre z and radius for a circle, but x, x,
// z, z for a box. The height always lands in values[4]. A full set or an unknown type returns
// false and leaves the set as it was.
bool cCollisionShapeSet::AddShape(int32_t type, float a, float b, float c, float d, float height) {
    if (count < 0 || count >= MAX_SHAPES) {
        return false;
    }
    cCollisionShape shape = {type, {0.0f, 0.0f, 0.0f, 0.0f, height}};
    switch (type) {
    case CIRCLE:
        shape.values[0] = a;
        shape.values[1] = b;
        shape.values[2] = c;
        break;
    case AABB:
        // Boxes are stored as corner pairs, so the middle two arguments swap places: 1, 3, 5, 9
        // becomes the corners (1, 5) and (3, 9).
        shape.values[0] = a;
        shape.values[1] = c;
        shape.values[2] = b;
        shape.values[3] = d;
        break;
    case DIAGONAL:
        // The diagonal has no parameters of its own: it runs from (2, 2) to (0, 0), the second end
        // being the zeros already in place.
        shape.values[0] = 2.0f;
        shape.values[1] = 2.0f;
        break;
    default:
        return false;
    }
    local[count] = shape;
    world[count] = shape;
    ++count;
    return true;
}

// Starts from the local shapes each time, so repeated calls do not accumulate and a later call
// replaces an earlier Translate.
void cCollisionShapeSet::Transform(const VRDX::PMatrix4& matrix) {
    const float* m = matrix.getData();
    for (int32_t i = 0; i < count && i < MAX_SHAPES; ++i) {
        const cCollisionShape& from = local[i];
        cCollisionShape& to = world[i];
        // Copying first carries over what the cases below leave alone: the type, the height and a
        // circle's radius, which the matrix does not scale.
        to = from;
        switch (from.type) {
        case CIRCLE: {
            const cPlanePoint centre = Place(m, from.values[0], from.values[1]);
            to.values[0] = centre.x;
            to.values[1] = centre.z;
            break;
        }
        case AABB:
            // A quarter turn can swap which corner is the lower one, so SetBox sorts them again.
            // With x' = z and z' = -x, the corners (1, 5) and (3, 9) become (5, -1) and (9, -3),
            // stored as 5, -3, 9, -1.
            SetBox(to, Place(m, from.values[0], from.values[1]), Place(m, from.values[2], from.values[3]));
            break;
        case DIAGONAL: {
            const cPlanePoint p0 = Place(m, 2.0f, 2.0f);
            const cPlanePoint p1 = Place(m, 0.0f, 0.0f);
            to.values[0] = p0.x;
            to.values[1] = p0.z;
            to.values[2] = p1.x;
            to.values[3] = p1.z;
            break;
        }
        default:
            break;
        }
    }
}

void cCollisionShapeSet::Translate(float x, float z) {
    for (int32_t i = 0; i < count && i < MAX_SHAPES; ++i) {
        const cCollisionShape& from = local[i];
        cCollisionShape& to = world[i];
        to = from;
        switch (from.type) {
        case CIRCLE:
            to.values[0] = from.values[0] + x;
            to.values[1] = from.values[1] + z;
            break;
        case AABB:
            SetBox(to, {from.values[0] + x, from.values[1] + z}, {from.values[2] + x, from.values[3] + z});
            break;
        case DIAGONAL:
            to.values[0] = x + 2.0f;
            to.values[1] = z + 2.0f;
            to.values[2] = x;
            to.values[3] = z;
            break;
        default:
            break;
        }
    }
}

// Only widens the ranges passed in, so the caller must give them starting values; an empty set
// leaves them unchanged.
void cCollisionShapeSet::GetBounds(float& minX, float& maxX, float& minZ, float& maxZ) const {
    for (int32_t i = 0; i < count && i < MAX_SHAPES; ++i) {
        const float* v = world[i].values;
        float x0, x1, z0, z1;
        switch (world[i].type) {
        case CIRCLE:
            x0 = v[0] - v[2];
            x1 = v[0] + v[2];
            z0 = v[1] - v[2];
            z1 = v[1] + v[2];
            break;
        case AABB:
        case DIAGONAL:
            // A placed diagonal keeps its end order, so either end may hold the smaller
            // coordinate.
            x0 = std::min(v[0], v[2]);
            x1 = std::max(v[0], v[2]);
            z0 = std::min(v[1], v[3]);
            z1 = std::max(v[1], v[3]);
            break;
        default:
            continue;
        }
        minX = std::min(minX, x0);
        maxX = std::max(maxX, x1);
        minZ = std::min(minZ, z0);
        maxZ = std::max(maxZ, z1);
    }
}

namespace {

const char* const TEXT_SUFFIX = "_COLLISION.TXT";
const char* const SCENE_SUFFIX = "_COLLISION.VRDX";
const char* const FILE_SCHEME = "file:";

} // namespace

// Turns "file:Levels\Crate_collision.vrdx" into "LEVELS/CRATE_COLLISION.TXT". The name buffer must
// hold 256 bytes, and it is left empty on failure.
bool cCollisionShapeSet::MakeTextName(const char* scenePath, char* name) {
    constexpr size_t NAME_SIZE = 256;
    name[0] = 0;
    if (scenePath == nullptr) {
        return false;
    }
    if (std::strncmp(scenePath, FILE_SCHEME, std::strlen(FILE_SCHEME)) == 0) {
        scenePath += std::strlen(FILE_SCHEME);
    }
    char stem[NAME_SIZE];
    const size_t length = std::strlen(scenePath);
    if (length >= NAME_SIZE) {
        return false;
    }
    // Runs up to and including the terminator, so the stem ends properly. Upper case here is what
    // lets the suffix search below match a path in either case.
    for (size_t i = 0; i <= length; ++i) {
        char c = scenePath[i];
        if (c >= 'a' && c <= 'z') {
            c = (char)(c - 'a' + 'A');
        } else if (c == '\\') {
            c = '/';
        }
        stem[i] = c;
    }
    if (char* cut = std::strstr(stem, SCENE_SUFFIX)) {
        *cut = 0;
    }
    if (char* dot = std::strchr(stem, '.')) {
        *dot = 0;
    }
    const int written = std::snprintf(name, NAME_SIZE, "%s%s", stem, TEXT_SUFFIX);
    // The stem may fit while the stem plus suffix does not; a truncated name would point at
    // another file, so it is refused.
    if (written < 0 || (size_t)written >= NAME_SIZE) {
        name[0] = 0;
        return false;
    }
    return true;
}

namespace {

// A line as a report quotes it: at most 48 characters, control characters as '?'.
void Quotable(const char* line, char out[52]) {
    size_t at = 0;
    for (; line[at] != 0 && at < 48; ++at) {
        out[at] = (unsigned char)line[at] < 0x20 ? '?' : line[at];
    }
    if (line[at] != 0) {
        // 48 characters, three dots and the terminator fill the 52 bytes exactly.
        out[at++] = '.', out[at++] = '.', out[at++] = '.';
    }
    out[at] = 0;
}

} // namespace

// Replaces the set's contents. Bad lines are reported with their number and parsing goes on; only
// a full set ends it early.
void cCollisionShapeSet::ParseText(const char* text, size_t size, const char* name) {
    count = 0;
    size_t at = 0;
    int32_t lineNumber = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && text[end] != '\n') {
            ++end;
        }
        // One line, terminated, within the capacity of a collision text.
        char line[TEXT_CAPACITY + 1];
        const size_t length = std::min(end - at, (size_t)TEXT_CAPACITY);
        std::memcpy(line, text + at, length);
        line[length] = 0;
        // Steps over the newline; after a last line without one this passes size and ends the
        // loop.
        at = end + 1;
        ++lineNumber;

        char keyword[16] = {};
        // Numbers missing from a line keep these starting values, so a box given only its four
        // coordinates gets a height of 0.5.
        float n[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.5f};
        // The width of 15 leaves room for the terminator in keyword. The result counts the keyword
        // too, hence the fields - 1 further down.
        const int fields = std::sscanf(line, "%15s %f %f %f %f %f", keyword, &n[0], &n[1], &n[2], &n[3], &n[4]);
        if (fields < 1) {
            continue;                           // a blank line
        }
        char quoted[52];
        Quotable(line, quoted);
        // Tested after the blank-line check, so empty lines behind the last shape that fits cause
        // no report.
        if (count >= MAX_SHAPES) {
            VRDX::printf("%s(%d): \"%s\": a set holds %d shapes; this line and the rest are ignored\n", name,
                        lineNumber, quoted, MAX_SHAPES);
            break;
        }
        // The numbers each keyword needs (its top height may be left out).
        int needed = -1;
        if (std::strcmp(keyword, "CIRCLE") == 0) {
            (void)AddShape(CIRCLE, n[0], n[1], n[2], 0.0f, n[3]);
            needed = 3;
        } else if (std::strcmp(keyword, "AABB") == 0) {
            (void)AddShape(AABB, n[0], n[1], n[2], n[3], n[4]);
            needed = 4;
        } else if (std::strcmp(keyword, "DIAGONAL") == 0) {
            (void)AddShape(DIAGONAL, 0.0f, 0.0f, 0.0f, 0.0f, n[0]);
            needed = 0;
        }
        if (needed < 0) {
            VRDX::printf("%s(%d): \"%s\" is no collision shape (CIRCLE, AABB or DIAGONAL); ignored\n", name,
                        lineNumber, quoted);
        } else if (fields - 1 < needed) {
            VRDX::printf("%s(%d): \"%s\" has %d of its %d numbers; the others read as 0\n", name, lineNumber,
                        quoted, fields - 1, needed);
        }
    }
}

// The set is emptied first, so a failed load leaves no shapes from an earlier one. True means that
// text was read, not that it held a shape.
bool cCollisionShapeSet::LoadText(cTkFileDevice& files, const char* scenePath) {
    count = 0;
    char name[256];
    if (!MakeTextName(scenePath, name)) {
        return false;
    }
    char buffer[TEXT_CAPACITY + 1] = {};
    const int32_t size = files.Read(name, buffer, nullptr, TEXT_CAPACITY);
    if (size <= 0) {
        return false;
    }
    ParseText(buffer, (size_t)size, name);
    return true;
}
