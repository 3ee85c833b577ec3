#include "tools/content/game/AssetWriter/GameScenes.h"

#include "tools/content/game/AssetWriter/GameCharacters.h"
#include "tools/content/game/AssetWriter/GameDefended.h"
#include "tools/content/game/AssetWriter/GameExplosions.h"
#include "tools/content/game/AssetWriter/GameGibs.h"
#include "tools/content/game/AssetWriter/GameProps.h"
#include "tools/content/game/AssetWriter/GamePickups.h"
#include "tools/content/game/AssetWriter/GameWeapons.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "engine/builders/PGeneratedGeometry.h"
#include "engine/builders/PRenderInstanceBuilders.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/assets/cAssetTable.h"
#include "tools/content/ContentFile.h"
#include "tools/content/DemoTextures.h"
#include "tools/content/ProgramGroup.h"
#include "tools/content/SceneFile.h"
#include "tools/content/ShaderSources.h"
#include "tools/content/TgaWriter.h"
#include "tools/content/game/GridWriter/Arenas.h"

namespace VRDX::Tools {

namespace {

std::string upper(std::string text) {
    for (char& c : text) {
        c = (char)std::toupper((unsigned char)c);
    }
    return text;
}

// Folder spellings: the first spelling of a folder is kept for every later path that names it in another case.
class Spellings {
public:
    std::string canonical(const std::string& path) {
        std::string out;
        size_t at = 0;
        while (true) {
            const size_t slash = path.find('/', at);
            if (slash == std::string::npos) {
                return out + path.substr(at);
            }
            const std::string folder = out + path.substr(at, slash - at);
            auto [known, added] = mFolders.emplace(upper(folder), folder);
            out = known->second + "/";
            at = slash + 1;
        }
    }

private:
    std::map<std::string, std::string> mFolders;
};

template <typename T> T* addNode(PDatabase* database, PNode* parent, const std::string& id) {
    T* node = database->createObject<T>(id.c_str(), nullptr);
    if (node == nullptr || (parent != nullptr && parent->appendChild(node) != PE_NO_ERROR)) {
        return nullptr;
    }
    return node;
}

// burns: the flammable cells' program, which reddens the cell by its "fireAmount".
PShaderGroup* addGroup(PDatabase* database, const std::string& name, bool burns = false) {
    return addProgramGroup(database, (name + "Group").c_str(), (name + "Vertex").c_str(),
                           ShaderSources::find("DECAL_VERT.CGV"), (name + "Fragment").c_str(),
                           ShaderSources::find(burns ? "CELL_FIRE_FRAG.CGF" : "DECAL_FRAG.CGF"));
}

// A box from low to high, with one material of its own colour: its texture sampled and tinted by the colour.
// A drawn box carries that box's geometry, centred on the node; otherwise only its bounds. A box that burns
// (the flammable grass cells) draws with the cell fire program and carries "fireAmount" at 0.
bool addBox(PDatabase* database, PNode* parent, const std::string& name, const PVector3& low, const PVector3& high,
            const float colour[4], bool drawn = false, bool burns = false) {
    PVisibleRenderNode* box = addNode<PRenderNode>(database, parent, name + "Box");
    PShaderGroup* group = addGroup(database, name, burns);
    PTexture* skin = DemoTextures::makeChecker(database, (name + "Skin").c_str());
    PShaderInstance* material = database->createObject<PShaderInstance>((name + "Material").c_str(), nullptr);
    if (box == nullptr || group == nullptr || skin == nullptr || material == nullptr ||
        material->setShaderGroup(group) != PE_NO_ERROR ||
        material->setParameterTexture("lTexture", skin) != PE_NO_ERROR ||
        material->setParameterVector("lfCol", colour) != PE_NO_ERROR ||
        (burns && material->setParameterFloat("fireAmount", 0.0f) != PE_NO_ERROR)) {
        return false;
    }
    (void)material->updateSortKey();
    if (!drawn) {
        box->setBounds(low, high);
        return true;
    }
    const PVector3 half((high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f);
    PTransform3 centre = PTransform3::identity();
    centre.col[3] = PVector3(low.x + half.x, low.y + half.y, low.z + half.z);
    box->setLocalMatrix(PMatrix4::fromTransform3(centre));
    box->setBounds(PVector3(-half.x, -half.y, -half.z), half);
    PResult result = PE_NO_ERROR;
    PSegmentSet* shape = Extra::createCubeSegmentSet(database, half.x, half.y, half.z, 1, &result);
    return shape != nullptr && Extra::createRenderStreamInstances(box, shape, material) == PE_NO_ERROR;
}

// The file's name without its folder and without ".vrdx.gz".
std::string stemOf(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.size() - 8);
}

int variantsOf(int32_t row) {
    switch (row) {
    case 1:
        return 3;
    case 12:
    case 57:
    case 71:
    case 93:
    case 96:
        return 1;
    default:
        return 0;
    }
}

constexpr int32_t ASSET_SUPER_ZOMBIE_ROW = 71;
constexpr int32_t ASSET_GRABBING_HANDS_ROW = 96;

// The other characters that move: the super zombie (its death clip has to run for its roar) and the grabbing
// hands (a loop and a grab). One turning joint carries the box over the whole clip list.
bool isAnimatedCharacterRow(int32_t row) { return row == ASSET_SUPER_ZOMBIE_ROW || row == ASSET_GRABBING_HANDS_ROW; }

// The frames a clip of the other characters' lists spans: 40, but the super zombie's thump (3) runs about 2 s
// (its impact 1.111 s before the end) and its flame attack (4) about 6 s (the stomp comes after 4.0 s).
int32_t sceneClipFrames(bool super, int32_t clip) {
    if (super && clip == 3) {
        return 60;
    }
    if (super && clip == 4) {
        return 180;
    }
    return 40;
}

int32_t sceneClipTotal(bool super) {
    int32_t frames = 0;
    for (int32_t i = 0; i < GameAssets::CLIP_LINES; ++i) {
        frames += sceneClipFrames(super, i);
    }
    return frames;
}

// The rows whose clip list is written beside them: the characters, the hats and the weapon models.
bool hasClipList(int32_t row) {
    return variantsOf(row) > 0 || (GameCharacters::propOfRow(row) != nullptr && !GameCharacters::isStreamedRow(row)) ||
           GameWeapons::weaponOfRow(row) != nullptr;
}

// The plain colours of the carried props: the bin lid, the hand-held item and the second head part.
const float* carriedColour(int32_t row) {
    static const float BIN_LID[4] = {0.55f, 0.6f, 0.62f, 1.0f};
    static const float HAND_ITEM[4] = {0.6f, 0.85f, 0.6f, 1.0f};
    static const float SECOND_HEAD[4] = {0.5f, 0.6f, 0.45f, 1.0f};
    switch (row) {
    case 10: return BIN_LID;
    case 11: return HAND_ITEM;
    case 105: return SECOND_HEAD;
    default: return nullptr;
    }
}

// The box of a row: a unit cube standing on the origin, but for the carried props, which a zombie holds: the bin
// lid a shield in front of the body, the hand-held item at the right hand, the second head part on the head joint.
PVector3 carriedLow(int32_t row) {
    switch (row) {
    case 10: return PVector3(-0.35f, 0.7f, 0.3f);
    case 11: return PVector3(-0.45f, 0.75f, 0.1f);
    case 105: return PVector3(-0.1f, 0.28f, -0.1f);
    default: return PVector3(-0.5f, 0.0f, -0.5f);
    }
}

PVector3 carriedHigh(int32_t row) {
    switch (row) {
    case 10: return PVector3(0.35f, 1.4f, 0.38f);
    case 11: return PVector3(-0.3f, 0.9f, 0.5f);
    case 105: return PVector3(0.1f, 0.48f, 0.1f);
    default: return PVector3(0.5f, 1.0f, 0.5f);
    }
}

// The row whose model a file carries: its own, or a later row's of the same file that is an animated prop (the
// dynamite pick-up, row 33, and the lit stick, row 61, share one file: the stick's character).
int32_t modelRowOf(int32_t row) {
    for (int32_t other = row + 1; other < cAssetTable::ROW_COUNT; ++other) {
        if (upper(cAssetTable::ROWS[other].path) == upper(cAssetTable::ROWS[row].path) &&
            GameCharacters::propOfRow(other) != nullptr) {
            return other;
        }
    }
    return row;
}

bool writeAsset(const std::string& root, const std::string& path, int32_t row, bool storeNames) {
    const size_t slash = path.rfind('/');
    const std::string name = stemOf(path);
    PDatabase* database = SceneFile::begin(root + "/" + path.substr(0, slash), path.substr(slash + 1).c_str());
    if (database == nullptr) {
        return false;
    }
    PRootNode* scene = addNode<PRootNode>(database, nullptr, name);
    bool built = scene != nullptr && database->addScene(scene) == PE_NO_ERROR;
    const float shade = 0.2f + 0.6f * (float)(row % 7) / 6.0f;
    const float shaded[4] = {shade, 1.0f - shade, 0.5f, 1.0f};
    const float* colour = row == GameDefended::ROW         ? GameDefended::COLOUR
                          : carriedColour(row) != nullptr ? carriedColour(row)
                                                          : shaded;
    PNode* parent = scene;
    const int variants = variantsOf(row);
    const GameCharacters::Prop* prop = GameCharacters::propOfRow(row);
    const GameWeapons::Weapon* weapon = GameWeapons::weaponOfRow(row);
    const GameWeapons::Plain* plain = GameWeapons::plainOfRow(row);
    // The giblet pieces are written as the explosions' models are.
    const GameExplosions::Model* explosion =
        GameExplosions::ofRow(row) != nullptr ? GameExplosions::ofRow(row) : GameGibs::ofRow(row);
    const GameProps::Model* still = GameProps::ofRow(row);
    const GamePickups::Model* pickup = GamePickups::ofRow(modelRowOf(row));
    if (built && still != nullptr) {
        built = GameProps::write(database, scene, name, *still);
    } else if (built && pickup != nullptr) {
        built = GameProps::write(database, scene, name, *pickup);
    } else if (built && explosion != nullptr) {
        if (GameExplosions::isAnimated(*explosion)) {
            parent = addNode<PBundleNode>(database, scene, name + "Bundle");
        }
        built = parent != nullptr && GameExplosions::write(database, parent, name, *explosion);
    } else if (built && GameCharacters::isCharacterRow(row)) {
        parent = addNode<PBundleNode>(database, scene, name + "Bundle");
        built = parent != nullptr && GameCharacters::write(database, parent, GameCharacters::kindOfRow(row));
    } else if (built && prop != nullptr) {
        parent = addNode<PBundleNode>(database, scene, name + "Bundle");
        built = parent != nullptr && GameCharacters::writeProp(database, parent, name, *prop);
    } else if (built && weapon != nullptr) {
        parent = addNode<PBundleNode>(database, scene, name + "Bundle");
        built = parent != nullptr && GameWeapons::writeWeapon(database, parent, name, *weapon);
    } else if (built && plain != nullptr) {
        built = GameWeapons::writePlain(database, scene, name, *plain);
    } else if (built && variants > 0) {
        parent = addNode<PBundleNode>(database, scene, name + "Bundle");
        for (int i = 0; i < variants && parent != nullptr; ++i) {
            built = built &&
                    addNode<PNode>(database, parent, std::string("Head").append(std::to_string(i))) != nullptr &&
                    addNode<PNode>(database, parent, std::string("Body").append(std::to_string(i))) != nullptr;
        }
        // The parts a body shows only when asked: the legs, the explosive belt and the tough vest, disabled.
        for (const char* part : {"Legs0", "ExplosiveBelt", "ToughVest"}) {
            PNode* node = built && parent != nullptr ? addNode<PNode>(database, parent, part) : nullptr;
            built = node != nullptr && node->setEnabled(false) == PE_NO_ERROR;
        }
        if (built && isAnimatedCharacterRow(row)) {
            parent = GameCharacters::writeTurningJoint(database, parent, name,
                                                       sceneClipTotal(row == ASSET_SUPER_ZOMBIE_ROW));
        } else if (built && row == GameDefended::ROW) {
            parent = GameDefended::writeSkeleton(database, parent, name);
        }
    }
    built = built && parent != nullptr &&
            (GameCharacters::isCharacterRow(row) || prop != nullptr || weapon != nullptr || plain != nullptr ||
             explosion != nullptr || still != nullptr || pickup != nullptr ||
             addBox(database, parent, name, row == GameDefended::ROW ? GameDefended::low() : carriedLow(row),
                    row == GameDefended::ROW ? GameDefended::high() : carriedHigh(row), colour, true));
    if (!built) {
        std::fprintf(stderr, "vrdx_content: cannot build %s\n", path.c_str());
        (void)PLinkResolver::deleteDatabase(database->getId());
        return false;
    }
    return SceneFile::finish(database, SceneFile::BINARY_GZIP, storeNames);
}

} // namespace

std::string GameAssets::clipList(const char* assetPath) {
    for (const GameCharacters::Kind kind : {GameCharacters::ZOMBIES, GameCharacters::PLAYER}) {
        if (upper(assetPath) == upper(cAssetTable::ROWS[GameCharacters::rowOf(kind)].path)) {
            return GameCharacters::clipList(kind);
        }
    }
    const std::string name = stemOf(assetPath);
    for (int32_t i = 0; i < GameWeapons::WEAPON_COUNT; ++i) {
        const GameWeapons::Weapon& weapon = GameWeapons::WEAPONS[i];
        if (upper(assetPath) == upper(cAssetTable::ROWS[weapon.row].path)) {
            return GameWeapons::clipList(name, weapon);
        }
    }
    for (const GameCharacters::Prop& prop : GameCharacters::PROPS) {
        if (upper(assetPath) == upper(cAssetTable::ROWS[prop.row].path)) {
            return GameCharacters::propClipList(name, prop.clips);
        }
    }
    if (upper(assetPath) == upper(cAssetTable::ROWS[GameDefended::ROW].path)) {
        return GameDefended::clipList(name);
    }
    // Clip 1 is the idle and clip 2 the walk, at WALK_SPEED at rate 1 (the value is the speed times the length).
    // The super zombie's thump (3), flame attack (4) and spawns (7 from the ground, 8 from the ceiling) have names of
    // their own.
    const char* const clips[] = {"Idle", "Walk", "Run", "Attack", "Hit", "Die", "Dance", "Burn"};
    // The grabbing hands' reach (0, looped) and grab (1, once).
    const bool super = upper(assetPath) == upper(cAssetTable::ROWS[ASSET_SUPER_ZOMBIE_ROW].path);
    const bool hands = upper(assetPath) == upper(cAssetTable::ROWS[ASSET_GRABBING_HANDS_ROW].path);
    std::string text;
    int32_t start = 0;
    for (int i = 0; i < CLIP_LINES; ++i) {
        char line[96];
        const int32_t frames = sceneClipFrames(super, i);
        const double length = (double)(frames - 1) / 30.0;
        const double value = i == 2 ? WALK_SPEED * length : 1.0 + 0.125 * (double)(i % 5);
        const char* own = super   ? (i == 3 ? "Thump" : i == 4 ? "FlameAttack" : i == 7 ? "RiseGround" : i == 8 ? "DropCeiling" : nullptr)
                          : hands ? (i == 0 ? "Reach" : i == 1 ? "Grab" : nullptr)
                                  : nullptr;
        std::snprintf(line, sizeof(line), "%d %d %s%s%d %f\n", (int)start, (int)(start + frames - 1), name.c_str(),
                      own != nullptr ? own : clips[(i + 7) % 8], i / 8, value);
        text += line;
        start += frames;
    }
    return text;
}

bool GameAssets::write(const std::string& root, bool storeNames, int* fileCount) {
    Spellings spellings;
    std::set<std::string> written;
    for (int32_t row = 1; row < cAssetTable::ROW_COUNT; ++row) {
        const std::string path = spellings.canonical(cAssetTable::ROWS[row].path);
        if (!written.insert(upper(path)).second) {
            continue;                           // a second row of the same file
        }
        const int32_t model = modelRowOf(row);
        if (!writeAsset(root, path, model, storeNames)) {
            return false;
        }
        (*fileCount)++;
        if (hasClipList(model)) {
            if (!writeContentFile(root + "/" + path.substr(0, path.size() - 8) + ".txt",
                                  clipList(path.c_str()))) {
                return false;
            }
            (*fileCount)++;
        }
    }
    return true;
}

// The arenas.

Picture ArenaScenes::lightMap(int columns, int rows) {
    return Picture::gradient((uint32_t)columns * LIGHT_MAP_TEXELS, (uint32_t)rows * LIGHT_MAP_TEXELS);
}

std::string ArenaScenes::collisionText(const std::string& kind) {
    if (kind == "WALL") {
        return "AABB 0 2 0 0.5 1.5\n";
    }
    if (kind == "PILLAR") {
        return "CIRCLE 1 1 0.6 2.5\n";
    }
    if (kind == "CRATE") {
        return "AABB 0.25 1.75 0.25 1.75\nCIRCLE 1 1 0.2 1.25\n";
    }
    if (kind == "GRASS") {
        return "DIAGONAL 0.1\n";
    }
    return "";
}

namespace {

bool writeCellScene(const std::string& root, const std::string& path, const std::string& arena,
                    const std::string& kind, bool collision, bool storeNames) {
    const size_t slash = path.rfind('/');
    const std::string stem = path.substr(slash + 1, path.rfind('.') - slash - 1);
    const std::string file = collision ? stem + "_COLLISION.vrdx.gz" : path.substr(slash + 1);
    PDatabase* database = SceneFile::begin(root + "/" + path.substr(0, slash), file.c_str());
    if (database == nullptr) {
        return false;
    }
    const std::string name = arena + kind + (collision ? "Solid" : "Cell");
    PRootNode* scene = addNode<PRootNode>(database, nullptr, name);
    const float* colour = ArenaScenes::cellColour(arena, kind);
    const float height = kind == "FLOOR" || kind == "GRASS" ? ArenaScenes::FLOOR_HEIGHT : 1.5f;
    PNode* solid = nullptr;
    bool built = scene != nullptr && database->addScene(scene) == PE_NO_ERROR &&
                 addBox(database, scene, name, PVector3(0.0f), PVector3(2.0f, height, 2.0f), colour, true,
                        kind == ArenaScenes::FLAMMABLE_KIND) &&
                 (solid = addNode<PNode>(database, scene, name + "collision")) != nullptr;
    if (!built) {
        std::fprintf(stderr, "vrdx_content: cannot build %s\n", file.c_str());
        (void)PLinkResolver::deleteDatabase(database->getId());
        return false;
    }
    return SceneFile::finish(database, collision ? SceneFile::BINARY_GZIP : SceneFile::BINARY, storeNames);
}

bool writeLevelScene(const std::string& root, const std::string& folder, const std::string& arena,
                     bool storeNames) {
    PDatabase* database = SceneFile::begin(root + "/" + folder, arena.c_str());
    if (database == nullptr) {
        return false;
    }
    PRootNode* scene = addNode<PRootNode>(database, nullptr, arena + "Level");
    const float colour[4] = {0.3f, 0.5f, 0.3f, 1.0f};
    if (scene == nullptr || database->addScene(scene) != PE_NO_ERROR ||
        !addBox(database, scene, arena + "Sky", PVector3(-1.0f), PVector3(1.0f), colour)) {
        std::fprintf(stderr, "vrdx_content: cannot build %s\n", arena.c_str());
        (void)PLinkResolver::deleteDatabase(database->getId());
        return false;
    }
    return SceneFile::finish(database, SceneFile::BINARY_GZIP, storeNames);
}

} // namespace

bool ArenaScenes::write(const std::string& root, bool storeNames, int* fileCount) {
    for (const auto& [gridPath, grid] : Arenas::all()) {
        const std::string folder = gridPath.substr(0, gridPath.rfind('/'));
        const std::string arena = folder.substr(folder.rfind('/') + 1);
        std::set<std::string> scenes;
        for (int32_t row = 0; row < grid.rows(); ++row) {
            for (int32_t column = 0; column < grid.columns(); ++column) {
                if (!grid.cell(column, row).scene.empty()) {
                    scenes.insert(grid.cell(column, row).scene);
                }
            }
        }
        for (const std::string& path : scenes) {
            const std::string stem = path.substr(0, path.rfind('.'));
            const std::string kind = stem.substr(stem.rfind('_') + 1);
            if (!writeCellScene(root, path, arena, kind, false, storeNames) ||
                !writeCellScene(root, path, arena, kind, true, storeNames) ||
                !writeContentFile(root + "/" + stem + "_COLLISION.TXT", collisionText(kind))) {
                return false;
            }
            *fileCount += 3;
        }
        std::string tga;
        TgaWriter::write(lightMap(grid.columns(), grid.rows()), true, false, &tga);
        if (!writeLevelScene(root, folder, arena, storeNames) ||
            !writeContentFile(root + "/" + folder + "/" + arena + ".TGA", tga)) {
            return false;
        }
        *fileCount += 2;
    }
    return true;
}

} // namespace VRDX::Tools
