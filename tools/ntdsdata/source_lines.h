// Input and output helpers of the ntdsdata data-file commands: source text read as numbered
// lines, error messages that name the file and line, and output that appears under its name only
// when it is complete.
#pragma once

#include <string>
#include <vector>

struct SourceLine {
  int number;  // 1-based
  std::string text;
};

// Reads a text file as lines (LF or CR LF ends; a last line without one counts). False when the
// file cannot be read.
bool ReadSourceLines(const std::string& path, std::vector<SourceLine>* lines);

// "ntdsdata: PATH:LINE: MESSAGE" on standard error; answers the exit code 2.
int LineError(const std::string& path, int line, const std::string& message);
// "ntdsdata: MESSAGE" on standard error; answers the exit code 2.
int InputError(const std::string& message);

// The name a command writes its output under until the output is complete.
std::string PartialName(const std::string& output);
// Renames the complete output into place; false (with the partial file removed) on failure.
bool MoveIntoPlace(const std::string& partial, const std::string& output);

// Reads a whole decimal number of int range; false for anything else.
bool ParseCount(const std::string& text, int* value);
