// The library's identifiers for a C++ program that links OrvaneLib::OrvaneLib: the identifiers
// file compiles as C++ too, so such a program needs no C compiler.
#include "OrvaneLib_i.c"
