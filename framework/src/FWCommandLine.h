#pragma once

#include <vector>

/*
===============================================================================

    FWSplitCommandLine

    Splits a command line, or the text of an argument file, into words in
    place: the character that ends a word is overwritten with a zero and
    the answer points at the words inside the text.

    The text gets one slot more than it has space characters (tabs and
    newlines separate words but take no slot), and words beyond the slots
    are dropped: words separated only by tabs give a single word. Blanks
    (space, tab, newline) between words are skipped. A word that starts
    with a double quote runs, blanks included, to the next double quote. A
    word that runs into a double quote ends there, and the next word is
    read as quoted (ab"c d" gives ab and c d). A quoted word without its
    closing quote ends with the text.

        char text[] = "a \"b c\" d";
        std::vector<char*> words = FWSplitCommandLine(text);   // a, b c, d

===============================================================================
*/
std::vector<char*> FWSplitCommandLine(char* text);
