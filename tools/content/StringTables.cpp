#include "tools/content/StringTables.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>

#include "toolkit/Game/Framework/Utilities/Strings/cTkStringTable.h"
#include "tools/content/ContentFile.h"

namespace VRDX::Tools {

const char* const StringTables::LANGUAGES[LANGUAGE_COUNT] = {"English", "French", "Italian", "German", "Spanish"};

static const char FOLDER[] = "/Assets/GameData/Strings";

namespace {

// The texts written so far, by number, in the order of LANGUAGES.
struct Text {
    uint32_t number;
    const char16_t* texts[StringTables::LANGUAGE_COUNT];
};

const Text TEXTS[] = {
    {0, {u"English", u"Fran\u00e7ais", u"Italiano", u"Deutsch", u"Espa\u00f1ol"}},
    {1,
     {u"Zombies \u2620 \U0001F9DF", u"Zombis \u2620 \U0001F9DF", u"Zombi \u2620 \U0001F9DF",
      u"Zombies \u2620 \U0001F9DF", u"Zombis \u2620 \U0001F9DF"}},
    {2, {u"PRESS ENTER", u"APPUYEZ SUR ENTR\u00c9E", u"PREMI INVIO", u"ENTER DR\u00dcCKEN", u"PULSA INTRO"}},
    // The options pages, the control layout and the guide pages (the wording of the longer lines is English in
    // every language until they are translated).
#define VRDX_EVERY_LANGUAGE(text) {text, text, text, text, text}
    {579, {u"OPTIONS", u"OPTIONS", u"OPZIONI", u"OPTIONEN", u"OPCIONES"}},
    {731, {u"SOUND VOLUME", u"VOLUME SONORE", u"VOLUME EFFETTI", u"EFFEKTLAUTST\u00c4RKE", u"VOLUMEN DE EFECTOS"}},
    {710, {u"MUSIC VOLUME", u"VOLUME MUSIQUE", u"VOLUME MUSICA", u"MUSIKLAUTST\u00c4RKE", u"VOLUMEN DE M\u00daSICA"}},
    {337, {u"MOUSE SENSITIVITY", u"SENSIBILIT\u00c9 SOURIS", u"SENSIBILIT\u00c0 MOUSE", u"MAUSEMPFINDLICHKEIT",
           u"SENSIBILIDAD DEL RAT\u00d3N"}},
    {315, {u"CONTROLS", u"COMMANDES", u"CONTROLLI", u"STEUERUNG", u"CONTROLES"}},
    {668, {u"KEYBOARD + MOUSE", u"CLAVIER + SOURIS", u"TASTIERA + MOUSE", u"TASTATUR + MAUS", u"TECLADO + RAT\u00d3N"}},
    {745, {u"GAMEPAD", u"MANETTE", u"CONTROLLER", u"GAMEPAD", u"MANDO"}},
    // The pause page's two ending rows say where they lead: the first starts the level (or tutorial) again, the
    // second ends it on its results page.
    {769, {u"RESTART LEVEL", u"RECOMMENCER LE NIVEAU", u"RICOMINCIA IL LIVELLO", u"LEVEL NEU STARTEN",
           u"REINICIAR EL NIVEL"}},
    {700, {u"QUIT GAME", u"QUITTER LA PARTIE", u"ESCI DALLA PARTITA", u"SPIEL BEENDEN", u"SALIR DE LA PARTIDA"}},
    {854, {u"RESET PROGRESS", u"EFFACER LA PROGRESSION", u"AZZERA I PROGRESSI", u"FORTSCHRITT L\u00d6SCHEN",
           u"BORRAR EL PROGRESO"}},
    {801, {u"CREDITS", u"CR\u00c9DITS", u"RICONOSCIMENTI", u"MITWIRKENDE", u"CR\u00c9DITOS"}},
    {188, VRDX_EVERY_LANGUAGE(u"/L /R  Louder or quieter sound effects")},
    {273, VRDX_EVERY_LANGUAGE(u"/L /R  Louder or quieter music")},
    {52, VRDX_EVERY_LANGUAGE(u"/L /R  How far the mouse moves your aim")},
    {66, VRDX_EVERY_LANGUAGE(u"/L /R  Play with keyboard and mouse or a gamepad")},
    {267, VRDX_EVERY_LANGUAGE(u"/X SELECT   /O BACK")},
    {62, VRDX_EVERY_LANGUAGE(u"Erase every level, medal and score?\nThe options stay as they are.")},
    {471, VRDX_EVERY_LANGUAGE(u"Restart this level?\nThe score of this game is lost.")},
    {545, VRDX_EVERY_LANGUAGE(u"Are you sure you want to quit?")},
    // The control layout: one line a control, each device's icons drawn from its own atlas.
    {811, VRDX_EVERY_LANGUAGE(u"#L  MOVE")},
    {497, VRDX_EVERY_LANGUAGE(u"#R  AIM")},
    {605, VRDX_EVERY_LANGUAGE(u"R1  FIRE")},
    {915, VRDX_EVERY_LANGUAGE(u"L1  LOCK AIM / STRAFE")},
    {275, VRDX_EVERY_LANGUAGE(u"R2  KICK")},
    {800, VRDX_EVERY_LANGUAGE(u"L2  THROW DYNAMITE")},
    {107, VRDX_EVERY_LANGUAGE(u"/X  USE / PICK UP")},
    {492, VRDX_EVERY_LANGUAGE(u"/T  NEXT WEAPON")},
    {24, VRDX_EVERY_LANGUAGE(u"L3  WEAPON FINDER")},
    {447, VRDX_EVERY_LANGUAGE(u"/S  PREVIOUS WEAPON")},
    {718, VRDX_EVERY_LANGUAGE(u"/O  RELOAD")},
    {795, VRDX_EVERY_LANGUAGE(u"/D  PAUSE")},
    {503, VRDX_EVERY_LANGUAGE(u"R3  CENTRE CAMERA")},
    {406, VRDX_EVERY_LANGUAGE(u"/U /D /L /R  MOVE")},
    {383, VRDX_EVERY_LANGUAGE(u"/U  KICK")},
    {688, VRDX_EVERY_LANGUAGE(u"/L /R  CHANGE WEAPON")},
    {402, VRDX_EVERY_LANGUAGE(u"/R  THROW DYNAMITE")},
    // The guide pages: the zombie kinds, the pick-ups with their headings, the weapons.
    {204, VRDX_EVERY_LANGUAGE(u"WALKER")},
    {694, VRDX_EVERY_LANGUAGE(u"EXPLODER")},
    {555, VRDX_EVERY_LANGUAGE(u"CRAZY")},
    {438, VRDX_EVERY_LANGUAGE(u"INFECTED")},
    {393, VRDX_EVERY_LANGUAGE(u"TOUGH")},
    {310, VRDX_EVERY_LANGUAGE(u"RUSHER")},
    {301, VRDX_EVERY_LANGUAGE(u"DANCER")},
    {163, VRDX_EVERY_LANGUAGE(u"NOXIOUS")},
    {763, VRDX_EVERY_LANGUAGE(u"MYSTERY")},
    {691, VRDX_EVERY_LANGUAGE(u"SUPER ZOMBIE")},
    {133, VRDX_EVERY_LANGUAGE(u"HEALTH")},
    {766, VRDX_EVERY_LANGUAGE(u"AMMO")},
    {217, VRDX_EVERY_LANGUAGE(u"EXTRA TIME")},
    {76, VRDX_EVERY_LANGUAGE(u"DEFENCE")},
    {117, VRDX_EVERY_LANGUAGE(u"SPEED")},
    {190, VRDX_EVERY_LANGUAGE(u"WEAPON\nCRATE")},
    {316, VRDX_EVERY_LANGUAGE(u"FUEL CAN")},
    {246, VRDX_EVERY_LANGUAGE(u"RAMPAGE")},
    {815, VRDX_EVERY_LANGUAGE(u"KEEP GOING")},
    {355, VRDX_EVERY_LANGUAGE(u"BEAT THE CLOCK")},
    {390, VRDX_EVERY_LANGUAGE(u"ARM YOURSELF")},
    {732, VRDX_EVERY_LANGUAGE(u"POWER UP")},
    {705, VRDX_EVERY_LANGUAGE(u"PISTOL")},
    {858, VRDX_EVERY_LANGUAGE(u"UZI")},
    {41, VRDX_EVERY_LANGUAGE(u"SHOTGUN")},
    {916, VRDX_EVERY_LANGUAGE(u"GATLING GUN")},
    {552, VRDX_EVERY_LANGUAGE(u"BASEBALL\nBAT")},
    {653, VRDX_EVERY_LANGUAGE(u"CRICKET\nBAT")},
    {14, VRDX_EVERY_LANGUAGE(u"CHAINSAW")},
    {530, VRDX_EVERY_LANGUAGE(u"LAWNMOWER")},
    {897, VRDX_EVERY_LANGUAGE(u"TORCH")},
    {660, VRDX_EVERY_LANGUAGE(u"FLAME\nTHROWER")},
    {703, VRDX_EVERY_LANGUAGE(u"BRAIN GUN")},
    {722, VRDX_EVERY_LANGUAGE(u"DANCE GUN")},
#undef VRDX_EVERY_LANGUAGE
    // The menu dialog: its two choices, its single button and its two prompts (icon codes drawn as buttons).
    {28, {u"YES", u"OUI", u"S\u00cc", u"JA", u"S\u00cd"}},
    {347, {u"/X SELECT   /O BACK", u"/X CHOISIR   /O RETOUR", u"/X SCEGLI   /O INDIETRO", u"/X W\u00c4HLEN   /O ZUR\u00dcCK",
           u"/X ELEGIR   /O VOLVER"}},
    {440, {u"OK", u"OK", u"OK", u"OK", u"OK"}},
    {696, {u"NO", u"NON", u"NO", u"NEIN", u"NO"}},
    {803, {u"/X CONTINUE", u"/X CONTINUER", u"/X CONTINUA", u"/X WEITER", u"/X CONTINUAR"}},
};

// The level and challenge selection's words, English in every language until they are translated: labels,
// level, mode, weapon-set and difficulty names, hints, the best-score label, the challenges' names,
// descriptions and unlock hints. The 48 lock hints of the level entries are made by selectionLockHint.
struct SelectionText {
    uint32_t number;
    const char16_t* english;
};

const SelectionText SELECTION_TEXTS[] = {
    // Single-player form: labels, start, best score and the two hints.
    {219, u"LEVEL"}, {439, u"MODE"}, {867, u"DIFFICULTY"}, {65, u"START"}, {735, u"BEST SCORE"},
    {421, u"SCORES AND MEDALS COUNT ON THIS DIFFICULTY"},
    {215, u"SCORES ARE NOT KEPT ON CASUAL OR WITH A WEAPON SET"},
    // The twelve levels (the single-player names; co-operative and versus name the first six their own way).
    {637, u"THE YARD"}, {615, u"THE MALL"}, {407, u"THE DOCKS"}, {324, u"THE FARM"}, {312, u"THE SCHOOL"},
    {550, u"THE SUBWAY"}, {859, u"THE FACTORY"}, {448, u"THE HOSPITAL"}, {33, u"THE STADIUM"},
    {541, u"THE CHURCHYARD"}, {872, u"THE AIRFIELD"}, {456, u"THE LAB"},
    {648, u"BACK YARD"}, {891, u"SHOPPING MALL"}, {279, u"DOCKSIDE"}, {424, u"FARMSTEAD"}, {123, u"SCHOOLHOUSE"},
    {775, u"UNDERGROUND"},
    {86, u"YARD BRAWL"}, {670, u"MALL BRAWL"}, {104, u"DOCK BRAWL"}, {778, u"FARM BRAWL"}, {442, u"SCHOOL BRAWL"},
    {283, u"SUBWAY BRAWL"},
    // Modes and difficulties.
    {142, u"FREE"}, {928, u"TIMED"}, {233, u"DEFENCE"}, {514, u"SURVIVAL"},
    {415, u"FREE"}, {513, u"TIMED"}, {490, u"DEFENCE"}, {913, u"FREE"}, {802, u"TIMED"},
    {880, u"CASUAL"}, {895, u"NORMAL"}, {728, u"EXTREME"}, {458, u"NORMAL"}, {213, u"EXTREME"},
    // Co-operative and versus forms: labels, starts and the weapon sets.
    {101, u"LEVEL"}, {302, u"MODE"}, {199, u"WEAPON SET"}, {39, u"START"},
    {278, u"ARENA"}, {896, u"MODE"}, {405, u"WEAPON SET"}, {938, u"FIGHT"},
    {15, u"NONE (SCORES COUNT)"},
    {717, u"NONE"}, {935, u"PISTOLS"}, {869, u"SHOTGUNS"}, {30, u"EXPLOSIVES"}, {949, u"CLOSE COMBAT"},
    {860, u"NONE"}, {630, u"PISTOLS"}, {721, u"SHOTGUNS"}, {144, u"EXPLOSIVES"}, {129, u"CLOSE COMBAT"},
    // The 22 challenges: name, description and unlock hint.
    {170, u"HEADCOUNT"}, {87, u"Put down a hundred zombies before the clock runs out."},
    {95, u"OPEN FROM THE START"},
    {628, u"DANCE FLOOR"}, {77, u"Keep the dance switch running while the crowd closes in."},
    {489, u"FINISH CHALLENGE 1 TO UNLOCK"},
    {849, u"BAT ONLY"}, {947, u"No guns, no explosives: a baseball bat and your nerve."},
    {917, u"FINISH CHALLENGE 2 TO UNLOCK"},
    {237, u"POWDER KEG"}, {432, u"The arena is full of propane tanks. Mind where you stand."},
    {401, u"FINISH CHALLENGE 3 TO UNLOCK"},
    {189, u"LAST STAND"}, {543, u"One life, no pick-ups, as long as you can."},
    {93, u"FINISH CHALLENGE 4 TO UNLOCK"},
    {662, u"NIGHT SHIFT"}, {590, u"The lights are out and the rushers are fast."},
    {479, u"FINISH CHALLENGE 5 TO UNLOCK"},
    {825, u"CROWD CONTROL"}, {425, u"Never let more than thirty zombies stand at once."},
    {925, u"FINISH CHALLENGE 6 TO UNLOCK"},
    {262, u"SHORT FUSE"}, {713, u"Dynamite only, and every stick counts."},
    {367, u"FINISH CHALLENGE 7 TO UNLOCK"},
    {224, u"NO RETREAT"}, {304, u"Stay inside the circle while the waves come."},
    {60, u"FINISH CHALLENGE 8 TO UNLOCK"},
    {844, u"HOLD THE LINE"}, {300, u"Keep them from the gate for two minutes."},
    {829, u"FINISH CHALLENGE 9 TO UNLOCK"},
    {633, u"RUSH HOUR"}, {715, u"Rushers from every spawn point, all at once."}, {649, u"ALWAYS OPEN"},
    {165, u"FIRE SALE"}, {664, u"Burning zombies spread the flames. Use it."}, {181, u"ALWAYS OPEN"},
    {260, u"SCAREDY CATS"}, {323, u"They run from you. Catch them before the time is up."}, {240, u"ALWAYS OPEN"},
    {827, u"BIG BANG"}, {846, u"Score with explosions alone."}, {838, u"ALWAYS OPEN"},
    {654, u"GRAVE DANGER"}, {180, u"Every fallen zombie gets back up once."}, {635, u"ALWAYS OPEN"},
    {193, u"ONE SHOT"}, {202, u"A pistol with one bullet a clip."}, {178, u"ALWAYS OPEN"},
    {228, u"STAMPEDE"}, {793, u"Two hundred zombies, one exit."}, {244, u"ALWAYS OPEN"},
    {783, u"HEAT WAVE"}, {92, u"The whole arena burns. Keep moving."}, {807, u"ALWAYS OPEN"},
    {622, u"DEAD END"}, {909, u"Cornered from the first second."}, {610, u"ALWAYS OPEN"},
    {341, u"DOUBLE TROUBLE"}, {389, u"Every zombie comes in pairs."}, {320, u"ALWAYS OPEN"},
    {139, u"SWITCHBACK"}, {480, u"The switch moves each time you use it."}, {156, u"ALWAYS OPEN"},
    {666, u"FINAL HOUR"}, {526, u"Everything the arena holds, one after another."}, {683, u"ALWAYS OPEN"},
};

// The start-up and title pages' words, English in every language until they are translated: the line under the
// splash logo, the profile page's status and its notice when progress cannot be kept and the title's two prompts.
const SelectionText STARTUP_TEXTS[] = {
    {322, u"THE DEAD ARE RESTLESS TONIGHT"},
    {395, u"Loading your progress..."},
    {451, u"Your progress cannot be saved: the save service is switched off.\nRestart the game to try again."},
    {427, u"PRESS ENTER"},
    {879, u"PRESS START"},
};

// The reward viewers and the credits, English in every language: the gallery's captions, the biographies'
// descriptions and names with the locked entries' description, the holder pages' titles
// and footers, and the credit lines with their two marks on numbers of their own.
const SelectionText VIEWER_TEXTS[] = {
    // Gallery captions, entries 0 to 9.
    {413, u"BARNABY KNOX"}, {558, u"DELIA CROW"}, {509, u"GRANDPA OTTO"}, {899, u"EARLY SKETCHES OF BARNABY"},
    {176, u"OTTO AND BARNABY"}, {453, u"ARENA CONCEPTS"}, {88, u"WEAPON CONCEPTS"}, {126, u"ZOMBIE CONCEPTS"},
    {292, u"THE SUPER ZOMBIE"}, {321, u"PROPS AND CLUTTER"},
    // Biographies: description and name of each character.
    {499, u"A part-time groundskeeper with a full-time grudge against the undead. Barnaby never leaves home "
          u"without his bat."},
    {808, u"BARNABY KNOX"},
    {354, u"Delia ran the night shift at the hardware store until the dead came shopping. She knows where every "
          u"shotgun is kept."},
    {901, u"DELIA CROW"},
    {681, u"Win more medals to unlock this biography."},
    {459, u"Ninety-one years old and not impressed. Otto has seen worse, and he will tell you all about it."},
    {461, u"GRANDPA OTTO"},
    // The holder pages: gallery, biographies, credits.
    {562, u"GALLERY"}, {441, u"/L /R BROWSE   /O BACK"},
    {584, u"BIOGRAPHIES"}, {339, u"/L /R BROWSE   /O BACK"},
    {964, u"CREDITS"}, {767, u"/O BACK"},
    // The credit lines and their marks.
    {966, u"/EMPTYLINE"}, {967, u"/ENDCREDITS"},
    {968, u"GRALLOX"}, {969, u"A ZEPHAL ENGINE GAME"},
    {970, u"GAME DESIGN"}, {972, u"Mira Oakhollow"}, {973, u"Tobin Vale"},
    {974, u"PROGRAMMING"}, {975, u"Ilse Marrowgate"}, {976, u"Corwin Ashdown"}, {977, u"Wren Talbrook"},
    {978, u"ENGINE"}, {979, u"Odile Fenwick"}, {980, u"Bram Kettleby"},
    {981, u"ART"}, {982, u"Juno Halloway"}, {983, u"Esker Pridmore"},
    {984, u"ANIMATION"}, {985, u"Sable Quint"},
    {986, u"LEVEL DESIGN"}, {987, u"Rufus Penhallow"}, {988, u"Nell Ambercroft"},
    {989, u"SOUND AND MUSIC"}, {990, u"Hollis Wrenfield"}, {991, u"Marigold Tansy"},
    {992, u"TESTING"}, {993, u"Ambrose Tull"}, {994, u"Fennel Ashby"}, {995, u"Quill Harrowgate"},
    {996, u"PRODUCTION"}, {997, u"Linnea Corbet"},
    {998, u"THANK YOU FOR PLAYING"}, {965, u"NO ZOMBIES WERE HARMED"},
};

// The front-end menus, the chooser and controls pages and the tutorial list, English in every language until
// they are translated: titles, rows and footers (icon codes drawn as buttons), the rewards page's prompt, the
// tutorials' names and descriptions.
const SelectionText MENU_PAGE_TEXTS[] = {
    // Main menu.
    {548, u"MAIN MENU"}, {500, u"PLAY"}, {387, u"REWARDS"}, {234, u"LEADERBOARDS"}, {452, u"OPTIONS"},
    {210, u"HOW TO PLAY"}, {528, u"QUIT"}, {762, u"/X SELECT"},
    // Play menu.
    {571, u"PLAY"}, {465, u"LEVELS"}, {334, u"CHALLENGES"}, {211, u"TUTORIALS"}, {845, u"/X SELECT   /O BACK"},
    // Rewards menu and its prompt.
    {198, u"REWARDS"}, {91, u"COLOUR FILTERS"}, {38, u"GALLERY"}, {376, u"BIOGRAPHIES"}, {74, u"MUSIC"},
    {428, u"/X SELECT   /O BACK"}, {487, u"Earn medals to open more rewards"},
    // Two-player menu.
    {350, u"TWO PLAYERS"}, {36, u"CO-OPERATIVE"}, {927, u"VERSUS"}, {641, u"/X SELECT   /O BACK"},
    // Colour filters.
    {572, u"COLOUR FILTERS"}, {884, u"NIGHT VISION"}, {364, u"COLD STEEL"}, {784, u"BLOOD MOON"}, {375, u"SEPIA"},
    {777, u"OLD FILM"}, {218, u"NO FILTER"}, {245, u"/X CHOOSE   /O BACK"},
    // The choosers' pages.
    {792, u"LEVEL SELECT"}, {50, u"/U /D CHOOSE   /L /R CHANGE   /X START   /O BACK"},
    {613, u"CHALLENGES"}, {553, u"/U /D CHOOSE   /X START   /O BACK"},
    {596, u"CO-OPERATIVE"}, {112, u"/U /D CHOOSE   /L /R CHANGE   /X START   /O BACK"},
    {797, u"VERSUS"}, {574, u"/U /D CHOOSE   /L /R CHANGE   /X START   /O BACK"},
    // How to play: the three tabs and the footer.
    {420, u"WEAPONS"}, {636, u"ZOMBIES"}, {578, u"PICK-UPS"}, {960, u"/L /R TURN THE PAGE   /O BACK"},
    // Tutorials: page, names and descriptions.
    {714, u"TUTORIALS"}, {175, u"/U /D CHOOSE   /X START   /O BACK"},
    {325, u"FIRST STEPS"}, {852, u"Move, aim and shoot. Put down ten zombies to move on."},
    {737, u"COMBOS"}, {900, u"Kill in quick succession to chain your score."},
    {685, u"REMOTE CHARGES"}, {11, u"Lay a charge, step back and set it off."},
    {152, u"THE BAT"}, {478, u"Out of bullets? A swing of the bat still counts."},
    {330, u"CROWDS"}, {386, u"Keep moving and thin the crowd before it closes in."},
    {744, u"KEEP SCORE"}, {360, u"Chain kills without a break for the big multipliers."},
    {678, u"PICK-UPS"}, {525, u"Weapons, health and ammunition lie around the arena. Grab them."},
    {116, u"THE LONG NIGHT"}, {252, u"Everything you have learnt, all at once."},
};

// The HUD panels' words, English in every language until they are translated: the two-player screens' clock label.
const SelectionText HUD_PANEL_TEXTS[] = {
    {699, u"TIME"},
};

// ----- The HUD's combo names, by kind of combo (the two bats share one), each under 64 units.
const SelectionText HUD_COMBO_TEXTS[] = {
    {725, u"KILL CHAIN"},  {140, u"HOME RUN"},   {506, u"SAWMILL"},        {69, u"LEAD STORM"},
    {477, u"LAWN SERVICE"}, {663, u"QUICK DRAW"}, {887, u"BUCKSHOT BONANZA"}, {343, u"SPRAY AND PRAY"},
};
// ----- End of the HUD's combo names.

// The HUD score panel's and the unlock notices' words, English in every language until they are translated: the
// medal tiers and the best-score label (the difficulty names are the selection's), then the 47 notices the end of
// a level can raise.
const SelectionText HUD_SCORE_TEXTS[] = {
    {332, u"BRONZE"}, {730, u"SILVER"}, {609, u"GOLD"}, {8, u"DEVELOPER"}, {32, u"BEST"},
    // Notices: the medals (notice 0's text, 2, is the title caption's), the modes and levels opened, the rewards.
    {196, u"SILVER MEDAL WON!"}, {599, u"GOLD MEDAL WON!"}, {214, u"DEVELOPER MEDAL WON!"},
    {612, u"SURVIVAL MODE UNLOCKED"}, {493, u"TIMED MODE UNLOCKED"}, {271, u"DEFENCE MODE UNLOCKED"},
    {675, u"LEVEL 1 SURVIVAL UNLOCKED"}, {80, u"LEVEL 2 TIMED UNLOCKED"}, {693, u"LEVEL 2 DEFENCE UNLOCKED"},
    {313, u"LEVEL 2 SURVIVAL UNLOCKED"}, {464, u"LEVEL 3 TIMED UNLOCKED"}, {743, u"LEVEL 3 DEFENCE UNLOCKED"},
    {122, u"LEVEL 3 SURVIVAL UNLOCKED"}, {206, u"LEVEL 4 TIMED UNLOCKED"}, {368, u"LEVEL 4 DEFENCE UNLOCKED"},
    {328, u"LEVEL 4 SURVIVAL UNLOCKED"}, {399, u"LEVEL 5 TIMED UNLOCKED"}, {959, u"LEVEL 5 DEFENCE UNLOCKED"},
    {391, u"LEVEL 5 SURVIVAL UNLOCKED"}, {673, u"LEVEL 6 TIMED UNLOCKED"}, {523, u"LEVEL 6 DEFENCE UNLOCKED"},
    {873, u"NEW CHALLENGE UNLOCKED"}, {466, u"CO-OP ARENA 1 UNLOCKED"}, {16, u"CO-OP ARENA 2 UNLOCKED"},
    {557, u"CO-OP ARENA 3 UNLOCKED"}, {853, u"CO-OP ARENA 4 UNLOCKED"}, {431, u"CO-OP ARENA 5 UNLOCKED"},
    {44, u"CO-OP ARENA 6 UNLOCKED"}, {591, u"VERSUS ARENAS UNLOCKED"}, {882, u"NEW CO-OP MODE UNLOCKED"},
    {21, u"ALL CO-OP MODES UNLOCKED"}, {306, u"COLOUR FILTER: OLD FILM"}, {586, u"COLOUR FILTER: BLOOD MOON"},
    {698, u"COLOUR FILTER: NIGHT VISION"}, {97, u"COLOUR FILTER: SEPIA"}, {209, u"COLOUR FILTER: COLD STEEL"},
    {950, u"NEW MUSIC TRACK UNLOCKED"}, {299, u"ALL MUSIC TRACKS UNLOCKED"}, {904, u"GALLERY: CHARACTER RENDERS"},
    {650, u"GALLERY: THE SUPER ZOMBIE"}, {414, u"GALLERY: ARENA CONCEPTS"}, {75, u"GALLERY: WEAPON CONCEPTS"},
    {149, u"GALLERY: ZOMBIE CONCEPTS"}, {618, u"GALLERY: PROPS AND CLUTTER"}, {90, u"GALLERY: EARLY SKETCHES"},
    {680, u"BIOGRAPHIES UNLOCKED"},
};

// ----- The pages around play and the last front-end pages, English in every language until they are
// translated: loading, leaderboards (the filter's level, mode and difficulty names and the three views), score
// upload, high-score entry, music player (the eight track names) and the unlock notices' page.
const SelectionText PLAY_PAGE_TEXTS[] = {
    // Loading.
    {382, u"LOADING..."}, {561, u"LOADING CASUAL GAME..."},
    // Leaderboards: title, views, the filter's levels, modes and difficulties.
    {416, u"LEADERBOARDS"}, {162, u"GLOBAL"}, {607, u"FRIENDS"}, {372, u"AROUND ME"},
    {338, u"THE YARD"}, {532, u"THE MALL"}, {539, u"THE DOCKS"}, {564, u"THE FARM"}, {652, u"THE SCHOOL"},
    {794, u"THE SUBWAY"}, {576, u"THE FACTORY"}, {31, u"THE HOSPITAL"}, {457, u"THE STADIUM"},
    {484, u"THE CHURCHYARD"}, {918, u"THE AIRFIELD"}, {392, u"THE LAB"},
    {665, u"FREE"}, {757, u"TIMED"}, {291, u"DEFENCE"}, {197, u"SURVIVAL"}, {748, u"NORMAL"}, {890, u"EXTREME"},
    // Score upload.
    {286, u"UPLOADING SCORE"}, {483, u"SENDING YOUR BEST SCORE..."}, {141, u"/X SKIP"},
    // High-score entry.
    {616, u"NEW HIGH SCORE"}, {863, u"ENTER YOUR INITIALS"}, {225, u"/U /D CHANGE   /X NEXT   /O BACK"},
    // Music player: title, heading, play row, footer and the tracks.
    {110, u"MUSIC PLAYER"}, {148, u"TRACK"}, {426, u"PLAY"}, {378, u"/U /D CHOOSE   /L /R TRACK   /X PLAY   /O BACK"},
    {724, u"MAIN THEME"}, {692, u"GRAVE SHIFT"}, {158, u"SUBURBAN SPRAWL"}, {311, u"DRIVE-IN DREAD"},
    {752, u"BOOTS AND BRAINS"}, {667, u"LAB RATS"}, {138, u"LAST STAND"}, {342, u"DAWN"},
    // Unlock notices.
    {377, u"UNLOCKED!"}, {577, u"/X CONTINUE"},
};
// ----- End of the pages around play.
// ----- The end-of-level pages' words, English in every language until they are translated: the results page,
// the versus game-over page and the tutorial result page (icon codes drawn as buttons).
const SelectionText RESULTS_TEXTS[] = {
    {192, u"GAME OVER"}, {760, u"/X CONTINUE   /O PLAY AGAIN"}, {729, u"COMBOS"}, {167, u"ZOMBIES"},
    {446, u"SCORE"}, {771, u"BEST SCORE"}, {26, u"ZOMBIES KILLED"}, {810, u"WAVES"},
    {467, u"PLAYER 1"}, {874, u"PLAYER 2"}, {754, u"WINNER!"}, {933, u"LOSER"}, {223, u"DRAW"},
    {417, u"TUTORIAL OVER"}, {684, u"TUTORIAL"}, {287, u"NOT PASSED THIS TIME"}, {400, u"/X TRY AGAIN   /O QUIT"},
    {608, u"EVERY TUTORIAL PASSED!"}, {888, u"/X CONTINUE"}, {235, u"TUTORIAL PASSED!"},
    {961, u"/X CONTINUE   /O QUIT"},
};
// ----- End of the end-of-level pages' words.

// ----- The HUD's script texts, by text number (a level script shows one by kiScriptTextID), and the wave
// text's word.
const SelectionText HUD_SCRIPT_TEXTS[] = {
    {295, u"KILL THEM ALL"}, {764, u"Move with the left stick"}, {716, u"Aim with the right stick"},
    {119, u"Pick up the weapon on the marker"}, {298, u"Fire to shoot the zombies"},
    {770, u"Swing the bat to knock them back"}, {706, u"Throw dynamite to clear a crowd"},
    {147, u"Watch your health in the corner"}, {336, u"Collect the health pick-up"},
    {540, u"Keep moving or they will surround you"}, {871, u"Rushers are fast: stay clear"},
    {455, u"Scaredy-cats run from you"}, {29, u"Exploders burst when shot"}, {554, u"Shoot the barrel to blow it up"},
    {861, u"Chain your kills for a combo"}, {449, u"Combos raise your multiplier"},
    {34, u"A higher multiplier, a higher score"}, {583, u"Kill twenty zombies"}, {893, u"Kill ten with the bat"},
    {61, u"Set the remote dynamite"}, {369, u"Now set it off"}, {946, u"Press the switch to start the trap"},
    {512, u"Protect her at all costs"}, {70, u"Keep the zombies off the chair"},
    {356, u"Survive until the clock runs out"}, {941, u"The next wave is coming"}, {515, u"Here they come!"},
    {98, u"Reload before they close in"}, {397, u"The shotgun clears a crowd"},
    {833, u"The chainsaw never needs reloading"}, {643, u"The gatling gun spins up first"},
    {184, u"Mow them down with the lawnmower"}, {239, u"The Uzi sprays them all"}, {835, u"Grab the power-up"},
    {639, u"Rampage! Nothing can hurt you"}, {173, u"Your protection is wearing off"},
    {249, u"Lure them into the fire"}, {809, u"Fire spreads from cell to cell"}, {603, u"Stand clear of the blast"},
    {626, u"The laser cuts through everything"}, {847, u"Dance them to death"}, {253, u"Call in the bombing run"},
    {168, u"The UFO has arrived"}, {659, u"Look to the light"}, {822, u"Find the weapon on your compass"},
    {232, u"Follow the arrow to the objective"}, {186, u"Head for the marker"}, {620, u"Well done!"},
    {789, u"Excellent work!"}, {351, u"That's the way!"}, {72, u"Keep it up!"}, {522, u"Nearly there!"},
    {931, u"Just a few more"}, {374, u"Last one!"}, {58, u"Time is running out"}, {502, u"Ten seconds left"},
    {962, u"Hold on!"}, {410, u"Do not let them touch you"}, {83, u"Their breath is poison"},
    {856, u"Get out of the gas cloud"}, {559, u"Kick the bomb away"}, {46, u"Kick the teddy into the crowd"},
    {434, u"Use the bait to draw them off"}, {877, u"The brain gun lures them in"},
    {535, u"Save your dynamite for a crowd"}, {19, u"Proximity mines wait for them"},
    {470, u"Remote dynamite goes off when you say"}, {905, u"Watch your step"}, {568, u"The arena is yours"},
    {134, u"Clear the arena"}, {345, u"No zombie left standing"}, {749, u"Break their ranks"},
    {672, u"Earn the bronze medal"}, {161, u"Earn the silver medal"}, {309, u"Earn the gold medal"},
    {734, u"Beat the developers' score"}, {690, u"A new record!"}, {124, u"Try again"}, {288, u"You can do better"},
    {379, u"Game over, man"}, {53, u"The tutorial is over"}, {507, u"On to the next lesson"},
    {954, u"This is the last lesson"}, {349, u"Remember what you learnt"}, {79, u"Everything at once"},
    {521, u"Two players, one arena"}, {937, u"Help your partner"}, {384, u"Beat your partner's score"},
    {100, u"Share the pick-ups"}, {655, u"Revive together"}, {826, u"Stay together"},
    {227, u"Split up and cover both sides"}, {194, u"Watch the rain"}, {634, u"The lights are out"},
    {843, u"Use your light"}, {259, u"The night is long"}, {166, u"Defend the teddy"}, {593, u"Keep her safe"},
    {817, u"The end is near"}, {604, u"Good luck!"}, {567, u"WAVE"},
};
// ----- End of the HUD's script texts.

// The lock hints of the level entries, by entry (level x 4 + mode).
const uint32_t SELECTION_LOCK_HINTS[48] = {
    617, 625, 121, 220, 544, 212, 68,  585, 307, 340, 647, 251, 787, 208, 256, 538,
    335, 274, 566, 146, 269, 537, 154, 923, 773, 131, 495, 201, 726, 82,  270, 565,
    150, 43,  536, 951, 661, 957, 118, 747, 248, 886, 943, 645, 265, 812, 187, 7};

// The hint of a closed level entry: level 1 and the survival modes of levels 2 to 6 are open from the start, the
// other modes of levels 2 to 6 open by play on the level before, levels 7 to 12 are not open yet.
bool selectionLockHint(uint32_t number, std::u16string* text) {
    static const char16_t* const MODES[4] = {u"FREE", u"TIMED", u"DEFENCE", u"SURVIVAL"};
    for (uint32_t entry = 0; entry < 48; entry++) {
        if (SELECTION_LOCK_HINTS[entry] != number) {
            continue;
        }
        const uint32_t level = entry / 4 + 1;
        if (level == 1 || (level <= 6 && entry % 4 == 3)) {
            *text = u"OPEN FROM THE START";
        } else if (level <= 6) {
            *text = u"PLAY LEVEL ";
            *text += (char16_t)(u'0' + level - 1);
            *text += u" ";
            *text += MODES[entry % 4];
            *text += u" TO UNLOCK";
        } else {
            *text = u"THIS LEVEL IS NOT OPEN YET";
        }
        return true;
    }
    return false;
}

// ----- The pick-ups' floating texts (each below 64 units); the time bonus's takes its seconds.
const SelectionText PICKUP_TEXTS[] = {
    {866, u"MULTIPLIER"}, {254, u"HEALTH"}, {293, u"DYNAMITE"}, {624, u"SPEED UP"}, {687, u"AMMO"},
    {922, u"RAMPAGE!"}, {241, u"+%d SECONDS"}, {55, u"DEFENCE HEALTH"}, {51, u"DYNAMITE UPGRADE"},
    {629, u"BIGGER BLASTS"},
};
// -----

// Every table of English words above, in lookup order: a new screen's words join as one more row here.
const std::span<const SelectionText> ENGLISH_TABLES[] = {
    SELECTION_TEXTS, STARTUP_TEXTS,    VIEWER_TEXTS,  MENU_PAGE_TEXTS,  HUD_PANEL_TEXTS, HUD_COMBO_TEXTS,
    HUD_SCORE_TEXTS, PLAY_PAGE_TEXTS,  RESULTS_TEXTS, HUD_SCRIPT_TEXTS, PICKUP_TEXTS,
};

// The placeholder word of each language.
const char* const PLACEHOLDERS[StringTables::LANGUAGE_COUNT] = {"Text", "Texte", "Testo", "Text", "Texto"};

std::vector<std::string> searchIdentifiers() {
    std::vector<std::string> identifiers;
    for (uint64_t i = 0; i < StringTables::TEXT_COUNT; i++) {
        const uint64_t low = (i << 32) / StringTables::TEXT_COUNT;
        const uint64_t high = ((i + 1) << 32) / StringTables::TEXT_COUNT;
        for (uint32_t suffix = 0;; suffix++) {
            char name[32];
            snprintf(name, sizeof(name), "text%u_%u", (unsigned)i, suffix);
            const uint64_t key = cTkStringTable::HashId(name);
            if (key >= low && key < high) {
                identifiers.push_back(name);
                break;
            }
        }
    }
    return identifiers;
}

void putWord(std::string* file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) {
        (*file)[at + (size_t)i] = (char)(value >> (8 * i));
    }
}

} // namespace

