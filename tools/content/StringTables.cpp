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
