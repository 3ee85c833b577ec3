#pragma once

#include <cstdio>

/*
===============================================================================

    FWProgramArguments

    What a framework program's command line asks before any window opens.
    A program describes itself in an FWProgramUsage (its name, the words it
    takes, what they mean and its keys); FWCheckArguments reads the words
    after the program name:

        --help, -h        the usage on out; the answer is 0 (end, success)
        -anything else    "<program>: unknown option -x" and the usage on
                          err; the answer is 2
        @file             the command script, only as the first word
        other words       at most usage.words of them (a scene file for the
                          viewer, none for the game); one more, or an "@"
                          word that is not the first, is refused like an
                          unknown option
        otherwise         FW_ARGUMENTS_RUN: the program goes on

    The usage text is the program's synopsis and description, then the
    command-script language shared by every framework program (the
    commands of PApplicationScriptProxy, what Keypress and Mousepress hand
    over), then the program's keys.

        int main(int argc, char** argv) {
            const int answer = FWCheckArguments(argc, argv, usage, stdout, stderr);
            if (answer != FW_ARGUMENTS_RUN) {
                return answer;
            }
            ...
        }

===============================================================================
*/
struct FWProgramUsage {
    const char* program = "";                   // the name the usage shows
    const char* synopsis = "";                  // the words after the name, e.g. "[@script] [scene]"
    int words = 0;                              // words the program takes besides "@script"
    const char* description = "";               // what the program does and what its words mean
    const char* keys = "";                      // its keys and mouse, and what a script's presses reach
};

constexpr int FW_ARGUMENTS_RUN = -1;
constexpr int FW_ARGUMENTS_HELP = 0;
constexpr int FW_ARGUMENTS_BAD = 2;

int FWCheckArguments(int argc, char** argv, const FWProgramUsage& usage, FILE* out, FILE* err);
void FWPrintUsage(FILE* out, const FWProgramUsage& usage);
