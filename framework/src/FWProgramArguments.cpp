/*
 * Prints a program's usage text and decides from its command line whether it may run.
 * FWCheckArguments goes over the words twice, first for a help request and then for words to
 * refuse, and returns the answer main acts on. Both outcomes that end the program print the same
 * usage, help to out and a refusal to err.
 */
#include "framework/src/FWProgramArguments.h"

#include <cstring>

// The command-script language, the same for every framework program (PApplicationScript.h).
static const char SCRIPT_TEXT[] =
    "A command script (@file, the first argument) replaces the normal frame: each frame runs one command,\n"
    "and the program ends at the script's end (exit code 0), at Quit() (0), or at a command that is unknown,\n"
    "badly formed or fails (1). A script that cannot be read ends the program at once (1). Commands are\n"
    "separated by white space; their names are compared without regard to case.\n"
    "  Animate(seconds)   moves time on by that many seconds and runs one update; a script's only clock\n"
    "  RenderFrame(file)  draws a frame; with a file name, saves it as a 24-bit BMP file\n"
    "  Keypress(c)        hands the application the first character between the parentheses for one\n"
    "                     frame's key check (Keypress(Return) hands over 'R'), and the text whole\n"
    "  Mousepress(x,y)    a left-button press at pixel x,y, without motion, for one frame's key check\n"
    "  StartFrame()       nothing\n"
    "  CollectProfile()   nothing\n"
    "  Quit()             ends the program\n"
    "Environment: VRDX_WORKERS=n sets the engine's worker threads (0 to 64, 0 for none; one per processor by\n"
    "default); a script draws the same frames with any number.\n";

// The program name goes in twice, once for each usage line; the shared script text sits between
// the program's own description and its keys.
void FWPrintUsage(FILE* out, const FWProgramUsage& usage) {
    std::fprintf(out, "Usage: %s %s\n       %s --help\n\n%s\n%s\nKeys:\n%s", usage.program, usage.synopsis,
                 usage.program, usage.description, SCRIPT_TEXT, usage.keys);
}

// Returns the bad-arguments answer itself, so a caller can report and leave in one statement.
static int refuse(const FWProgramUsage& usage, FILE* err, const char* what, const char* word) {
    std::fprintf(err, "%s: %s %s\n", usage.program, what, word);
    FWPrintUsage(err, usage);
    return FW_ARGUMENTS_BAD;
}

int FWCheckArguments(int argc, char** argv, const FWProgramUsage& usage, FILE* out, FILE* err) {
    // This pass comes first so that help wins over a bad word anywhere: "-x --help" prints the
    // usage and answers 0.
    for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            FWPrintUsage(out, usage);
            return FW_ARGUMENTS_HELP;
        }
    }
    int words = 0;
    for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        const char* word = argv[i];
        // A lone "-" is no option; it counts as a plain word below.
        if (word[0] == '-' && word[1] != '\0') {
            return refuse(usage, err, "unknown option", word);
        }
        if (word[0] == '@' && i == 1) {
            continue;
        }
        // A late "@" word is refused before the count rises. With usage.words 1, "@s a b" skips
        // @s, accepts a as word 1 and refuses b as word 2.
        if (word[0] == '@' || ++words > usage.words) {
            return refuse(usage, err, "unexpected argument", word);
        }
    }
    return FW_ARGUMENTS_RUN;
}
