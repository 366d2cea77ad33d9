#include "front/make_path.h"

#include <cstring>

#include "foundation/bounded_text.h"
#include "foundation/text_utilities.h"

bool IsDirectorySeparator(char c) { return c == '\\' || c == '/'; }

int16_t IsRelativePath(const char* path) {
  if (IsDirectorySeparator(path[0])) return 0;
  return path[0] != 0 && path[1] == ':' ? 0 : 1;
}

char* MakePath(const char* name, const char* directory, char* output) {
  if (IsRelativePath(name) == 0) {
    CopyBounded(output, name, kMakePathBuffer - 1);
    return output;
  }
  CopyBounded(output, directory, kMakePathBuffer - 1);
  // A directory of 259 characters leaves no room for the backslash; the name is then cut away
  // entirely, as every result that does not fit is cut.
  AppendPathSeparator(output, kMakePathBuffer, false);
  const size_t used = std::strlen(output);
  CopyBounded(output + used, name, static_cast<uint32_t>(kMakePathBuffer - 1 - used));
  return output;
}
