#include "tools/content/UIImages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "engine/core/base/PError.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/image/PUtilityDDS.h"
#include "game/ui/cUIImageLists.h"
#include "tools/content/FontWriter.h"
#include "tools/content/SceneFile.h"

namespace VRDX::Tools {

const char* const UIImages::DATABASES[DATABASE_COUNT] = {"Images.vrdx.gz", "Images2.vrdx.gz", "Images3.vrdx.gz",
                                                         "Images4.vrdx.gz"};

namespace {

constexpr uint32_t CHANNELS = 4;

// The labels of the icon atlas cells, rows from the top: the cells the text element maps its sixteen codes
// ("/T" .. "#R") to. The pad's atlas shows the pad's buttons; the keyboard and mouse atlases (the play atlas and
// the menus') show the keys and mouse buttons bound to the same actions. An empty label is a direction: the
// cell shows an arrow (the pad's direction pad, the keyboard's arrow keys).
const char* const PAD_LABELS[4][4] = {
    {"Y", "B", "X", "A"},
    {"", "", "", ""},
    {"LB", "LT", "RB", "RT"},
    {"RS", "R3", "LS", "L3"},
};
const char* const KEYBOARD_LABELS[4][4] = {
    {"E", "ESC", "Q", "ENTER"},
    {"", "", "", ""},
    {"SHIFT", "G", "LMB", "SPACE"},
    {"MOUSE", "MMB", "WASD", "TAB"},
};
// The arrow of each direction cell of row 1 (down, up, right, left): its tip's direction as x, y steps.
const int32_t ARROW_TIPS[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
constexpr const char* PAD_ATLAS = "xbox_buttons_and_icons.dds";

uint16_t read16(const std::vector<uint8_t>& bytes, size_t at) {
    return (uint16_t)(bytes[at] | bytes[at + 1] << 8);
}

uint32_t read32(const std::vector<uint8_t>& bytes, size_t at) {
    return (uint32_t)read16(bytes, at) | (uint32_t)read16(bytes, at + 2) << 16;
}

// One size of the bold face: its glyph boxes, read back from the font file FontWriter makes, and its page.
class Glyphs {
public:
    bool render(uint32_t pixelSize) {
        FontWriter::Font font = FontWriter::FONTS[1];
        font.pixelSize = pixelSize;
        font.kerning = false;
        std::vector<uint8_t> fnt;
        if (!FontWriter::render(font, &fnt, &mPage, &mPageWidth, &mPageHeight)) {
            return false;
        }
        for (size_t at = 4; at + 5 <= fnt.size();) {
            const uint8_t type = fnt[at];
            const uint32_t size = read32(fnt, at + 1);
            at += 5;
            if (type == 2) {
                mLineHeight = read16(fnt, at);
            } else if (type == 4) {
                for (size_t record = 0; record + 1 <= size / FontWriter::RECORD_SIZE && record < 256; ++record) {
                    const size_t r = at + record * FontWriter::RECORD_SIZE;
                    Box& box = mBoxes[record];
                    box.x = read16(fnt, r + 4);
                    box.y = read16(fnt, r + 6);
                    box.width = read16(fnt, r + 8);
                    box.height = read16(fnt, r + 10);
                    box.xOffset = (int16_t)read16(fnt, r + 12);
                    box.yOffset = (int16_t)read16(fnt, r + 14);
                    box.xAdvance = (int16_t)read16(fnt, r + 16);
                }
            }
            at += size;
        }
        return mLineHeight > 0;
    }

    int32_t width(const std::string& text) const {
        int32_t w = 0;
        for (unsigned char c : text) {
            w += mBoxes[c].xAdvance;
        }
        return w;
    }
    int32_t lineHeight() const { return mLineHeight; }

    // The text's coverage blended in ink over the picture, its pen's top left at (x, y).
    void draw(UIImages::Picture& picture, const std::string& text, int32_t x, int32_t y, const uint8_t ink[3]) const {
        for (unsigned char c : text) {
            const Box& box = mBoxes[c];
            for (int32_t gy = 0; gy < box.height; ++gy) {
                for (int32_t gx = 0; gx < box.width; ++gx) {
                    const int32_t px = x + box.xOffset + gx, py = y + box.yOffset + gy;
                    if (px < 0 || py < 0 || px >= (int32_t)picture.width || py >= (int32_t)picture.height) {
                        continue;
                    }
                    const uint32_t a =
                        mPage[(((size_t)box.y + gy) * mPageWidth + box.x + gx) * CHANNELS + 3];
                    uint8_t* texel = &picture.rgba[((size_t)py * picture.width + px) * CHANNELS];
                    for (int k = 0; k < 3; ++k) {
                        texel[k] = (uint8_t)((ink[k] * a + texel[k] * (255 - a) + 127) / 255);
                    }
                }
            }
            x += box.xAdvance;
        }
    }

private:
    struct Box {
        int32_t x = 0, y = 0, width = 0, height = 0, xOffset = 0, yOffset = 0, xAdvance = 0;
    };
    Box mBoxes[256];
    std::vector<uint8_t> mPage;
    uint32_t mPageWidth = 0, mPageHeight = 0;
    int32_t mLineHeight = 0;
};

// The glyph sizes the pictures use.
struct Faces {
    Glyphs small;       // names on 64 x 64 files
    Glyphs medium;      // the atlas labels too long for the large glyphs
    Glyphs large;       // names on splashes, the atlas letters

    bool render() { return small.render(10) && medium.render(16) && large.render(28); }
};

void fill(UIImages::Picture& picture, uint32_t width, uint32_t height, const uint8_t rgb[3]) {
    picture.width = width;
    picture.height = height;
    picture.rgba.assign((size_t)width * height * CHANNELS, 255);
    for (size_t i = 0; i < (size_t)width * height; ++i) {
        std::memcpy(&picture.rgba[i * CHANNELS], rgb, 3);
    }
}

// Black on light colours, white on dark ones.
void inkFor(const uint8_t rgb[3], uint8_t ink[3]) {
    const int luma = (rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114) / 1000;
    std::memset(ink, luma > 128 ? 0 : 255, 3);
}

// The name without its extension, broken into lines at '_' and ' ' that fit the width where they can.
std::vector<std::string> nameLines(const char* file, const Glyphs& glyphs, int32_t width) {
    std::string name(file);
    name = name.substr(0, name.rfind('.'));
    std::vector<std::string> words;
    std::string word;
    for (char c : name) {
        if (c == '_' || c == ' ') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words.push_back(word);
    std::vector<std::string> lines;
    for (const std::string& next : words) {
        if (!lines.empty() && glyphs.width(lines.back() + " " + next) <= width) {
            lines.back() += " " + next;
        } else {
            lines.push_back(next);
        }
    }
    return lines;
}

// Lines centred in the rectangle (x, y, w, h).
void drawCentred(UIImages::Picture& picture, const Glyphs& glyphs, const std::vector<std::string>& lines, int32_t x,
                 int32_t y, int32_t w, int32_t h, const uint8_t ink[3]) {
    const int32_t step = glyphs.lineHeight();
    int32_t top = y + (h - step * (int32_t)lines.size()) / 2;
    for (const std::string& line : lines) {
        glyphs.draw(picture, line, x + (w - glyphs.width(line)) / 2, top, ink);
        top += step;
    }
}

// The frame number of a busy icon: "save_iconNN" counts from 0, "load_iconNN" from 1.
int32_t busyFrame(const char* file) {
    int32_t number = 0;
    for (const char* at = file; *at != 0 && *at != '.'; ++at) {
        if (*at >= '0' && *at <= '9') {
            number = number * 10 + (*at - '0');
        }
    }
    return std::strncmp(file, "load", 4) == 0 ? number - 1 : number;
}

// A bar 44 long and 8 wide through the centre, turned by the frame.
void drawBar(UIImages::Picture& picture, int32_t frame) {
    const double angle = frame * 22.5 * 3.14159265358979323846 / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double centre = (picture.width - 1) * 0.5;
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double along = dx * c + dy * s, across = -dx * s + dy * c;
            if (std::fabs(along) <= 22.0 && std::fabs(across) <= 4.0) {
                std::memset(&picture.rgba[((size_t)y * picture.width + x) * CHANNELS], 255, 3);
            }
        }
    }
}

// ----- The results page's medal stars.

// Whether (x, y) lies inside the five-pointed star about (cx, cy) of outer radius outer (inner 0.4 of it), one
// point upwards: the even-odd rule over its ten corners.
bool insideStar(double x, double y, double cx, double cy, double outer) {
    double corners[10][2];
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : outer * 0.4;
        const double angle = -3.14159265358979323846 / 2.0 + i * 3.14159265358979323846 / 5.0;
        corners[i][0] = cx + radius * std::cos(angle);
        corners[i][1] = cy + radius * std::sin(angle);
    }
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        const double* a = corners[i];
        const double* b = corners[j];
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) {
            inside = !inside;
        }
    }
    return inside;
}