std::vector<uint32_t> StringTables::doubleNumbers() {
    std::vector<int> claims(TEXT_COUNT, 0);
    std::vector<uint32_t> doubles;
    const auto claim = [&](uint32_t number) {
        if (number < TEXT_COUNT && ++claims[number] == 2) {
            doubles.push_back(number);
        }
    };
    for (const Text& known : TEXTS) {
        claim(known.number);
    }
    for (std::span<const SelectionText> table : ENGLISH_TABLES) {
        for (const SelectionText& known : table) {
            claim(known.number);
        }
    }
    for (uint32_t number : SELECTION_LOCK_HINTS) {
        claim(number);
    }
    return doubles;
}

const std::string& StringTables::identifier(uint32_t number) {
    static const std::vector<std::string> identifiers = searchIdentifiers();
    return identifiers.at(number);
}

std::u16string StringTables::text(int language, uint32_t number) {
    for (const Text& known : TEXTS) {
        if (known.number == number) {
            return known.texts[language];
        }
    }
    for (std::span<const SelectionText> table : ENGLISH_TABLES) {
        for (const SelectionText& known : table) {
            if (known.number == number) {
                return known.english;
            }
        }
    }
    std::u16string hint;
    if (selectionLockHint(number, &hint)) {
        return hint;
    }
    std::u16string placeholder;
    for (const char* at = PLACEHOLDERS[language]; *at != 0; at++) {
        placeholder += (char16_t)*at;
    }
    placeholder += u' ';
    for (char digit : std::to_string(number)) {
        placeholder += (char16_t)digit;
    }
    return placeholder;
}

