// Zelk: a font editor.
#include "app/zelkcross.h"

int main(int argc, char** argv) { return ZELKCROSS::RUN(argc, argv); }