// Three stars, a large one above two small ones, in rgb on a clear ground.
void drawStars(UIImages::Picture& picture, const uint8_t rgb[3]) {
    const uint8_t clear[3] = {0, 0, 0};
    fill(picture, 64, 64, clear);
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // Within rows 11..55: the results page stacks its rows' stars closer than their size.
            const bool star = insideStar(px, py, 32.0, 28.0, 17.0) || insideStar(px, py, 16.0, 46.0, 9.0) ||
                              insideStar(px, py, 48.0, 46.0, 9.0);
            uint8_t* texel = &picture.rgba[((size_t)y * 64 + x) * CHANNELS];
            if (star) {
                std::memcpy(texel, rgb, 3);
            }
            texel[3] = star ? 255 : 0;
        }
    }
}

// The medal colour of a stars file by its first word (bronze, silver, gold, dev); its name's colour otherwise.
void starColour(const char* file, uint8_t rgb[3]) {
    static const struct {
        const char* prefix;
        uint8_t rgb[3];
    } MEDALS[] = {{"bronze", {205, 127, 50}}, {"silver", {200, 200, 210}}, {"gold", {255, 210, 40}},
                  {"dev", {90, 200, 255}}};
    for (const auto& medal : MEDALS) {
        if (std::strncmp(file, medal.prefix, std::strlen(medal.prefix)) == 0) {
            std::memcpy(rgb, medal.rgb, 3);
            return;
        }
    }
    UIImages::colourOf(file, rgb);
}
// ----- End of the medal stars.

