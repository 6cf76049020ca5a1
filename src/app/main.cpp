// The program's entry point.
#include "app/app.h"

int main(int argc, char** argv) { return QuorvaneMain(argc, argv); }
