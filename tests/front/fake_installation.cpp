/*
 * Lays out the files a front installation needs and reads back what the fake engines recorded. A
 * channel store comes from readable text written to disk and handed to ntdsdata in a child
 * process, while an engine is a copied library file with an optional script beside it. Relative
 * paths resolve against the current directory, so it must stay the same from laying out the
 * installation to taking the trace.
 */
#include "tests/front/fake_installation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

const std::string kFakeEngine = NTDS_FAKE_ENGINE;
const std::string kIncompleteFakeEngine = NTDS_INCOMPLETE_FAKE_ENGINE;

namespace {
const std::string kTool = NTDS_NTDSDATA;
const char* const kTraceFile = "fake_trace.txt";
}  // namespace

FakeInstallation::FakeInstallation(const std::string& directory) : directory_(directory) {
  std::filesystem::create_directories(directory_);
}

void FakeInstallation::WriteChannelFile(const std::string& ini) const {
  const std::string source = directory_ + "/CHANNEL.ini";
  ScratchDirectory::WriteFile(source, ini);
  const ChildResult result =
      RunProgram(kTool, {"store", "build", directory_ + "/CHANNEL.DAT", source});
  // A failure here returns from this function alone; the calling test runs on with whatever store
  // is there.
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

void FakeInstallation::AddEngine(const std::string& channelDirectory, const std::string& script,
                                 const std::string& library, const std::string& name) const {
  const std::string target = directory_ + "/" + channelDirectory;
  std::filesystem::create_directories(target);
  // Separate copies are separate files to the loader, so two channels using one engine build do
  // not share its static data.
  std::filesystem::copy_file(library, target + "/" + name,
                             std::filesystem::copy_options::overwrite_existing);
  if (!script.empty()) ScratchDirectory::WriteFile(target + "/script.txt", script);
}

std::vector<std::string> TakeTrace() {
  std::vector<std::string> lines;
  std::istringstream text(ScratchDirectory::ReadFile(kTraceFile));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // Removing the file makes the next call return just the lines written after this one.
  std::remove(kTraceFile);
  return lines;
}

std::vector<std::string> Filter(const std::vector<std::string>& lines, const std::string& text) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) kept.push_back(line);
  }
  return kept;
}