// An arrow in the 64 x 64 cell at (x, y) whose tip points along tip (one of the four directions).
void drawArrow(UIImages::Picture& picture, int32_t x, int32_t y, const int32_t tip[2], const uint8_t ink[3]) {
    for (int32_t v = 0; v < 64; ++v) {
        for (int32_t u = 0; u < 64; ++u) {
            // along: from the tail (-22) to the tip (+22); across: off the arrow's middle line.
            const double du = u + 0.5 - 32.0, dv = v + 0.5 - 32.0;
            const double along = du * tip[0] + dv * tip[1];
            const double across = std::fabs(du * tip[1] - dv * tip[0]);
            const bool head = along >= 0.0 && along <= 22.0 && across <= 22.0 - along;
            const bool shaft = along >= -22.0 && along < 0.0 && across <= 6.0;
            if (head || shaft) {
                std::memcpy(&picture.rgba[((size_t)(y + v) * picture.width + (size_t)(x + u)) * CHANNELS], ink, 3);
            }
        }
    }
}

// ----- HUD icons that stand beside or over each other, and the clock.

// The rows of the pictures that stand above something in the bottom quarter of their place.
constexpr uint32_t UPPER_ROWS = 48;

// A clear 64 x 64 ground.
void clear(UIImages::Picture& picture) {
    const uint8_t black[3] = {0, 0, 0};
    fill(picture, 64, 64, black);
    for (size_t i = 0; i < 64 * 64; ++i) {
        picture.rgba[i * CHANNELS + 3] = 0;
    }
}

void paint(UIImages::Picture& picture, uint32_t x, uint32_t y, const uint8_t rgb[3]) {
    uint8_t* texel = &picture.rgba[((size_t)y * picture.width + x) * CHANNELS];
    std::memcpy(texel, rgb, 3);
    texel[3] = 255;
}

// A badge of rgb filling the texels [left, right) x [top, bottom) with corners rounded by 8, the file's short name
// over it in ink, on a clear ground: pictures that the pages and the HUD lay close to a neighbour, a caption or a
// title keep their marks off them.
struct BadgeBox {
    int32_t left, top, right, bottom;
};
constexpr BadgeBox HUD_BADGE = {12, 16, 52, 56};     // weapon icons beside and over the HUD's bars
constexpr BadgeBox HEAD_BADGE = {6, 16, 40, 56};     // heads: the health bar starts two thirds across them
constexpr BadgeBox GUIDE_BADGE = {8, 12, 56, 46};    // how to play: under the title, above the caption
constexpr BadgeBox PORTRAIT_BADGE = {4, 14, 60, 62}; // biographies: below the page's title

