/*
 * Checks how message handlers count, indent, cut and deliver texts, and when a debug log is
 * created. Finished text goes through Write, which RecordingHandler overrides to capture exactly
 * what a real destination would get. The default handler is one pointer shared by the process, so
 * a test that creates one deletes it before creating the next.
 */
#include "foundation/message_handler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "foundation/file_layer.h"
#include "tests/support/scratch_directory.h"

namespace {

// Keeps everything it is given, to observe what the base classes write.
class RecordingHandler : public BASE_MESSAGE_HANDLER {
 public:
  void Write(const char* text) override { written += text; }
  std::string written;
};

class MessageHandlerTest : public ::testing::Test {
 protected:
  ScratchDirectory dir_;
  POOL pool_{8192};
};

TEST_F(MessageHandlerTest, NoMessageHandlerCountsAndWritesNothing) {
  NO_MESSAGE_HANDLER* handler = new (&pool_) NO_MESSAGE_HANDLER;
  handler->Error("e %d", 1);
  handler->Warning("w");
  handler->Info("i");
  EXPECT_EQ(handler->Errors(), 1);
  EXPECT_EQ(handler->Warnings(), 1);
  // Infos count towards the total as well: 1 error + 1 warning + 1 info.
  EXPECT_EQ(handler->Total(), 3);
  handler->SetIndent(3);
  handler->Reset();
  EXPECT_EQ(handler->Total(), 0);
  EXPECT_EQ(handler->GetIndent(), 0);
  delete handler;
}

TEST_F(MessageHandlerTest, IndentationIsFourSpacesPerLevelUpTo64) {
  RecordingHandler handler;
  handler.SetIndent(2);
  handler.Error("x\n");
  EXPECT_EQ(handler.written, "        x\n");
  handler.written.clear();
  // Level 70 is written as level 64, hence 64 * 4 = 256 spaces.
  handler.SetIndent(70);
  handler.Warning("y");
  EXPECT_EQ(handler.written, std::string(256, ' ') + "y");
  handler.written.clear();
  handler.Printf("plain");  // neither counted nor indented
  EXPECT_EQ(handler.written, "plain");
  EXPECT_EQ(handler.Total(), 2);
  handler.ResetIndent();
  // The level is 0 here, so going down wraps to 65535 and going up again returns to 0.
  handler.DecreaseIndent();  // 16-bit arithmetic
  EXPECT_EQ(handler.GetIndent(), 65535);
  handler.IncreaseIndent();
  EXPECT_EQ(handler.GetIndent(), 0);
}

TEST_F(MessageHandlerTest, TextsAreCutTo1023Characters) {
  RecordingHandler handler;
  handler.Info("%s", std::string(2000, 'c').c_str());
  EXPECT_EQ(handler.written, std::string(1023, 'c'));
}

TEST_F(MessageHandlerTest, FileHandlerWritesCrLfAndIndents) {
  FILE_BASED_MESSAGE_HANDLER* handler = new (&pool_) FILE_BASED_MESSAGE_HANDLER("log.txt");
  handler->SetIndent(2);
  handler->Error("Error at %d\n", 7);
  // Deleting the handler gives its pool memory back, and the file is read only after that; level 2
  // gives 8 spaces, and \n arrives as \r\n.
  delete handler;
  EXPECT_EQ(pool_.Used(), 0);
  EXPECT_EQ(ScratchDirectory::ReadFile("log.txt"), "        Error at 7\r\n");
}

TEST_F(MessageHandlerTest, DebugLogHoldsEachFinishedMessage) {
  ScratchDirectory::WriteFile("d.LOG", "old content");
  CreateDebugMessageHandler(&pool_, "d.LOG");
  DefaultMessageHandler->Info("one\n");
  EXPECT_EQ(ScratchDirectory::ReadFile("d.LOG"), "one\r\n");
  // Info completes its message in one call; a message built from pieces reaches the file only at
  // EndMessage.
  DefaultMessageHandler->BeginMessage(kMessageWarning);
  DefaultMessageHandler->Printf("two");
  EXPECT_EQ(ScratchDirectory::ReadFile("d.LOG"), "one\r\n");  // not finished yet
  DefaultMessageHandler->EndMessage();
  EXPECT_EQ(ScratchDirectory::ReadFile("d.LOG"), "one\r\ntwo");
  DeleteDefaultMessageHandler();
  EXPECT_EQ(DefaultMessageHandler, nullptr);
}

TEST_F(MessageHandlerTest, DebugLogOnlyWithTheFlagFile) {
  CreateLibraryMessageHandler(&pool_, "velmora.LOG");
  DefaultMessageHandler->Info("discarded\n");
  DeleteDefaultMessageHandler();
  EXPECT_FALSE(ScratchDirectory::Exists("velmora.LOG"));

  ASSERT_EQ(mkdir("lcl", 0777), 0);
  // The flag file may be empty: its presence alone turns the log on.
  ScratchDirectory::WriteFile("lcl/debug.flg", "");
  CreateLibraryMessageHandler(&pool_, "velmora.LOG");
  DefaultMessageHandler->Info("kept\n");
  DeleteDefaultMessageHandler();
  EXPECT_EQ(ScratchDirectory::ReadFile("velmora.LOG"), "kept\r\n");
  EXPECT_EQ(pool_.Used(), 0);
}

}  // namespace
