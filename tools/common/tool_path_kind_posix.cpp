#include "tools/common/tool_path_kind.h"

PathKind ExamineToolPath(const char* path, bool* isLink) { return ExaminePath(path, isLink); }