void drawBadge(UIImages::Picture& picture, const Glyphs& glyphs, const char* file, const uint8_t rgb[3],
               const uint8_t ink[3], const BadgeBox& box) {
    clear(picture);
    constexpr double ROUND = 8.0;
    const double cx = (box.left + box.right) * 0.5, cy = (box.top + box.bottom) * 0.5;
    const double hx = (box.right - box.left) * 0.5 - ROUND, hy = (box.bottom - box.top) * 0.5 - ROUND;
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const double dx = std::max(0.0, std::fabs(x + 0.5 - cx) - hx);
            const double dy = std::max(0.0, std::fabs(y + 0.5 - cy) - hy);
            if (std::hypot(dx, dy) <= ROUND) {
                paint(picture, x, y, rgb);
            }
        }
    }
    // The guide pictures' captions say what they are: their badges carry the kind's word only.
    const char* kind = std::strstr(file, "_type_");
    const int32_t width = box.right - box.left, height = box.bottom - box.top;
    drawCentred(picture, glyphs, nameLines(kind != nullptr ? kind + 6 : file, glyphs, width - 4), box.left, box.top,
                width, height, ink);
    // Glyph edges blend into the clear ground's black: keep them on the badge only.
    for (size_t i = 0; i < 64 * 64; ++i) {
        if (picture.rgba[i * CHANNELS + 3] == 0) {
            std::memset(&picture.rgba[i * CHANNELS], 0, 3);
        }
    }
}

// One upright stick of rgb, 12 texels wide and 44 tall, under a white fuse with a yellow spark: the pieces the
// HUD sets 21 pixels apart in a row do not touch.
void drawPiece(UIImages::Picture& picture, const uint8_t rgb[3]) {
    clear(picture);
    const uint8_t fuse[3] = {240, 240, 240};
    const uint8_t spark[3] = {255, 220, 40};
    for (uint32_t y = 16; y < 60; ++y) {
        for (uint32_t x = 26; x < 38; ++x) {
            paint(picture, x, y, rgb);
        }
    }
    for (uint32_t y = 8; y < 16; ++y) {
        paint(picture, 31, y, fuse);
        paint(picture, 32, y, fuse);
    }
    for (uint32_t y = 3; y < 8; ++y) {
        for (uint32_t x = 29; x < 35; ++x) {
            paint(picture, x, y, spark);
        }
    }
}

// An alarm clock showing twelve in the top three quarters of the file (the title page's carousel shows it above
// its prompt): a face of rgb with a light dial, two bells and both hands straight up. It is symmetric about its
// upright middle, so it reads alike drawn as it is or mirrored left-right (the HUD's timer draws it mirrored).
void drawClock(UIImages::Picture& picture, const uint8_t rgb[3]) {
    clear(picture);
    const uint8_t dial[3] = {245, 245, 235};
    const uint8_t hand[3] = {20, 20, 20};
    for (uint32_t y = 0; y < UPPER_ROWS; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const double dx = std::fabs(x + 0.5 - 32.0);
            const double face = std::hypot(dx, y + 0.5 - 27.0);
            const double bell = std::hypot(dx - 14.0, y + 0.5 - 8.0);
            if (face <= 14.0) {
                paint(picture, x, y, dial);
            } else if (face <= 19.0 || bell <= 6.0 || (dx >= 8.0 && dx <= 11.0 && y >= 44)) {
                paint(picture, x, y, rgb);
            }
            if (dx < 1.5 && y >= 16 && y <= 27) {
                paint(picture, x, y, hand);
            }
        }
    }
}

// The plain look in the top three quarters of the file, clear below: the title page's logo and carousel
// pictures, which stand above the page's prompt.
void drawUpper(UIImages::Picture& picture, const Glyphs& glyphs, const char* file, const uint8_t rgb[3],
               const uint8_t ink[3]) {
    fill(picture, 64, 64, rgb);
    drawCentred(picture, glyphs, nameLines(file, glyphs, 60), 0, 0, 64, (int32_t)UPPER_ROWS, ink);
    // Clear below, and along the top row too: a repeating sampler blends the bottom edge with the top row.
    for (size_t i = (size_t)UPPER_ROWS * 64; i < 64 * 64; ++i) {
        std::memset(&picture.rgba[i * CHANNELS], 0, CHANNELS);
    }
    std::memset(picture.rgba.data(), 0, (size_t)64 * CHANNELS);
}
// ----- End of the HUD icons.

