#include "tools/content/game/ScriptWriter/LevelScripts.h"

#include <cstdint>
#include <functional>
#include <set>

namespace VRDX::Tools {

const char* const LevelScripts::FOLDER = "Assets/GameData/Levels/Scripts";

namespace {

// An arena of the grid writer: its grid file and asset scene, and where its player start and spawn points are.
struct Arena {
    const char* grid;
    const char* assets;
    int32_t start[2];
    int32_t zombieSpawns[4][2];
    int32_t weaponSpawns[2][2];
    int32_t propSpawn[2];
    int32_t burningSpawn;               // the zombie spawn point whose zombies start on fire, or -1
};

const Arena ARENA1 = {
    "Assets/GameData/Levels/ARENA1/ARENA1.grd",
    "Assets/GameData/Levels/ARENA1/ARENA1",
    {7, 5},
    {{1, 1}, {14, 1}, {1, 10}, {14, 10}},
    {{4, 6}, {11, 6}},
    {12, 10},                           // the barrel's: 14 units from the start, clear of the waves and the shots
    2,
};

const Arena MENU9 = {
    "Assets/GameData/Levels/MENU9/MENU9.grd",
    "Assets/GameData/Levels/MENU9/MENU9",
    {4, 4},
    {{1, 1}, {6, 1}, {1, 6}, {6, 6}},
    {{2, 4}, {5, 4}},
    {4, 2},
    -1,
};

const Arena MENU1 = {
    "Assets/GameData/Levels/MENU1/MENU1.grd",
    "Assets/GameData/Levels/MENU1/MENU1",
    {4, 4},
    {{1, 1}, {6, 1}, {1, 6}, {6, 6}},
    {{2, 4}, {5, 4}},
    {4, 2},
    -1,
};

ScriptWriter::Object object(int32_t kind, const int32_t cell[2], int32_t index) {
    ScriptWriter::Object made;
    made.kind = kind;
    made.column = cell[0];
    made.row = cell[1];
    made.spawnPoint = index;
    return made;
}

// The root's paths and the arena's objects.
void placeArena(ScriptWriter& script, const Arena& arena, bool withItems) {
    script.setString(0, "sGridDataPath", arena.grid);
    script.setString(0, "sGridAssetsPath", arena.assets);
    script.addObject(0, object(0, arena.start, 0));
    for (int32_t i = 0; i < 4; ++i) {
        ScriptWriter::Object spawn = object(1, arena.zombieSpawns[i], i);
        spawn.burning = i == arena.burningSpawn;
        script.addObject(0, spawn);
    }
    if (withItems) {
        for (int32_t i = 0; i < 2; ++i) {
            script.addObject(0, object(2, arena.weaponSpawns[i], i));
        }
        script.addObject(0, object(3, arena.propSpawn, 0));
    }
}

ScriptWriter::Spawn atSpawnPoint(ScriptWriter::Spawn spawn, int32_t point, int32_t interval) {
    spawn.placement = 11;
    spawn.spawnPoint = point;
    spawn.interval = interval;
    return spawn;
}

struct Mode {
    int32_t players = 1;
    int32_t gameplayMode = 0;
    float maxPlayTime = 0.0f;
    bool defence = false;
    bool survival = false;
    bool earlyExploder = false;     // the opening wave brings one EXPLODER too
    bool healthPickup = false;      // a Health pick-up lies from the opening on, at a spawn point of its own
};

// ----- The opening's Health pick-up: a third weapon and pick-up spawn point (index 2) on a cell of its own, in
// the lower left of play's view, three rows below the pistol's cell and clear of the player start; it lasts the
// whole timed level.
constexpr int32_t HEALTH_PICKUP_CELL[2] = {4, 9};
constexpr int32_t HEALTH_PICKUP_POINT = 2;
constexpr int32_t HEALTH_PICKUP_KIND = 1;
constexpr float HEALTH_PICKUP_LIFE = 30.0f;
// -----

// The scores of the four medals.
struct MedalScores {
    int32_t bronze = 5000;
    int32_t silver = 10000;
    int32_t gold = 15000;
    int32_t developer = 20000;
};

// A playable level on ARENA1; with accessories its opening circle also brings a RUSHER (football helmet) and a
// RIOT zombie (welder mask and bin lid), so that play shows them; the mode may add an EXPLODER to it.
ScriptWriter playable(const char* music, const Mode& mode, const MedalScores& scores = MedalScores{},
                      bool accessories = false) {
    ScriptWriter script;
    placeArena(script, ARENA1, true);
    script.setString(0, "acLevelMusic", music);
    script.setInt(0, "iBronzeScore", scores.bronze);
    script.setInt(0, "iSilverScore", scores.silver);
    script.setInt(0, "iGoldScore", scores.gold);
    script.setInt(0, "iDevScore", scores.developer);
    script.setInt(0, "iNumOfPlayers", mode.players);
    script.setInt(0, "iGameplayMode", mode.gameplayMode);
    if (mode.maxPlayTime > 0.0f) {
        script.setFloat(0, "fMaxPlayTime", mode.maxPlayTime);
    }
    if (mode.defence) {
        script.setBool(0, "bIsDefenceObjectGoingToSpawn", true);
        script.setFloat(0, "kfDefensePosX", 11.0f);
        script.setFloat(0, "kfDefensePosZ", 12.0f);
    }
    if (mode.survival) {
        script.setInt(0, "Survival", 1);
    }
    // The camera over the middle of the 32 x 24 arena.
    for (const char* axis : {"fStartPos", "fFinishPos", "fStartLookAt", "fFinishLookAt"}) {
        script.setFloat(0, std::string(axis) + "X", 16.0f);
        script.setFloat(0, std::string(axis) + "Z", 12.0f);
    }
    script.setFloat(0, "fStartPosY", 20.0f);
    script.setFloat(0, "fFinishPosY", 14.0f);

    // 0: at the start of play, two sticks of dynamite.
    const int startOfPlay = script.branchTo(0, ScriptWriter::Branch::atStartOfPlay());
    script.setInt(startOfPlay, "iStartDynamite", 2);
    // 1: the opening wave and the first weapons.
    const int opening = script.branchTo(0, ScriptWriter::Branch::inRange(0, 0));
    script.addSpawn(opening, ScriptWriter::zombies("NORMAL", 4, "CIRCLE"));
    if (accessories) {
        script.addSpawn(opening, ScriptWriter::zombies("RUSHER", 1, "CIRCLE"));
        script.addSpawn(opening, ScriptWriter::zombies("RIOT", 1, "CIRCLE"));
    }
    if (mode.earlyExploder) {
        // One EXPLODER a circle of one, turned by pi / 4 from the circles of one on +x: it stands between the
        // first two NORMAL zombies, 6 from the player start, where the player's first shots find it.
        ScriptWriter::Spawn exploder = ScriptWriter::zombies("EXPLODER", 1, "CIRCLE");
        exploder.rotationAngle = 0.7853982f;
        script.addSpawn(opening, exploder);
    }
    script.addSpawn(opening, ScriptWriter::weapon("PISTOL", 0));
    script.addSpawn(opening, ScriptWriter::weapon("BASEBALLBAT", 1));
    // The opening's barrel: a PROPANERED at the prop spawn point, far from the start, the early waves and the
    // player's shots, so that play shows it standing.
    script.addSpawn(opening, ScriptWriter::prop("PROPANERED", 0));
    if (mode.healthPickup) {
        script.addObject(0, object(2, HEALTH_PICKUP_CELL, HEALTH_PICKUP_POINT));
        script.setFloat(0, "kfHealthLifeDuration", HEALTH_PICKUP_LIFE);
        script.addSpawn(opening, ScriptWriter::pickup(HEALTH_PICKUP_KIND, HEALTH_PICKUP_POINT));
    }
    // 2: on even counters, rushers from the spawn points, and by chance scaredy-cats.
    const int even = script.branchTo(0, ScriptWriter::Branch::multipleOf(2));
    for (int32_t point = 0; point < 4; ++point) {
        script.addSpawn(even, atSpawnPoint(ScriptWriter::zombies("RUSHER", 3, "NEAR"), point, 50));
    }
    const int scared = script.branchTo(even, ScriptWriter::Branch::withChance(50));
    script.addSpawn(scared, ScriptWriter::zombies("SCAREDYCAT", 2, "LINE"));
    // 3: from counter 3 on, a propane tank and a pick-up; harder zombies from 6; exploders when the even wave
    // (branch position 2) has just failed.
    const int later = script.branchTo(0, ScriptWriter::Branch::inRange(3, 0));
    script.addSpawn(later, ScriptWriter::prop("PROPANERED", 0));
    script.addSpawn(later, ScriptWriter::pickup(0, 1));
    const int harder = script.branchTo(later, ScriptWriter::Branch::inRange(6, 0));
    script.addSpawn(harder, ScriptWriter::zombies("NORMAL", 4, "SQUARE", "HARD"));
    script.addSpawn(harder, ScriptWriter::zombies("CRAZY", 3, "TRIANGLE", "HARDER"));
    const int quiet = script.branchTo(later, ScriptWriter::Branch::withChance(25));
    script.addSpawn(quiet, ScriptWriter::weapon("SHOTGUN", 0));
    const int late = script.branchTo(later, ScriptWriter::Branch::edgeBranch());
    script.addSpawn(late, ScriptWriter::zombies("EXPLODER", 2, "CIRCLE"));
    // 4: every fourth counter, the other formations: both sine waves at once, a line turned by pi / 4 and
    // pushed 6 units east, a circle at random angles and a square walking in one member at a time.
    const int shapes = script.branchTo(0, ScriptWriter::Branch::multipleOf(4));
    script.addSpawn(shapes, ScriptWriter::zombies("NORMAL", 6, "HORIZ_SINE"));
    script.addSpawn(shapes, ScriptWriter::zombies("NORMAL", 6, "VERT_SINE"));
    ScriptWriter::Spawn pushed = ScriptWriter::zombies("RUSHER", 4, "LINE");
    pushed.directionAngle = 1.5707964f;
    pushed.offsetDistance = 6;
    pushed.rotationAngle = 0.7853982f;
    script.addSpawn(shapes, pushed);
    ScriptWriter::Spawn scattered = ScriptWriter::zombies("NORMAL", 5, "CIRCLE");
    scattered.randomRotation = true;
    scattered.randomDirection = true;
    scattered.offsetDistance = 4;
    scattered.interval = 40;
    script.addSpawn(shapes, scattered);
    ScriptWriter::Spawn square = ScriptWriter::zombies("NORMAL", 8, "SQUARE", "HARD");
    square.formationSize = 8;
    square.interval = 30;
    script.addSpawn(shapes, square);
    return script;
}

// A level behind the menus: zombies only, on the world's own counter.
ScriptWriter menuLevel(const Arena& arena) {
    ScriptWriter script;
    placeArena(script, arena, false);
    const int opening = script.branchTo(0, ScriptWriter::Branch::inRange(0, 0));
    script.addSpawn(opening, ScriptWriter::zombies("NORMAL", 6, "CIRCLE"));
    const int every = script.branchTo(0, ScriptWriter::Branch::multipleOf(1));
    script.addSpawn(every, atSpawnPoint(ScriptWriter::zombies("NORMAL", 2, "NEAR"), 0, 100));
    script.addSpawn(every, atSpawnPoint(ScriptWriter::zombies("NORMAL", 2, "NEAR"), 3, 100));
    const int third = script.branchTo(0, ScriptWriter::Branch::multipleOf(3));
    script.addSpawn(third, ScriptWriter::zombies("CRAZY", 3, "LINE"));
    return script;
}

ScriptWriter tutorial(int32_t number, const char* target, const char* count, int32_t amount, const char* next,
                      const char* last) {
    ScriptWriter script = playable("Track1", Mode{});
    script.setBool(0, "bIsTutorial", true);
    script.setInt(0, "kiTutorialNumber", number);
    script.setBool(0, target, true);
    script.setInt(0, count, amount);
    script.setString(0, "acNextTutorialScript", next);
    // From counter 6 on the tutorial moves on (or ends) whether or not its target was met.
    const int done = script.branchTo(0, ScriptWriter::Branch::inRange(6, 0));
    script.setBool(done, last, true);
    return script;
}

// The modes of the level templates, in the order of the level tables, with their file-name words and music.
struct ModeTemplate {
    const char* word;
    const char* music;
    Mode mode;
};

Mode withPlayers(Mode mode, int32_t players, int32_t gameplayMode) {
    mode.players = players;
    mode.gameplayMode = gameplayMode;
    return mode;
}

// A script's own medal scores: they grow with the level and the mode, and each kind of play (single-player,
// co-operative, versus, challenge) has a range of its own, so no two generated scripts share them.
MedalScores scoresFor(int32_t kind, int32_t level, int32_t mode) {
    MedalScores scores;
    scores.bronze = 4000 + 20000 * kind + 500 * level + 125 * mode;
    scores.silver = scores.bronze * 2;
    scores.gold = scores.bronze * 3;
    scores.developer = scores.bronze * 4 + 250;
    return scores;
}

// A challenge: timed, with the dance switch.
ScriptWriter challengeLevel(const MedalScores& scores) {
    Mode challengeMode;
    challengeMode.maxPlayTime = 120.0f;
    ScriptWriter challenge = playable("Track6", challengeMode, scores);
    challenge.setBool(0, "bIsChallenge", true);
    challenge.setBool(0, "bEnabledDanceSwitch", true);
    challenge.setFloat(0, "fSwitchX", 16.0f);
    challenge.setFloat(0, "fSwitchZ", 18.0f);
    return challenge;
}

// The laser switch's level: the free template with its own medal scores, the HUD's button prompt on (it arms the
// switch) and the laser switch standing in the open north of the start, where the challenge's dance switch stands.
ScriptWriter laserSwitchLevel(const MedalScores& scores) {
    ScriptWriter script = playable("Track2", Mode{}, scores);
    script.setBool(0, "kbHUDButtonEnabled", true);
    script.setBool(0, "bEnabledLaserSwitch", true);
    script.setFloat(0, "fSwitchX", 16.0f);
    script.setFloat(0, "fSwitchZ", 18.0f);
    return script;
}

// A versus level: the versus camera's time on the template.
ScriptWriter versusLevel(const Mode& mode, const MedalScores& scores) {
    ScriptWriter script = playable("Track5", mode, scores);
    script.setFloat(0, "fVersusCameraTime", 1.5f);
    return script;
}

// Every script the level selection names (12 levels in every mode, single-player and co-operative, versus
// without defence, 22 challenges) and the developers' test level, except those written before them, which are
// tuned on their own.
void addSelectionScripts(std::vector<std::pair<std::string, ScriptWriter>>& scripts) {
    std::set<std::string> written;
    for (const auto& [name, script] : scripts) {
        written.insert(name);
    }
    Mode timed;
    timed.maxPlayTime = 15.0f;
    Mode defence;
    defence.defence = true;
    Mode survival;
    survival.survival = true;
    const ModeTemplate modes[] = {
        {"free", "Track2", Mode{}}, {"timed", "Track3", timed}, {"defense", "Track4", defence},
        {"survival", "Track2", survival}};
    const auto add = [&](const std::string& name, const std::function<ScriptWriter()>& make) {
        if (written.insert(name).second) {
            scripts.emplace_back(name, make());
        }
    };
    add("test_level.bin", [] { return playable("Track2", Mode{}, scoresFor(0, 0, 0)); });
    for (int32_t level = 1; level <= 12; ++level) {
        const std::string number = std::to_string(level);
        for (int32_t m = 0; m < 4; ++m) {
            const ModeTemplate& t = modes[m];
            add("Level" + number + "_" + t.word + ".bin",
                [&] { return playable(t.music, t.mode, scoresFor(0, level, m)); });
            add("coop" + number + "_" + t.word + ".bin",
                [&] { return playable(t.music, withPlayers(t.mode, 2, 1), scoresFor(1, level, m)); });
            if (m != 2) {                       // versus has no defence
                add("versus" + number + "_" + t.word + ".bin",
                    [&] { return versusLevel(withPlayers(t.mode, 2, 2), scoresFor(2, level, m)); });
            }
        }
    }
    for (int32_t number = 1; number <= 22; ++number) {
        add("challenge" + std::to_string(number) + ".bin", [&] { return challengeLevel(scoresFor(3, number, 0)); });
    }
}

} // namespace

std::vector<std::pair<std::string, ScriptWriter>> LevelScripts::all() {
    Mode timed;
    timed.maxPlayTime = 15.0f;                  // short, so a scripted run sees the time-out
    timed.earlyExploder = true;                 // and a blast within the player's reach
    timed.healthPickup = true;                  // and a Health pick-up to see
    Mode defence;
    defence.defence = true;
    Mode survival;
    survival.survival = true;
    Mode coop;
    coop.players = 2;
    coop.gameplayMode = 1;
    Mode versus;
    versus.players = 2;
    versus.gameplayMode = 2;

    const std::string folder = std::string(FOLDER) + "/";
    std::vector<std::pair<std::string, ScriptWriter>> scripts;
    scripts.emplace_back("ui_level9.bin", menuLevel(MENU9));
    scripts.emplace_back("ui_level1.bin", menuLevel(MENU1));
    scripts.emplace_back("Level1_free.bin", playable("Track2", Mode{}));
    // ----- The timed level's HUD at the start of play: the kill-count combo's time target, the first script
    // text and the first wave, each up for 3.5 seconds (the intro's first half, after its fade from black).
    ScriptWriter timedOne = playable("Track3", timed, MedalScores{}, true);
    const int hudStart = timedOne.branchTo(0, ScriptWriter::Branch::atStartOfPlay());
    timedOne.setFloat(hudStart, "fComboMaxTimeTargetKillCount", 8.0f);
    timedOne.setInt(hudStart, "kiScriptTextID", 1);
    timedOne.setFloat(hudStart, "kfScriptTextDisplayTime", 3.5f);
    timedOne.setBool(hudStart, "kbWaveCountIncrement", true);
    timedOne.setFloat(hudStart, "kfWaveTextDisplayTime", 3.5f);
    scripts.emplace_back("Level1_timed.bin", timedOne);
    // ----- End of the timed level's HUD.
    // The first defence level defends the girlfriend in her chair, not the teddy.
    ScriptWriter girlfriend = playable("Track4", defence);
    girlfriend.setBool(0, "bIsDefenseObjectKickable", false);
    scripts.emplace_back("Level1_defense.bin", girlfriend);
    // The survival level rains from the start to the end.
    ScriptWriter rainy = playable("Track2", survival);
    rainy.setBool(0, "kbRainForever", true);
    scripts.emplace_back("Level1_survival.bin", rainy);
    scripts.emplace_back("coop1_free.bin", playable("Track2", coop));
    scripts.emplace_back("versus1_free.bin", versusLevel(versus, MedalScores{}));
    scripts.emplace_back("challenge1.bin", challengeLevel(MedalScores{}));
    scripts.emplace_back("Level2_free.bin", laserSwitchLevel(scoresFor(0, 2, 0)));
    scripts.emplace_back("Tutorial_1.bin", tutorial(1, "bTutorialKillCount", "iKillCountTarget", 10,
                                                    (folder + "Tutorial_2.bin").c_str(), "bNextTutorial"));
    scripts.emplace_back("Tutorial_2.bin", tutorial(2, "bTutorialComboCount", "iComboCountTarget", 2, "",
                                                    "bTutorialEnd"));
    // Tutorials 3 to 8, the rest of the tutorial list: each names the next, the last ends.
    struct TutorialTarget {
        const char* flag;
        const char* count;
        int32_t amount;
    };
    static const TutorialTarget later[] = {
        {"bTutorialRemoteExp", "iRemoteExpTarget", 3}, {"bTutorialBatKills", "iBatKillTarget", 5},
        {"bTutorialKillCount", "iKillCountTarget", 15}, {"bTutorialKillCount", "iKillCountTarget", 20},
        {"bTutorialComboCount", "iComboCountTarget", 3}, {"bTutorialKillCount", "iKillCountTarget", 30},
    };
    for (int32_t number = 3; number <= 8; ++number) {
        const TutorialTarget& target = later[number - 3];
        const std::string next = number < 8 ? folder + "Tutorial_" + std::to_string(number + 1) + ".bin" : "";
        scripts.emplace_back("Tutorial_" + std::to_string(number) + ".bin",
                             tutorial(number, target.flag, target.count, target.amount, next.c_str(),
                                      number < 8 ? "bNextTutorial" : "bTutorialEnd"));
    }
    addSelectionScripts(scripts);
    return scripts;
}

bool LevelScripts::write(const std::string& root, int* fileCount) {
    for (const auto& [name, script] : all()) {
        if (!script.write(root + "/" + FOLDER + "/" + name)) {
            return false;
        }
        (*fileCount)++;
    }
    return true;
}

} // namespace VRDX::Tools
