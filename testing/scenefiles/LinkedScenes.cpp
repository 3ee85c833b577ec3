/*
 * Builds a fixed set of small scenes from a table and saves each as a file under a root folder.
 * Each table entry becomes one database: its test objects are created, then linked, then joined by
 * a node tree and user attributes if the entry asks for them, and the database is saved in the
 * entry's format. Links between files are kept as text requests, so no target file has to exist
 * when a scene is written. The first failure ends the run.
 */
#include "testing/scenefiles/LinkedScenes.h"

#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUserAttributeList.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/nodes/PNode.h"
#include "testing/database/PTestObject.h"
#include "tools/content/SceneFile.h"

namespace VRDX::Testing {

using Tools::SceneFile;

namespace {

// A test object; link: "" none, "#id" an object of the same scene, else a link into another file.
struct ObjectSpec {
    const char* id;
    int32_t value;
    // For example "#hub" names the object hub in this scene, and "chain/near.vrdx.gz#near" names
    // the object near in another file.
    const char* link;
};

struct SceneSpec {
    const char* folder;
    const char* file;
    SceneFile::Format format;
    bool world; // with the engine classes of addWorld
    std::vector<ObjectSpec> objects;
};

const SceneFile::Format GZIP = SceneFile::BINARY_GZIP;

// The table is built on the first call and kept; its order is the order in which the files are
// written. The values of pick tell equal file names apart: with high searched first and fallback
// last, pick1 reaches the 1 under high, pick2 the 2 under scenes, and pick3 the 3 under fallback,
// the only folder with third.vrdx.gz.
const std::vector<SceneSpec>& sceneSpecs() {
    static const std::vector<SceneSpec> specs = {
        {"scenes",
         "main.vrdx.gz",
         GZIP,
         true,
         {{"main", 0, "#hub"},
          {"hub", 1, "chain/near.vrdx.gz#near"},
          {"twin", 2, "chain/near.vrdx.gz#near"},
          {"pick1", 0, "order/first.vrdx.gz#pick"},
          {"pick2", 0, "order/second.vrdx.gz#pick"},
          {"pick3", 0, "order/third.vrdx.gz#pick"},
          {"text", 0, "xml/leaf.vrdx#leaf"}}},
        {"scenes/chain",
         "near.vrdx.gz",
         GZIP,
         false,
         {{"near", 10, "far.vrdx.gz#far"}, {"nearLocal", 11, "#near"}}},
        {"scenes/chain", "far.vrdx.gz", GZIP, false, {{"far", 20, ""}}},
        {"scenes/xml", "leaf.vrdx", SceneFile::XML, false, {{"leaf", 40, "#leafTwin"}, {"leafTwin", 41, ""}}},
        {"high/order", "first.vrdx.gz", GZIP, false, {{"pick", 1, ""}}},
        {"scenes/order", "first.vrdx.gz", GZIP, false, {{"pick", 2, ""}}},
        {"scenes/order", "second.vrdx.gz", GZIP, false, {{"pick", 2, ""}}},
        {"fallback/order", "first.vrdx.gz", GZIP, false, {{"pick", 3, ""}}},
        {"fallback/order", "second.vrdx.gz", GZIP, false, {{"pick", 3, ""}}},
        {"fallback/order", "third.vrdx.gz", GZIP, false, {{"pick", 3, ""}}},
        {"scenes",
         "broken.vrdx.gz",
         GZIP,
         false,
         {{"b1", 30, "chain/near.vrdx.gz#near"}, {"b2", 31, "chain/absent.vrdx.gz#gone"}}},
    };
    return specs;
}

// Two passes are needed because an object may link to one further down the list, as main does to
// hub. False leaves the objects made so far in the database, which the caller then deletes.
bool addObjects(PDatabase* database, const std::vector<ObjectSpec>& objects) {
    for (const ObjectSpec& spec : objects) {
        PTestObject* object = database->createObject<PTestObject>(spec.id, nullptr);
        if (object == nullptr) {
            return false;
        }
        object->value = spec.value;
    }
    // Links after every object exists: one into this scene is set, one into another file stays a request
    // and is written as its text.
    for (const ObjectSpec& spec : objects) {
        // The cast relies on the first pass having created each of these ids as a PTestObject in
        // this same database.
        PTestObject* object = static_cast<PTestObject*>(database->findObject(spec.id));
        // Starts as success, so an object with an empty link passes the check below.
        PResult linked = PE_NO_ERROR;
        if (spec.link[0] == '#') {
            // Adding 1 skips the "#", so "#hub" looks up "hub".
            linked = object->setLinkTo(static_cast<PTestObject*>(database->findObject(spec.link + 1)));
        } else if (spec.link[0] != '\0') {
            linked = PLinkResolver::requestLink<PTestObject>(object, spec.link, &object->link);
        }
        if (linked != PE_NO_ERROR) {
            return false;
        }
    }
    return true;
}

// A small node tree and a list of user attributes: engine classes in the main scene.
bool addWorld(PDatabase* database) {
    PNode* world = database->createObject<PNode>("world", nullptr);
    PNode* left = database->createObject<PNode>("left", nullptr);
    PNode* right = database->createObject<PNode>("right", nullptr);
    PUserAttributeList* settings = database->createObject<PUserAttributeList>("settings", nullptr);
    if (world == nullptr || left == nullptr || right == nullptr || settings == nullptr) {
        return false;
    }
    const PVector3 x(1.0f, 0.0f, 0.0f);
    const PVector3 y(0.0f, 1.0f, 0.0f);
    const PVector3 z(0.0f, 0.0f, 1.0f);
    // The axes are those of the identity, so the matrix only moves the node, by -4 along x here
    // and by +4 for its sibling.
    left->setLocalMatrix(PMatrix4::fromAxesAndTranslation(x, y, z, PVector3(-4.0f, 0.0f, 0.0f)));
    right->setLocalMatrix(PMatrix4::fromAxesAndTranslation(x, y, z, PVector3(4.0f, 0.0f, 0.0f)));
    left->setBounds(PVector3(-1.0f), PVector3(1.0f));
    right->setBounds(PVector3(-1.0f), PVector3(1.0f));
    // The checks stop at the first failure. The attribute count has to be set here, before
    // attributes 0 and 1 are fetched below.
    if (world->appendChild(left) != PE_NO_ERROR || world->appendChild(right) != PE_NO_ERROR ||
        world->setNickname("world") != PE_NO_ERROR || settings->setAttributeCount(2) != PE_NO_ERROR) {
        return false;
    }
    return settings->getAttribute(0)->setString("linked scenes") == PE_NO_ERROR &&
           settings->getAttribute(1)->setInt(7) == PE_NO_ERROR;
}

} // namespace

// Adds one to fileCount for each file finished and never resets it, so the caller passes a valid
// pointer to a count that starts at zero. A full run adds 11. After a failure the count covers the
// files finished before it, and those stay on disk.
bool LinkedScenes::write(const std::string& root, bool storeNames, int* fileCount) {
    for (const SceneSpec& spec : sceneSpecs()) {
        PDatabase* database = SceneFile::begin(root + "/" + spec.folder, spec.file);
        if (database == nullptr) {
            return false;
        }
        bool built = addObjects(database, spec.objects);
        // The node tree is added only once the objects are complete, so a failure in either step
        // reaches the same cleanup.
        if (built && spec.world) {
            built = addWorld(database);
        }
        // A scene that could not be built is dropped without being saved, and its database is
        // deleted so that it does not stay behind.
        if (!built) {
            (void)PLinkResolver::deleteDatabase(database->getId());
            return false;
        }
        if (!SceneFile::finish(database, spec.format, storeNames)) {
            return false;
        }
        (*fileCount)++;
    }
    return true;
}

} // namespace VRDX::Testing