bool writeDds(PDatabase* database, const std::string& folder, const char* file, const UIImages::Picture& picture) {
    PResult result = PE_NO_ERROR;
    PTexture* texture = database->createObject<PTexture>(file, &result);
    if (texture != nullptr) {
        result = texture->setFormat2D(picture.width, picture.height, TEXEL_U8X4, 0);
    }
    if (texture != nullptr && result == PE_NO_ERROR) {
        texture->setAutomipmap(false);
        std::memcpy(texture->getImageData(0), picture.rgba.data(), picture.rgba.size());
        PStreamHandle stream(PStream::open(file, ("file:" + folder).c_str(), false));
        result = stream ? PUtilityDDS::saveTexture(texture, stream.get()) : PE_ACCESS_DENIED;
        if (stream && !stream.close() && result == PE_NO_ERROR) {
            result = PE_UNKNOWN_ERROR;
        }
    }
    if (texture == nullptr || result != PE_NO_ERROR) {
        std::fprintf(stderr, "vrdx_content: %s/%s not written: %s\n", folder.c_str(), file,
                     PError::getErrorString(result));
        return false;
    }
    return true;
}

// The HUD's overlays: a blot of dark red whose alpha falls off towards its rim (the file's hash moves its
// centre a little, so the five stains differ), or a clear middle whose colour rises towards the border.
void drawSplat(UIImages::Picture& picture, const char* file) {
    const uint8_t red[3] = {150, 10, 10};
    fill(picture, 64, 64, red);
    uint8_t hashed[3];
    UIImages::colourOf(file, hashed);
    const double cx = 28.0 + hashed[0] % 9, cy = 28.0 + hashed[1] % 9;
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const double d = std::hypot(x - cx, (y - cy) * 1.3) / 26.0;
            const double alpha = d >= 1.0 ? 0.0 : 1.0 - d * d;
            picture.rgba[((size_t)y * picture.width + x) * CHANNELS + 3] = (uint8_t)std::lround(alpha * 200.0);
        }
    }
}

void drawEdge(UIImages::Picture& picture, const uint8_t rgb[3]) {
    fill(picture, 64, 64, rgb);
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const double dx = std::fabs(x - 31.5) / 31.5, dy = std::fabs(y - 31.5) / 31.5;
            const double edge = std::max(dx, dy);
            const double alpha = edge < 0.6 ? 0.0 : (edge - 0.6) / 0.4;
            picture.rgba[((size_t)y * picture.width + x) * CHANNELS + 3] = (uint8_t)std::lround(alpha * 220.0);
        }
    }
}

} // namespace

void UIImages::colourOf(const char* file, uint8_t rgb[3]) {
    uint32_t hash = 2166136261u;
    for (const char* at = file; *at != 0; ++at) {
        hash = (hash ^ (uint8_t)*at) * 16777619u;
    }
    // A saturated hue of the hash's own, at one of three brightnesses.
    const double hue = (hash % 360u) / 60.0;
    const double value = 0.55 + 0.15 * ((hash >> 9) % 3u);
    const double chroma = value * 0.75;
    const double x = chroma * (1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0));
    const double m = value - chroma;
    double r = 0, g = 0, b = 0;
    switch ((int)hue) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
    }
    rgb[0] = (uint8_t)std::lround((r + m) * 255.0);
    rgb[1] = (uint8_t)std::lround((g + m) * 255.0);
    rgb[2] = (uint8_t)std::lround((b + m) * 255.0);
}

