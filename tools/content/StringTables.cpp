#include "tools/content/StringTables.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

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
    {769, {u"QUIT GAME", u"QUITTER LA PARTIE", u"ESCI DALLA PARTITA", u"SPIEL BEENDEN", u"SALIR DE LA PARTIDA"}},
    {700, {u"QUIT TUTORIAL", u"QUITTER LE TUTORIEL", u"ESCI DAL TUTORIAL", u"TUTORIAL BEENDEN", u"SALIR DEL TUTORIAL"}},
    {854, {u"RESET PROGRESS", u"EFFACER LA PROGRESSION", u"AZZERA I PROGRESSI", u"FORTSCHRITT L\u00d6SCHEN",
           u"BORRAR EL PROGRESO"}},
    {801, {u"CREDITS", u"CR\u00c9DITS", u"RICONOSCIMENTI", u"MITWIRKENDE", u"CR\u00c9DITOS"}},
    {188, VRDX_EVERY_LANGUAGE(u"/L /R  Louder or quieter sound effects")},
    {273, VRDX_EVERY_LANGUAGE(u"/L /R  Louder or quieter music")},
    {52, VRDX_EVERY_LANGUAGE(u"/L /R  How far the mouse moves your aim")},
    {66, VRDX_EVERY_LANGUAGE(u"/L /R  Play with keyboard and mouse or a gamepad")},
    {267, VRDX_EVERY_LANGUAGE(u"/X SELECT   /O BACK")},
    {62, VRDX_EVERY_LANGUAGE(u"Erase every level, medal and score?\nThe options stay as they are.")},
    {471, VRDX_EVERY_LANGUAGE(u"Quit this game?\nThe score of this game is lost.")},
    {545, VRDX_EVERY_LANGUAGE(u"Are you sure you want to quit?")},
    {421, VRDX_EVERY_LANGUAGE(u"Harder games score more: every medal is open above casual")},
    {215, VRDX_EVERY_LANGUAGE(u"Casual games are gentler: only the bronze medal can be won")},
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
    {190, VRDX_EVERY_LANGUAGE(u"WEAPON CRATE")},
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
    {552, VRDX_EVERY_LANGUAGE(u"BASEBALL BAT")},
    {653, VRDX_EVERY_LANGUAGE(u"CRICKET BAT")},
    {14, VRDX_EVERY_LANGUAGE(u"CHAINSAW")},
    {530, VRDX_EVERY_LANGUAGE(u"LAWNMOWER")},
    {897, VRDX_EVERY_LANGUAGE(u"TORCH")},
    {660, VRDX_EVERY_LANGUAGE(u"FLAMETHROWER")},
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
