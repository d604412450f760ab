// A model file that another program changed: telling it from the file that was read, the
// question before a save would replace it, and the reload as one undo step.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/edit/file_identity.h"
#include "core/edit/model_saving.h"
#include "core/formats/xsi/model_reader.h"
#include "core/formats/xsi/xsi_writer.h"
#include "edit_fixtures.h"
#include "support/scratch_folder.h"

namespace cme {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so it is flushed and closed when the statement ends, before a caller
// looks at the file's size or time. Binary mode keeps the length exact: "0123456789" is 10 bytes
// on every system.
void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Each way another program can leave the file, and whether it is still the one read.
TEST(FileIdentity, TellsAChangedFileFromTheOneRead) {
  const test::ScratchFolder scratch;
  const fs::path file = scratch.path() / "m.xsi";
  // One way to treat the file after it was identified; `same` is the answer StillTheSameFile must
  // give afterwards.
  struct Case {
    const char* what;
    std::function<void()> change;
    bool same;
  };
  // Runs the change and then puts the earlier write time back. Together with new text of equal
  // length (10 bytes before and after) this leaves neither size nor write time to tell the files
  // apart, so the identity has to rest on something more.
  const auto keepTime = [&file](const std::function<void()>& change) {
    const fs::file_time_type time = fs::last_write_time(file);
    change();
    fs::last_write_time(file, time);
  };
  const Case cases[] = {
      {"left alone", [] {}, true},
      {"read again", [&] { std::ifstream(file) >> std::noskipws; }, true},
      {"longer", [&] { Write(file, "0123456789!"); }, false},
      {"other bytes of the same length in the same tick",
       [&] { keepTime([&] { Write(file, "0123456780"); }); }, false},
      {"the same bytes written again later",
       [&] {
         // Here only the time differs: the bytes are equal to those that were identified. The five
         // seconds are added by hand, since two writes in quick succession could get the same time
         // on a file system with coarse ticks.
         Write(file, "0123456789");
         fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
       },
       false},
      {"removed", [&] { fs::remove(file); }, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh file, because the one before may have rewritten or removed it.
    // The identity is taken before the change, as a reader takes it on loading.
    Write(file, "0123456789");
    const std::optional<FileIdentity> read = IdentifyFile(file.string());
    ASSERT_TRUE(read) << c.what;
    EXPECT_EQ(read->size, 10u);
    c.change();
    EXPECT_EQ(StillTheSameFile(*read), c.same) << c.what;
  }
  // Where there is no file to identify the result is empty, which a caller must test before using
  // it.
  EXPECT_FALSE(IdentifyFile((scratch.path() / "none.xsi").string()));
  EXPECT_FALSE(IdentifyFile(scratch.path().string())) << "a folder is no model file";
}

// Plays the user at message boxes: questions are kept as "caption: text" and answered from the
// front of the queue. With the queue empty the answer is Cancel, so a question a test did not
// prepare for ends the save instead of passing unseen.
class FakeSaveMessages : public MessagePort {
 public:
  void ShowMessage(const std::string& text, const std::string&) override { shown.push_back(text); }
  Answer AskYesNoCancel(const std::string& text, const std::string& caption) override {
    asked.push_back(caption + ": " + text);
    const Answer a = answers.empty() ? Answer::Cancel : answers.front();
    if (!answers.empty()) answers.pop_front();
    return a;
  }
  std::vector<std::string> shown, asked;
  std::deque<Answer> answers;
};

// The save dialog returns `answer`, empty as if the user closed it, and notes the name it was
// opened with.
class FakeSaveFiles : public FileDialogPort {
 public:
  std::optional<std::string> OpenFileName(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> SaveFileName(const std::string&, const std::string&,
                                          const std::string& initialName) override {
    offered.push_back(initialName);
    return answer;
  }
  std::vector<std::string> offered;
  std::optional<std::string> answer;
};

// Two editors with one file: the second save no longer throws the first one away unasked.
class SaveOverAChangedFile : public ::testing::Test {
 protected:
  // Leaves `data_` holding "mine" together with the identity of the file as it was read, while the
  // disk already holds "theirs". Each test then starts at the moment before the second save.
  void SetUp() override {
    scratch_ = std::make_unique<test::ScratchFolder>();
    file_ = (scratch_->path() / "m.xsi").string();
    Model model;
    model.root.children.emplace_back("mine");
    ASSERT_TRUE(SaveFileXSI(model, file_));
    ASSERT_EQ(ReadModelFile(file_, data_).status, LoadStatus::Loaded);
    // Must come before the other editor's save. Taken after it, the identity would describe
    // "theirs", and the save would find nothing changed and ask nothing.
    data_.fileIdentity = IdentifyFile(file_);
    name_ = file_;
    // The other editor saves its own model there meanwhile.
    Model theirs;
    theirs.root.children.emplace_back("theirs");
    ASSERT_TRUE(SaveFileXSI(theirs, file_));
    data_.Modified = true;
  }
  SaveOutcome save() { return SaveModel(data_, name_, SavePorts{files_, messages_}); }
  // Reads the file into a model of its own, so the answer comes from the disk and not from
  // `data_`. The check is an EXPECT because ASSERT can only be used in functions that return void.
  std::string firstFrameOnDisk(const std::string& file) const {
    Model back;
    EXPECT_EQ(ReadModelFile(file, back).status, LoadStatus::Loaded);
    return back.root.children.empty() ? "" : back.root.children[0].name;
  }

  std::unique_ptr<test::ScratchFolder> scratch_;
  // `file_` stays the path both editors share; `name_` is the document's current name, which a
  // save under another name replaces.
  std::string file_, name_;
  DataHandler data_;
  FakeSaveMessages messages_;
  FakeSaveFiles files_;
};

TEST_F(SaveOverAChangedFile, CancelSavesNothing) {
  messages_.answers = {Answer::Cancel};
  EXPECT_EQ(save(), SaveOutcome::Cancelled);
  ASSERT_EQ(messages_.asked.size(), 1u);
  EXPECT_EQ(messages_.asked[0], std::string(kChangedOnDisk) + ": " + file_ + kChangedOnDiskText);
  EXPECT_EQ(firstFrameOnDisk(file_), "theirs");
  // Nothing was written, so the document must still count as changed, or its edits could be lost
  // on closing.
  EXPECT_TRUE(data_.Modified);
}

TEST_F(SaveOverAChangedFile, NoSavesUnderAnotherName) {
  messages_.answers = {Answer::No};
  const std::string other = (scratch_->path() / "mine.xsi").string();
  files_.answer = other;
  // Two dialogs follow each other: No to overwriting leads to the file dialog, whose answer
  // becomes the target. The shared file keeps "theirs" and the document goes on under the new
  // name.
  EXPECT_EQ(save(), SaveOutcome::Saved);
  EXPECT_EQ(files_.offered, std::vector<std::string>{file_});
  EXPECT_EQ(name_, other);
  EXPECT_EQ(firstFrameOnDisk(file_), "theirs");
  EXPECT_EQ(firstFrameOnDisk(other), "mine");
  EXPECT_FALSE(data_.Modified);
}

TEST_F(SaveOverAChangedFile, YesOverwritesAndTheNextSaveAsksNoMore) {
  messages_.answers = {Answer::Yes};
  EXPECT_EQ(save(), SaveOutcome::Saved);
  EXPECT_EQ(firstFrameOnDisk(file_), "mine");
  // A second edit and save. It passes without a question only if the first save stored the
  // identity of the file it had just written; with the old identity the editor would take its own
  // save for another program's. The queue is empty by now, so a question would give Cancel and
  // fail the next check.
  data_.Modified = true;
  EXPECT_EQ(save(), SaveOutcome::Saved);  // its own save is the file it knows now
  EXPECT_EQ(messages_.asked.size(), 1u);
  ASSERT_TRUE(data_.fileIdentity);
  EXPECT_TRUE(StillTheSameFile(*data_.fileIdentity));
}

// root -> A, B -> B1, C
void Build(Model& m, const std::string& secondName) {
  m.materials = {testing::Colored(0), testing::Colored(1)};
  m.root.children.emplace_back("A");
  m.root.children.emplace_back(secondName);
  m.root.children[1].children.emplace_back("B1");
  m.root.children.emplace_back("C");
  RefreshFrameAddresses(m.root);
}

// Reload replaces the whole model, so a selected frame's pointer has to be found again in the new
// tree. "B1" is found although its parent has another name there, so the match goes by place in
// the tree.
TEST(Reload, IsOneUndoStepThatKeepsTheSelectionWhereTheTreeMatches) {
  struct Case {
    const char* selected;  // a frame's name, or "" for the second material
    int reloadedChildren;  // of the reloaded root: 3 as before, or 1
    SelectionChange expected;
  };
  const Case cases[] = {
      {"B1", 3, SelectionChange::Found},  // the same place in the new tree
      {"C", 1, SelectionChange::Cleared},
      {"", 3, SelectionChange::Kept},
  };
  for (const Case& c : cases) {
    DataHandler h;
    Build(h, "B");
    Frame& chosen =
        std::string(c.selected) == "B1" ? h.root.children[1].children[0] : h.root.children[2];
    // An empty name selects material 1 instead of a frame; `chosen` is then C and stays unused.
    h.selected = *c.selected ? testing::FrameNode(chosen) : testing::MaterialNode(1);
    const Model before = testing::Snapshot(h);
    Model reloaded;
    Build(reloaded, "B renamed elsewhere");
    // With 1 only A is left, so C's place no longer exists and the selection has to be cleared.
    reloaded.root.children.resize(static_cast<std::size_t>(c.reloadedChildren));
    // Copied first, because the next step moves the reloaded model away.
    const Model expected = reloaded;

    const UndoResult result = h.Reload(std::move(reloaded));
    EXPECT_EQ(result.selection, c.expected) << c.selected;
    EXPECT_TRUE(result.rebuildTree && result.redraw3D && result.redraw2D);
    EXPECT_TRUE(testing::SameModel(h, expected)) << c.selected;
    EXPECT_FALSE(h.Modified) << "the model is the file's";
    EXPECT_EQ(h.undoList.size(), 1u);
    EXPECT_STREQ(UndoCaption(h.undoList[0]), "Reload");
    if (c.expected == SelectionChange::Found) {
      // The pointer must lead into the new tree; one kept from the old tree would dangle.
      EXPECT_EQ(h.selected.frame, &h.root.children[1].children[0]);
      EXPECT_EQ(h.selected.frame->selectState, 1) << "the marks follow it";
    }

    // The step holds the whole earlier model. Undoing it brings back content the file does not
    // have, hence the changed mark.
    h.Undo();
    EXPECT_TRUE(testing::SameModel(h, before)) << c.selected;
    EXPECT_TRUE(h.Modified) << "no longer what the file holds";
    h.Redo();
    EXPECT_TRUE(testing::SameModel(h, expected)) << c.selected;
  }
}

}  // namespace
}  // namespace cme