bool StringTables::encode(const std::vector<std::u16string>& texts, std::string* file) {
    const size_t n = texts.size();
    if (n > TEXT_COUNT) {
        std::fprintf(stderr, "vrdx_content: %zu texts, but identifiers for %u\n", n, (unsigned)TEXT_COUNT);
        return false;
    }
    file->assign(8 + 8 * n, '\0');
    putWord(file, 0, (uint32_t)n);
    uint32_t previousKey = 0;
    for (size_t i = 0; i < n; i++) {
        const uint32_t key = cTkStringTable::HashId(identifier((uint32_t)i).c_str());
        if (i > 0 && key <= previousKey) {
            std::fprintf(stderr, "vrdx_content: string keys out of order at %zu\n", i);
            return false;
        }
        previousKey = key;
        putWord(file, 8 + 4 * i, key);
        putWord(file, 8 + 4 * n + 4 * i, (uint32_t)(file->size() - 4 * n));
        for (char16_t unit : texts[i]) {
            *file += (char)(unit & 0xFF);
            *file += (char)(unit >> 8);
        }
        *file += std::string(2, '\0');
        if (file->size() > HEAP_SIZE) {
            std::fprintf(stderr, "vrdx_content: a string table passes the %zu-byte heap\n", HEAP_SIZE);
            return false;
        }
    }
    return true;
}

bool StringTables::write(const std::string& root, int* fileCount) {
    // A number worded twice would show whichever block is read first.
    const std::vector<uint32_t> doubles = doubleNumbers();
    for (uint32_t number : doubles) {
        std::fprintf(stderr, "vrdx_content: text %u is worded twice\n", (unsigned)number);
    }
    if (!doubles.empty()) {
        return false;
    }
    const std::string folder = root + FOLDER;
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "vrdx_content: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
        return false;
    }
    for (int language = 0; language < LANGUAGE_COUNT; language++) {
        std::vector<std::u16string> texts;
        for (uint32_t number = 0; number < TEXT_COUNT; number++) {
            texts.push_back(text(language, number));
        }
        std::string file;
        if (!encode(texts, &file)) {
            return false;
        }
        const std::string path = folder + "/" + LANGUAGES[language] + ".lng";
        if (!writeContentFile(path, file)) {
            return false;
        }
        (*fileCount)++;
    }
    return true;
}

} // namespace VRDX::Tools
