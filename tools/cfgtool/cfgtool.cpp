// cfgtool: reads and writes Tobrelfin configuration files.
#include <cstdio>

#include "tools/cfgtool/cfgtool_command.h"

int main(int argc, char** argv) { return RunCfgTool(argc, argv, stdout, stderr); }
