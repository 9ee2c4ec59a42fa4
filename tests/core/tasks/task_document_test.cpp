/*
 * Tests TaskDocument, which holds a task, the path it is saved under and a modified flag, and
 * calls subscribed listeners on a change. Each setter announces only when it changes something,
 * once per call. Entry edits also set the modified flag. The title, kind, path and ClearEntries
 * change the task without setting it.
 */
#include "tasks/task_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace corvane::tasks {
namespace {

// One row per entry edit: the edit to apply and the entry list expected afterwards.
struct Edit {
    const char* name;
    std::function<void(TaskDocument&)> apply;
    Entries entries;  // the entries after the edit
};

// A document with two entries, saved under a path, with a listener counting announcements.
struct Saved {
    TaskDocument document;
    int announced = 0;
    // Setup runs before Subscribe, so announced starts at 0 and counts only what a test does.
    Saved() {
        document.SetTask({"Photos", kDataBackup, {{"/a", "/b", 0}, {"/c", "/d", 1}}});
        document.SetPath("/tasks/photos.cvd");
        // The flag is cleared after SetTask and SetPath so that each test starts from a saved,
        // unmodified state.
        document.SetModified(false);
        document.Subscribe([this] { ++announced; });
    }
};

TEST(TaskDocument, EveryEntryEditMarksTheTaskModifiedAndIsAnnounced) {
    const Edit edits[] = {
        {"add",
         [](TaskDocument& d) {
             d.AddEntry({"/e", "/f", 1});
         },
         {{"/a", "/b", 0}, {"/c", "/d", 1}, {"/e", "/f", 1}}},
        {"change folders",
         [](TaskDocument& d) { d.SetEntryFolders(1, "/x", "/y"); },
         {{"/a", "/b", 0}, {"/x", "/y", 1}}},
        {"change option",
         [](TaskDocument& d) { d.SetEntryOption(0, 1); },
         {{"/a", "/b", 1}, {"/c", "/d", 1}}},
        {"remove", [](TaskDocument& d) { d.RemoveEntry(0); }, {{"/c", "/d", 1}}},
    };
    // A fresh Saved per edit keeps one edit's count and flag out of the next.
    for (const Edit& edit : edits) {
        Saved saved;
        edit.apply(saved.document);
        EXPECT_EQ(saved.document.entries(), edit.entries) << edit.name;
        EXPECT_TRUE(saved.document.modified()) << edit.name;
        EXPECT_EQ(saved.document.path(), "/tasks/photos.cvd") << edit.name;
        // An edit changes the entries and the flag yet is announced once, not once per change.
        EXPECT_EQ(saved.announced, 1) << edit.name;
    }
}

TEST(TaskDocument, ASettingThatChangesNothingIsNotAnnounced) {
    Saved saved;
    TaskDocument& document = saved.document;
    // Setting the values already held announces nothing.
    document.SetPath("/tasks/photos.cvd");
    document.SetModified(false);
    document.SetTitle("Photos");
    document.SetKind(kDataBackup);
    EXPECT_EQ(saved.announced, 0);

    // The title and the kind change the task without marking it modified: the editor decides.
    document.SetTitle("Holiday photos");
    document.SetKind(kDataTransfer);
    document.SetPath("/tasks/holiday.cvd");
    // Three real changes give three announcements, and none of them sets modified.
    EXPECT_EQ(saved.announced, 3);
    EXPECT_FALSE(document.modified());
    EXPECT_EQ(document.task().title, "Holiday photos");
    EXPECT_EQ(document.task().kind, kDataTransfer);
    EXPECT_EQ(document.path(), "/tasks/holiday.cvd");

    // Clearing a non-empty list announces once without setting modified. Clearing an already empty
    // list announces nothing.
    document.ClearEntries();
    EXPECT_TRUE(document.entries().empty());
    EXPECT_FALSE(document.modified());
    EXPECT_EQ(saved.announced, 4);
    document.ClearEntries();
    EXPECT_EQ(saved.announced, 4);
}

TEST(TaskDocument, ListenersHearEveryChangeInTheOrderTheySubscribed) {
    TaskDocument document;
    std::string heard;
    document.Subscribe([&] { heard += "1:" + document.path() + " "; });
    document.Subscribe(
        [&] { heard += std::string("2:") + (document.modified() ? "m" : "-") + " "; });
    document.SetPath("/t.cvd");
    document.SetModified(true);
    // Listeners run in the order they subscribed and see the state already changed. SetPath alone
    // leaves the flag clear ("-"), and SetModified(true) shows "m".
    EXPECT_EQ(heard, "1:/t.cvd 2:- 1:/t.cvd 2:m ");
}

}  // namespace
}  // namespace corvane::tasks