namespace {

// The picture of a row in its look.
void drawWith(const cUIImageRow& row, const Faces& glyphs, UIImages::Picture* picture) {
    uint8_t rgb[3];
    UIImages::colourOf(row.file, rgb);
    uint8_t ink[3];
    inkFor(rgb, ink);
    switch (row.look) {
    case UI_LOOK_WHITE:
    case UI_LOOK_BLACK: {
        const uint8_t grey = row.look == UI_LOOK_WHITE ? 255 : 0;
        const uint8_t flat[3] = {grey, grey, grey};
        fill(*picture, 64, 64, flat);
        break;
    }
    case UI_LOOK_SPLASH:
        fill(*picture, 256, 192, rgb);
        drawCentred(*picture, glyphs.large, nameLines(row.file, glyphs.large, 240), 0, 0, 256, 192, ink);
        break;
    case UI_LOOK_ICON_ATLAS: {
        fill(*picture, 256, 256, rgb);
        const auto& labels = std::strcmp(row.file, PAD_ATLAS) == 0 ? PAD_LABELS : KEYBOARD_LABELS;
        for (int32_t r = 0; r < 4; ++r) {
            for (int32_t c = 0; c < 4; ++c) {
                const std::string label = labels[r][c];
                if (label.empty()) {
                    drawArrow(*picture, c * 64, r * 64, ARROW_TIPS[c], ink);
                } else {
                    const Glyphs& face = glyphs.large.width(label) <= 60    ? glyphs.large
                                         : glyphs.medium.width(label) <= 60 ? glyphs.medium
                                                                            : glyphs.small;
                    drawCentred(*picture, face, {label}, c * 64, r * 64, 64, 64, ink);
                }
            }
        }
        break;
    }
    case UI_LOOK_BUSY:
        fill(*picture, 64, 64, rgb);
        drawBar(*picture, busyFrame(row.file));
        break;
    case UI_LOOK_STARS: {
        uint8_t medal[3];
        starColour(row.file, medal);
        drawStars(*picture, medal);
        break;
    }
    case UI_LOOK_SPLAT:
        drawSplat(*picture, row.file);
        break;
    case UI_LOOK_RED_EDGE:
    case UI_LOOK_DARK_EDGE: {
        const uint8_t red[3] = {180, 0, 0};
        const uint8_t black[3] = {0, 0, 0};
        drawEdge(*picture, row.look == UI_LOOK_RED_EDGE ? red : black);
        break;
    }
    case UI_LOOK_BADGE:
    case UI_LOOK_HEAD:
    case UI_LOOK_GUIDE:
    case UI_LOOK_PORTRAIT: {
        const BadgeBox& box = row.look == UI_LOOK_BADGE  ? HUD_BADGE
                              : row.look == UI_LOOK_HEAD ? HEAD_BADGE
                              : row.look == UI_LOOK_GUIDE ? GUIDE_BADGE
                                                          : PORTRAIT_BADGE;
        drawBadge(*picture, glyphs.small, row.file, rgb, ink, box);
        break;
    }
    case UI_LOOK_PIECE:
        drawPiece(*picture, rgb);
        break;
    case UI_LOOK_CLOCK:
        drawClock(*picture, rgb);
        break;
    case UI_LOOK_UPPER:
        drawUpper(*picture, glyphs.small, row.file, rgb, ink);
        break;
    default:
        fill(*picture, 64, 64, rgb);
        drawCentred(*picture, glyphs.small, nameLines(row.file, glyphs.small, 60), 0, 0, 64, 64, ink);
        break;
    }
}

} // namespace

bool UIImages::draw(const cUIImageRow& row, Picture* picture) {
    Faces glyphs;
    if (!glyphs.render()) {
        return false;
    }
    drawWith(row, glyphs, picture);
    return true;
}

bool UIImages::write(const std::string& root, bool storeNames, int* fileCount) {
    const std::string folder = root + "/" + FOLDER;
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "vrdx_content: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
        return false;
    }
    PResult result = PE_NO_ERROR;
    const PDatabaseKey id = PDatabase::createDatabase("uiImages", ("file:" + folder).c_str(), &result);
    PDatabase* database = result == PE_NO_ERROR ? PLinkResolver::findDatabase(id) : nullptr;
    if (database == nullptr) {
        std::fprintf(stderr, "vrdx_content: cannot make the UI image database: %s\n", PError::getErrorString(result));
        return false;
    }
    Faces glyphs;
    bool ok = glyphs.render();
    std::set<std::string> written;
    for (const cUIImageRow& row : UI_IMAGES) {
        if (!ok || !written.insert(row.file).second) {
            continue;                           // a file loaded twice is written once
        }
        Picture picture;
        drawWith(row, glyphs, &picture);
        ok = writeDds(database, folder, row.file, picture);
        if (!ok) {
            break;
        }
        (*fileCount)++;
    }
    (void)PLinkResolver::deleteDatabase(id);
    for (int i = 0; ok && i < DATABASE_COUNT; ++i) {
        PDatabase* scene = SceneFile::begin(folder, DATABASES[i]);
        ok = scene != nullptr && SceneFile::finish(scene, SceneFile::BINARY_GZIP, storeNames);
        *fileCount += ok ? 1 : 0;
    }
    return ok;
}

} // namespace VRDX::Tools
