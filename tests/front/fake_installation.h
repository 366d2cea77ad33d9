// Lays out a front installation in the current directory for the tests of the front and the test
// driver: CHANNEL.DAT built with ntdsdata from readable [section] and key=value text, and channel
// directories holding a copy of a fake engine library and its script.
#pragma once

#include <string>
#include <vector>

// The built fake engines: complete, and lacking GetNtdsSchemaXml and
// GetNtdsAggregateMessageEntry.
extern const std::string kFakeEngine;
extern const std::string kIncompleteFakeEngine;

class FakeInstallation {
 public:
  // The installation directory, made in the current directory.
  explicit FakeInstallation(const std::string& directory = "KORVANE");

  const std::string& Directory() const { return directory_; }

  // Builds CHANNEL.DAT from the text; a text that ntdsdata refuses fails the test.
  void WriteChannelFile(const std::string& ini) const;
  // A copy of the library in the channel directory (relative to the installation directory),
  // under the name "libengine.so" unless given, and the script beside it unless empty.
  void AddEngine(const std::string& channelDirectory, const std::string& script,
                 const std::string& library = kFakeEngine,
                 const std::string& name = "libengine.so") const;

 private:
  std::string directory_;
};

// The lines the fake engines wrote to fake_trace.txt in the current directory, which is emptied.
std::vector<std::string> TakeTrace();
// Only the lines that contain the text.
std::vector<std::string> Filter(const std::vector<std::string>& lines, const std::string& text);
