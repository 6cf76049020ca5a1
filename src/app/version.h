// The program's version as --version prints it: the release number, and the commit when the
// program was built from a git checkout ("1.0.0 (commit 0123456789ab)").
#pragma once

const char* QuorvaneVersion();
