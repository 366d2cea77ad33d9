// Input and output helpers of the ntdsdata data-file commands.
#include "tools/ntdsdata/source_lines.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/c_locale.h"
#include "foundation/file_layer.h"

// Lines are appended to what the vector already holds, while numbering starts at 1 on each call.
// An empty file succeeds and adds none.
bool ReadSourceLines(const std::string& path, std::vector<SourceLine>* lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream whole;
  whole << in.rdbuf();
  if (in.bad()) return false;
  const std::string text = whole.str();
  size_t start = 0;
  int number = 1;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are kept so that numbers match the file: "a", CR LF, LF, "b" gives 1 "a", 2 ""
    // and 3 "b".
    lines->push_back({number++, line});
    start = end + 1;
  }
  return true;
}

// Returning the exit code lets a command report and stop in one return statement.
int LineError(const std::string& path, int line, const std::string& message) {
  std::fprintf(stderr, "ntdsdata: %s:%d: %s\n", path.c_str(), line, message.c_str());
  return 2;
}

int InputError(const std::string& message) {
  std::fprintf(stderr, "ntdsdata: %s\n", message.c_str());
  return 2;
}

std::string PartialName(const std::string& output) { return output + ".partial"; }

bool MoveIntoPlace(const std::string& partial, const std::string& output) {
  // The file layer maps names before it opens them, so the rename must see the same paths.
  char from[kMaxPathBuffer];
  // Two buffers, because both mapped names must exist at once for the rename.
  char to[kMaxPathBuffer];
  const char* mappedFrom = MapFileName(from, partial.c_str());
  const char* mappedTo = MapFileName(to, output.c_str());
  if (mappedFrom != nullptr && mappedTo != nullptr && std::rename(mappedFrom, mappedTo) == 0) {
    return true;
  }
  FileDelete(partial.c_str());
  return false;
}

// The value is written only on success, so a caller must not read it after false. A leading space
// is refused before parsing.
bool ParseCount(const std::string& text, int* value) {
  int32_t parsed;
  if (text.empty() || text[0] == ' ' || !ParseInt32(text.c_str(), parsed)) return false;
  *value = parsed;
  return true;
}
