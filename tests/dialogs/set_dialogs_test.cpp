// The control-set dialogs (New Set, Delete Set, Settings) and the process-map
// dialogs (Edit Processes and its row editor) of the real Tobrelfin.dll. The
// test is the host: each case saves a configuration of its own, loads the
// DLL and calls Configure on its main thread, while a script on a second
// thread opens the dialog from the main dialog's button, works it as a user
// does and ends the main dialog with OK. What OK saved is read back with the
// project's own reader.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "plugin/plugin_exports.h"
#include "resources/resource.h"
#include "tests/dialogs/configure_session.h"
#include "tests/support/action_builders.h"
#include "tests/support/appdata_folder.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/win32_support.h"
#include "tests/support/window_helper_process.h"

namespace {

using Driver::MessageBoxSeen;

// Session clicks one of these by number in the main dialog, so a case picks the dialog it tests by
// passing the button's resource id.
constexpr int NewSetButton = IDC_MAIN_NEW_SET;
constexpr int DeleteSetButton = IDC_MAIN_DELETE_SET;
constexpr int EditProcessesButton = IDC_MAIN_EDIT_PROCESSES;
constexpr int SettingsButton = IDC_MAIN_SETTINGS;

const char* const AddCaption = "Add a new control set";
const char* const DeleteCaption = "Delete this control set?";
const char* const SettingsCaption = "Control Set Settings";
const char* const MapCaption = "Control Set Process Map";
const char* const RowCaption = "Edit a process";

// The entry of `button` and `event` in set `set`, enabled, made a
// ControlSetAction naming `target`.
void MapSetAction(ControlSetList& list, int set, ButtonCode button, ButtonEvent event, std::int32_t target) {
  // Set `set` must already exist, because its pointer is used before the assertion runs. The
  // assertion covers the key entry alone, and a failure there returns from this helper, not from
  // the case that called it.
  KeyMapEntry* entry = list.GetItem(set)->Keys.GetEntry(button, event);
  ASSERT_NE(entry, nullptr);
  MakeSetAction(entry->Action, target, ControlSetMode::Activate);
  // The flag is added with |= so that whatever flags MakeSetAction left on the action stay as they
  // are.
  entry->Action.Flags |= ActionEnabled;
}

// The action's type is not checked here. The number tells something for entries that hold a
// ControlSetAction, as those filled by MapSetAction do; where the type itself is in question, the
// case compares it separately.
std::int32_t SetActionTarget(const ControlSetList& list, int set, ButtonCode button, ButtonEvent event) {
  return list.GetItem(set)->Keys.GetEntry(button, event)->Action.Set.SetIndex;
}

// Joins the set names in index order, such as "Default,Music", so one comparison covers count,
// order and spelling. Commas are not escaped, so names used in these cases should not contain one.
std::string Names(const ControlSetList& list) {
  std::string names;
  for (int i = 0; i < list.Count; ++i) names += (i > 0 ? "," : "") + Shown(list.GetItem(i)->Name);
  return names;
}

// Lists the saved map with raw set indexes, so an entry for a missing set still shows its number,
// as in "gone.exe=9;". Rows gives set names instead, because that is what the table on screen
// holds. An entry without a path string appears as "<absent>".
std::string Processes(const ControlSetList& list) {
  std::string rows;
  for (int i = 0; i < list.Processes.Count; ++i) {
    const ProcessMapEntry* entry = list.Processes.GetItem(i);
    rows += Shown(entry->PathSuffix) + "=" + std::to_string(entry->SetIndex) + ";";
  }
  return rows;
}

// What the rows of the process table show, "path=set;" per row.
std::string Rows(HWND map) {
  std::string rows;
  for (int row = 0; row < Driver::ListViewRowCount(map, IDC_PROCESS_LIST); ++row)
    rows += Driver::ListViewCell(map, IDC_PROCESS_LIST, row, 0) + "=" +
            Driver::ListViewCell(map, IDC_PROCESS_LIST, row, 1) + ";";
  return rows;
}

// Joins the entries in list order, so the place of a name in the result is also the position that
// the Choose calls and ComboSelection work with: in "Default,Music,Games", Games is 2.
std::string ComboEntries(HWND dialog, int id) {
  std::string entries;
  for (int i = 0; i < Driver::ComboCount(dialog, id); ++i)
    entries += (i > 0 ? "," : "") + Driver::ComboEntry(dialog, id, i);
  return entries;
}

class SetDialogs : public PluginDialogTest {
 protected:
  // The configuration the plug-in starts from: the default set, then
  // `names`, in order.
  ControlSetList& Given(std::initializer_list<const char*> names) {
    // Sets and process rows are both emptied, because some cases call Given again in a loop and
    // must not inherit what the round before added.
    given_.Clear();
    given_.Processes.Clear();
    // The default set takes index 0, so the first of `names` gets index 1, the second index 2, and
    // so on. The cases write their target indexes on that basis.
    EXPECT_NE(given_.AddNamed("Default"), nullptr);
    for (const char* name : names) EXPECT_NE(given_.AddNamed(name), nullptr);
    return given_;
  }

  // Saves the given configuration and loads the DLL afresh, which reads it.
  void Load() {
    // The running DLL goes first and the file is written before the new load. This lets a case run
    // several sessions, each starting from the file saved for it rather than from what the
    // previous session left in memory.
    Unload();
    ASSERT_TRUE(given_.Save(appData_->ConfigFile().c_str()));
    ASSERT_NO_FATAL_FAILURE(PluginDialogTest::Load());
  }

  // Waits for the message box owned by `owner`, expects its caption and
  // text, takes its picture when `screenshot` names one, answers it, and
  // waits until `owner` is Ready again. False when no box came or `owner`
  // did not take input again.
  [[nodiscard]] bool ExpectMessage(HWND owner, const char* caption, const char* text, int answer = IDOK,
                                   const char* screenshot = nullptr) {
    if (screenshot != nullptr) {
      HWND box = Driver::FindDialog(owner, caption);
      if (box == nullptr) {
        ADD_FAILURE() << "no message box: " << text;
        return false;
      }
      Driver::Screenshot(box, screenshot);
    }
    MessageBoxSeen seen;
    if (!Driver::AnswerMessageBox(owner, answer, &seen)) {
      ADD_FAILURE() << "no message box: " << text;
      return false;
    }
    EXPECT_EQ(seen.Caption, caption);
    EXPECT_EQ(seen.Text, text);
    return !IsWindow(owner) || Ready(owner);
  }

  // Loads the given configuration, shows set `shown` in the main dialog,
  // clicks `button` and runs `script` (given the main dialog, which owns
  // what the button opens), then ends the main dialog with OK. Afterwards
  // `MainList` and `MainShown` tell what the main dialog's set list held and
  // showed, and OK has saved.
  void Session(int button, int shown, const std::function<void(HWND main)>& script) {
    ASSERT_NO_FATAL_FAILURE(Load());
    const std::int32_t result = Configure(
        [&](HWND main) {
          if (shown != 0) {
            Driver::Choose(main, IDC_MAIN_SET_LIST, shown);
            ASSERT_TRUE(Driver::WaitFor([&] { return Driver::ComboSelection(main, IDC_MAIN_SET_LIST) == shown; }));
            ASSERT_TRUE(Ready(main));
          }
          Driver::Click(main, button);
          script(main);
          mainList_ = ComboEntries(main, IDC_MAIN_SET_LIST);
          mainShown_ = Driver::ComboSelection(main, IDC_MAIN_SET_LIST);
        },
        SessionEnd::WithOk);
    EXPECT_EQ(result, 1) << "the main dialog did not end with OK";
  }

  const std::string& MainList() const { return mainList_; }
  int MainShown() const { return mainShown_; }

  // What the session left: the configuration that OK saved.
  const ControlSetList& Result() {
    // The file is read again on each call, so a case with several sessions sees the latest save.
    // The check is an EXPECT because ASSERT needs a function that returns void, and this one
    // returns a reference.
    EXPECT_TRUE(result_.Load(appData_->ConfigFile().c_str()));
    return result_;
  }

  // Hands a button event to the loaded DLL as the host would. The result is 1 when the plug-in
  // acted on it and 0 when the button is left to the host.
  std::uint32_t Key(std::uint32_t button, std::uint32_t event) { return handleKey_(0, button, event); }

  // The DLL works on what it read from the file, so a session does not change this list. It keeps
  // the values that the case filled in until the case changes them or calls Given again.
  ControlSetList given_;
  ControlSetList result_;
  std::string mainList_;
  // Starts at a value that is no list position, so a session that broke off early is not mistaken
  // for one that showed set 0.
  int mainShown_ = -1;
};

// --- New Set ----------------------------------------------------------------

TEST_F(SetDialogs, AddOpensEmptyOnTheDefaultSetAndAnEmptyNameIsRefused) {
  Given({"Music"});
  Session(NewSetButton, 0, [&](HWND owner) {
    HWND dialog = Opened(owner, AddCaption);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Driver::Text(dialog, IDC_ADD_SET_NAME), "");
    EXPECT_FALSE(Driver::IsChecked(dialog, IDC_ADD_SET_COPY));
    EXPECT_EQ(ComboEntries(dialog, IDC_ADD_SET_SOURCE), "Default,Music");
    EXPECT_EQ(Driver::ComboSelection(dialog, IDC_ADD_SET_SOURCE), 0);
    Driver::Screenshot(dialog, "add_set");
    Driver::Click(dialog, IDOK);
    ASSERT_TRUE(ExpectMessage(dialog, "No name", "Please enter a name.", IDOK, "add_set_no_name"));
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog closed";
    Driver::Click(dialog, IDCANCEL);
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(MainList(), "Default,Music");
  EXPECT_EQ(Names(Result()), "Default,Music");
}

TEST_F(SetDialogs, AddTypedByKeyboardAppendsAnEmptySetAndATakenNameAddsNothing) {
  Given({"Music"});
  Session(NewSetButton, 0, [&](HWND owner) {
    HWND dialog = Opened(owner, AddCaption);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(RealTypeChecked(dialog, IDC_ADD_SET_NAME, "Games 2"));
    ASSERT_TRUE(Driver::RealKey(VK_RETURN));
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  // The main dialog's list gains the name; the shown set stays.
  EXPECT_EQ(MainList(), "Default,Music,Games 2");
  EXPECT_EQ(MainShown(), 0);
  ASSERT_EQ(Names(Result()), "Default,Music,Games 2");
  const ControlSet* added = Result().GetItem(2);
  EXPECT_EQ(added->Sequences.Count, 0u);
  EXPECT_EQ(added->Sequences.Timeout, DefaultSequenceTimeout);
  EXPECT_EQ(added->Sequences.Suppress, SuppressMode::OnPartial);
  EXPECT_EQ(added->Keys.GetEntry(0, 0)->Action.Type, ActionType::NoAction);

  for (const char* taken : {"default", "MUSIC"}) {
    SCOPED_TRACE(taken);
    Given({"Music"});
    Session(NewSetButton, 0, [&](HWND owner) {
      HWND dialog = Opened(owner, AddCaption);
      ASSERT_NE(dialog, nullptr);
      Driver::SetText(dialog, IDC_ADD_SET_NAME, taken);
      Driver::Click(dialog, IDOK);
      EXPECT_TRUE(Driver::WaitUntilGone(dialog)) << taken;
      EXPECT_FALSE(Driver::HasOwnedDialog(owner)) << taken << ": a message was shown";
    });
    EXPECT_EQ(MainList(), "Default,Music");
    EXPECT_EQ(Names(Result()), "Default,Music");
  }
}

TEST_F(SetDialogs, AddAsACopyTakesKeysSequencesTimeoutAndSuppressUnderTheNewName) {
  ControlSetList& given = Given({"Music", "Video"});
  ControlSet* music = given.GetItem(1);
  MapSetAction(given, 1, 7, EventHeld, 2);
  Sequence* sequence = music->Sequences.Append();
  const ButtonCode buttons[] = {1, 2, 3};
  ASSERT_TRUE(sequence->SetButtons(buttons, 3));
  MakeSetAction(sequence->Action, 2, ControlSetMode::DeferTo);
  music->Sequences.Timeout = 1234;
  music->Sequences.Suppress = SuppressMode::OnComplete;

  Session(NewSetButton, 0, [&](HWND owner) {
    HWND dialog = Opened(owner, AddCaption);
    ASSERT_NE(dialog, nullptr);
    Driver::SetText(dialog, IDC_ADD_SET_NAME, "Music copy");
    ASSERT_TRUE(RealClickSettled(dialog, IDC_ADD_SET_COPY));
    // The next step moves the focus: the click must be taken first.
    ASSERT_TRUE(Driver::WaitFor([dialog] { return Driver::IsChecked(dialog, IDC_ADD_SET_COPY); }));
    ASSERT_TRUE(RealChooseByKeys(dialog, IDC_ADD_SET_SOURCE, 1));
    EXPECT_TRUE(Driver::IsChecked(dialog, IDC_ADD_SET_COPY));
    Driver::Screenshot(dialog, "add_set_copy");
    ASSERT_TRUE(RealClickSettled(dialog, IDOK));
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(MainList(), "Default,Music,Video,Music copy");
  ASSERT_EQ(Names(Result()), "Default,Music,Video,Music copy");
  const ControlSet* copy = Result().GetItem(3);
  EXPECT_EQ(copy->Keys.GetEntry(7, EventHeld)->Action.Type, ActionType::ControlSetAction);
  EXPECT_EQ(SetActionTarget(Result(), 3, 7, EventHeld), 2);
  ASSERT_EQ(copy->Sequences.Count, 1u);
  const Sequence* copied = copy->Sequences.GetItem(0);
  ASSERT_EQ(copied->Length, 3u);
  EXPECT_EQ(copied->Buttons[2], 3);
  EXPECT_EQ(copied->Action.Set.Mode, ControlSetMode::DeferTo);
  EXPECT_EQ(copy->Sequences.Timeout, 1234u);
  EXPECT_EQ(copy->Sequences.Suppress, SuppressMode::OnComplete);
  // The source is left as it was.
  EXPECT_EQ(Result().GetItem(1)->Sequences.Count, 1u);
}

// --- Delete Set ---------------------------------------------------------------

TEST_F(SetDialogs, DeleteOfTheDefaultSetIsRefusedBeforeAnyDialogOpens) {
  Given({"Music"});
  Session(DeleteSetButton, 0, [&](HWND owner) {
    ASSERT_TRUE(ExpectMessage(owner, "Error deleting control set", "You cannot delete the default control set.", IDOK,
                              "delete_set_default_refused"));
    EXPECT_EQ(Driver::FindDialog(owner, DeleteCaption, 300), nullptr);
  });
  EXPECT_EQ(MainList(), "Default,Music");
  EXPECT_EQ(MainShown(), 0);
  EXPECT_EQ(Names(Result()), "Default,Music");
}

// Four sets, with references to each of the three others from every set and
// from the process map.
ControlSetList& FourSetsWithReferences(ControlSetList& list) {
  // Button number and target are the same in all four sets: button 1 refers to set 1, button 2 to
  // set 2, button 3 to set 3. After a deletion, the button therefore still tells which set an
  // action meant at first. Sets 1 to 3 also refer to themselves.
  for (int set = 0; set < 4; ++set)
    for (int target = 1; target < 4; ++target)
      MapSetAction(list, set, static_cast<ButtonCode>(target), EventPushed, target);
  EXPECT_NE(list.Processes.Add("music.exe", 1), nullptr);
  EXPECT_NE(list.Processes.Add("video.exe", 2), nullptr);
  EXPECT_NE(list.Processes.Add("games.exe", 3), nullptr);
  return list;
}

TEST_F(SetDialogs, DeleteAsksAboutTheShownSetAndCancelChangesNothing) {
  FourSetsWithReferences(Given({"Music", "Video", "Games"}));
  Session(DeleteSetButton, 2, [&](HWND owner) {
    HWND dialog = Opened(owner, DeleteCaption);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Driver::Text(dialog, IDC_DELETE_SET_QUESTION), "Are you sure you want to delete control set \"Video\"?");
    EXPECT_EQ(ComboEntries(dialog, IDC_DELETE_SET_REPLACEMENT), "Default,Music,Games");
    EXPECT_EQ(Driver::ComboSelection(dialog, IDC_DELETE_SET_REPLACEMENT), 0);
    Driver::Screenshot(dialog, "delete_set");
    EXPECT_TRUE(Driver::Close(dialog));
  });
  EXPECT_EQ(MainList(), "Default,Music,Video,Games");
  EXPECT_EQ(MainShown(), 2);
  EXPECT_EQ(Names(Result()), "Default,Music,Video,Games");
  EXPECT_EQ(Processes(Result()), "music.exe=1;video.exe=2;games.exe=3;");
}

TEST_F(SetDialogs, DeleteRedirectsReferencesToTheChosenSetAndRenumbersTheLaterOnes) {
  struct Case {
    int Position;  // in the replacement list, which leaves out Video
    std::int32_t VideoBecomes;
    const char* Processes;
  };
  // Replacement list: Default, Music, Games (Games is set 3 before, 2 after).
  const Case cases[] = {
      {0, 0, "music.exe=1;video.exe=0;games.exe=2;"},
      {2, 2, "music.exe=1;video.exe=2;games.exe=2;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Position);
    FourSetsWithReferences(Given({"Music", "Video", "Games"}));
    Session(DeleteSetButton, 2, [&](HWND owner) {
      HWND dialog = Opened(owner, DeleteCaption);
      ASSERT_NE(dialog, nullptr);
      if (c.Position != 0) {
        ASSERT_TRUE(RealChooseByKeys(dialog, IDC_DELETE_SET_REPLACEMENT, c.Position));
      }
      ASSERT_TRUE(RealClickSettled(dialog, IDOK));
      EXPECT_TRUE(Driver::WaitUntilGone(dialog));
    });
    // The main dialog shows the set before the deleted one, and OK makes it current.
    EXPECT_EQ(MainList(), "Default,Music,Games");
    EXPECT_EQ(MainShown(), 1);
    const ControlSetList& result = Result();
    ASSERT_EQ(Names(result), "Default,Music,Games");
    EXPECT_EQ(result.Current, 1);
    for (int set = 0; set < 3; ++set) {
      EXPECT_EQ(SetActionTarget(result, set, 1, EventPushed), 1) << "Music, from set " << set;
      EXPECT_EQ(SetActionTarget(result, set, 2, EventPushed), c.VideoBecomes) << "Video, from set " << set;
      EXPECT_EQ(SetActionTarget(result, set, 3, EventPushed), 2) << "Games, from set " << set;
    }
    EXPECT_EQ(Processes(result), c.Processes);
  }
}

// --- Settings ---------------------------------------------------------------

TEST_F(SetDialogs, SettingsShowTheSetsValuesAndRefuseTimeoutsThatAreNotANumber) {
  ControlSetList& given = Given({"Music"});
  given.GetItem(1)->Sequences.Timeout = 750;
  given.GetItem(1)->Sequences.Suppress = SuppressMode::OnComplete;
  Session(SettingsButton, 1, [&](HWND owner) {
    HWND dialog = Opened(owner, SettingsCaption);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Driver::Text(dialog, IDC_SET_SETTINGS_TIMEOUT), "750");
    EXPECT_EQ(ComboEntries(dialog, IDC_SET_SETTINGS_SUPPRESS),
              "Never,When a sequence is completed,When part of a sequence is matched");
    EXPECT_EQ(Driver::ComboSelection(dialog, IDC_SET_SETTINGS_SUPPRESS), 1);
    Driver::Screenshot(dialog, "set_settings");
    struct Refusal {
      const char* Text;
      const char* Caption;
      const char* Message;
    };
    const Refusal refusals[] = {
        {"", "No timeout specified", "Please enter a timeout."},
        {"abc", "Timeout must be a positive number.", "Please enter a valid timeout."},
        {"-1", "Timeout must be a positive number.", "Please enter a valid timeout."},
        {"99999999999", "Timeout must be a positive number.", "Please enter a valid timeout."},
    };
    for (const Refusal& r : refusals) {
      Driver::SetText(dialog, IDC_SET_SETTINGS_TIMEOUT, r.Text);
      Driver::Click(dialog, IDOK);
      ASSERT_TRUE(ExpectMessage(dialog, r.Caption, r.Message, IDOK,
                                r.Text[0] == 'a' ? "set_settings_invalid_timeout" : nullptr));
      EXPECT_TRUE(IsWindow(dialog)) << r.Text;
    }
    ASSERT_TRUE(RealTypeChecked(dialog, IDC_SET_SETTINGS_TIMEOUT, "0"));
    ASSERT_TRUE(RealChooseByKeys(dialog, IDC_SET_SETTINGS_SUPPRESS, 2));
    EXPECT_EQ(Driver::Text(dialog, IDC_SET_SETTINGS_TIMEOUT), "0");
    ASSERT_TRUE(RealClickSettled(dialog, IDOK));
    const bool gone = Driver::WaitUntilGone(dialog);
    HWND box = gone ? nullptr : Driver::FindDialog(dialog, nullptr, 100);
    EXPECT_TRUE(gone) << (box != nullptr ? "message: " + Driver::WindowText(box) : "no message");
  });
  EXPECT_EQ(Result().GetItem(1)->Sequences.Timeout, 0u);
  EXPECT_EQ(Result().GetItem(1)->Sequences.Suppress, SuppressMode::OnPartial);
}

TEST_F(SetDialogs, SettingsCancelKeepsTheValuesAndAnUnknownSuppressValueOpensAsNever) {
  ControlSetList& given = Given({"Music"});
  given.GetItem(1)->Sequences.Timeout = 300;
  given.GetItem(1)->Sequences.Suppress = static_cast<SuppressMode>(7);
  Session(SettingsButton, 1, [&](HWND owner) {
    HWND dialog = Opened(owner, SettingsCaption);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Driver::ComboSelection(dialog, IDC_SET_SETTINGS_SUPPRESS), 0);
    Driver::SetText(dialog, IDC_SET_SETTINGS_TIMEOUT, "");
    Driver::Click(dialog, IDOK);
    ASSERT_TRUE(
        ExpectMessage(dialog, "No timeout specified", "Please enter a timeout.", IDOK, "set_settings_no_timeout"));
    Driver::Click(dialog, IDCANCEL);
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(Result().GetItem(1)->Sequences.Timeout, 300u);
  EXPECT_EQ(static_cast<int>(Result().GetItem(1)->Sequences.Suppress), 7);

  given.GetItem(1)->Sequences.Suppress = static_cast<SuppressMode>(7);
  Session(SettingsButton, 1, [&](HWND owner) {
    HWND dialog = Opened(owner, SettingsCaption);
    ASSERT_NE(dialog, nullptr);
    Driver::Click(dialog, IDOK);
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(Result().GetItem(1)->Sequences.Suppress, SuppressMode::Never);
}

// --- Process map --------------------------------------------------------------

TEST_F(SetDialogs, ProcessMapShowsEveryEntryAndOkWithoutChangesRebuildsTheSameEntries) {
  ControlSetList& given = Given({"Music"});
  ASSERT_NE(given.Processes.Add("\\apps\\vlc.exe", 1), nullptr);
  ASSERT_NE(given.Processes.Add("gone.exe", 9), nullptr);
  ASSERT_NE(given.Processes.Add("", 0), nullptr);
  ReleaseString(given.Processes.Items[2].PathSuffix);  // as read from a file that stored it empty
  Session(EditProcessesButton, 0, [&](HWND owner) {
    HWND map = Opened(owner, MapCaption);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Rows(map), "\\apps\\vlc.exe=Music;gone.exe=Invalid Control Set;=Default;");
    HWND list = Driver::Item(map, IDC_PROCESS_LIST);
    const LONG style = GetWindowLongA(list, GWL_STYLE);
    const LONG bits = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
    EXPECT_EQ(style & (LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_SORTASCENDING |
                       LVS_SORTDESCENDING),
              bits);
    char header[32] = {};
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = header;
    column.cchTextMax = sizeof header;
    ASSERT_TRUE(SendMessageA(list, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(header, "Process");
    EXPECT_EQ(column.cx, 290);
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    ASSERT_TRUE(SendMessageA(list, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(header, "Control Set");
    EXPECT_EQ(column.cx, 100);
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
    Driver::SelectListViewRow(map, IDC_PROCESS_LIST, 1);
    Driver::Screenshot(map, "process_map");
    ASSERT_TRUE(RealClickSettled(map, IDOK));
    EXPECT_TRUE(Driver::WaitUntilGone(map));
  });
  // The file keeps an empty suffix as length 0, which reads back absent.
  EXPECT_EQ(Processes(Result()), "\\apps\\vlc.exe=1;gone.exe=0;<absent>=0;");
}

TEST_F(SetDialogs, ProcessMapOkWithNoRowsEmptiesTheMap) {
  ControlSetList& given = Given({"Music"});
  ASSERT_NE(given.Processes.Add("vlc.exe", 1), nullptr);
  Session(EditProcessesButton, 0, [&](HWND owner) {
    HWND map = Opened(owner, MapCaption);
    ASSERT_NE(map, nullptr);
    Driver::SelectListViewRow(map, IDC_PROCESS_LIST, 0);
    Driver::Click(map, IDC_PROCESS_DELETE);
    ASSERT_TRUE(ExpectMessage(map, "Delete Item?", "Are you sure you want to delete this module?", IDYES,
                              "process_map_delete_question"));
    EXPECT_EQ(Driver::ListViewRowCount(map, IDC_PROCESS_LIST), 0);
    EXPECT_TRUE(Confirm(map));
  });
  EXPECT_EQ(Processes(Result()), "");
}

TEST_F(SetDialogs, ProcessRowsAreAddedAtTheEndAndEditedInPlace) {
  ControlSetList& given = Given({"Music", "Video"});
  ASSERT_NE(given.Processes.Add("vlc.exe", 1), nullptr);
  ASSERT_NE(given.Processes.Add("lost.exe", 7), nullptr);
  Session(EditProcessesButton, 0, [&](HWND owner) {
    HWND map = Opened(owner, MapCaption);
    ASSERT_NE(map, nullptr);
    // A new row opens empty on the default set; an empty text is accepted.
    ASSERT_TRUE(RealClickSettled(map, IDC_PROCESS_ADD));
    HWND row = Opened(map, RowCaption);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Driver::Text(row, IDC_PROCESS_EDIT_PATH), "");
    EXPECT_EQ(ComboEntries(row, IDC_PROCESS_EDIT_SET), "Default,Music,Video");
    EXPECT_EQ(Driver::ComboSelection(row, IDC_PROCESS_EDIT_SET), 0);
    ASSERT_TRUE(RealChooseByKeys(row, IDC_PROCESS_EDIT_SET, 2));
    ASSERT_TRUE(RealClickSettled(row, IDOK));
    EXPECT_TRUE(Driver::WaitUntilGone(row));
    EXPECT_EQ(Rows(map), "vlc.exe=Music;lost.exe=Invalid Control Set;=Video;");

    // Editing the row of a missing set opens on position 0; the row keeps its place.
    Driver::SelectListViewRow(map, IDC_PROCESS_LIST, 1);
    Driver::Click(map, IDC_PROCESS_EDIT);
    row = Opened(map, RowCaption);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Driver::Text(row, IDC_PROCESS_EDIT_PATH), "lost.exe");
    EXPECT_EQ(Driver::ComboSelection(row, IDC_PROCESS_EDIT_SET), 0);
    ASSERT_TRUE(RealTypeChecked(row, IDC_PROCESS_EDIT_PATH, "\\games\\found.exe"));
    Driver::Screenshot(row, "process_edit");
    ASSERT_TRUE(Driver::RealKey(VK_RETURN));
    EXPECT_TRUE(Driver::WaitUntilGone(row));

    // Editing an existing row opens on its set.
    Driver::SelectListViewRow(map, IDC_PROCESS_LIST, 0);
    Driver::Click(map, IDC_PROCESS_EDIT);
    row = Opened(map, RowCaption);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Driver::ComboSelection(row, IDC_PROCESS_EDIT_SET), 1);
    EXPECT_TRUE(Driver::Close(row));
    EXPECT_EQ(Rows(map), "vlc.exe=Music;\\games\\found.exe=Default;=Video;");
    EXPECT_TRUE(Confirm(map));
  });
  // The empty suffix is saved as length 0, which reads back absent.
  EXPECT_EQ(Processes(Result()), "vlc.exe=1;\\games\\found.exe=0;<absent>=2;");
}

TEST_F(SetDialogs, ProcessMapAsksForASelectionAndDeleteAnsweredNoKeepsTheRow) {
  ControlSetList& given = Given({"Music"});
  ASSERT_NE(given.Processes.Add("vlc.exe", 1), nullptr);
  Session(EditProcessesButton, 0, [&](HWND owner) {
    HWND map = Opened(owner, MapCaption);
    ASSERT_NE(map, nullptr);
    for (int button : {IDC_PROCESS_EDIT, IDC_PROCESS_DELETE}) {
      Driver::Click(map, button);
      ASSERT_TRUE(ExpectMessage(map, "No Selection", "Please make a selection.", IDOK,
                                button == IDC_PROCESS_EDIT ? "process_map_no_selection" : nullptr));
      EXPECT_EQ(Driver::FindDialog(map, RowCaption, 200), nullptr);
    }
    Driver::SelectListViewRow(map, IDC_PROCESS_LIST, 0);
    Driver::Click(map, IDC_PROCESS_DELETE);
    ASSERT_TRUE(ExpectMessage(map, "Delete Item?", "Are you sure you want to delete this module?", IDNO));
    EXPECT_EQ(Rows(map), "vlc.exe=Music;");
    EXPECT_TRUE(Confirm(map));
  });
  EXPECT_EQ(Processes(Result()), "vlc.exe=1;");
}

TEST_F(SetDialogs, ProcessMapCancelAfterChangesLeavesTheMapAsItWas) {
  ControlSetList& given = Given({"Music"});
  ASSERT_NE(given.Processes.Add("vlc.exe", 1), nullptr);
  ASSERT_NE(given.Processes.Add("gone.exe", 9), nullptr);
  Session(EditProcessesButton, 0, [&](HWND owner) {
    HWND map = Opened(owner, MapCaption);
    ASSERT_NE(map, nullptr);
    Driver::Click(map, IDC_PROCESS_ADD);
    HWND row = Opened(map, RowCaption);
    ASSERT_NE(row, nullptr);
    Driver::SetText(row, IDC_PROCESS_EDIT_PATH, "new.exe");
    Driver::Click(row, IDOK);
    EXPECT_TRUE(Driver::WaitUntilGone(row));
    Driver::SelectListViewRow(map, IDC_PROCESS_LIST, 0);
    Driver::Click(map, IDC_PROCESS_DELETE);
    ASSERT_TRUE(ExpectMessage(map, "Delete Item?", "Are you sure you want to delete this module?", IDYES));
    EXPECT_EQ(Rows(map), "gone.exe=Invalid Control Set;new.exe=Default;");
    ASSERT_TRUE(Driver::BringToFront(map));
    ASSERT_TRUE(Driver::RealKey(VK_ESCAPE));
    EXPECT_TRUE(Driver::WaitUntilGone(map));
  });
  EXPECT_EQ(Processes(Result()), "vlc.exe=1;gone.exe=9;");
}

// The settings of what the table is for: shown as the file has them, changed
// by mouse or by keyboard, and saved by OK with the rows; a record of a newer
// build in the file survives it.
TEST_F(SetDialogs, ProcessMapSettingsAreTakenByMouseAndByKeyboardAndSavedWithTheRows) {
  ControlSetList& given = Given({"Music"});
  ASSERT_NE(given.Processes.Add("vlc.exe", 1), nullptr);
  const std::uint8_t newer[] = {0x01, 0x70, 1, 0, 0, 0, 0x2A};
  ASSERT_TRUE(given.Settings.KeepUnknown(newer, sizeof newer));
  Session(EditProcessesButton, 0, [&](HWND owner) {
    HWND map = Opened(owner, MapCaption);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(Driver::IsChecked(map, IDC_PROCESS_FOLLOW));
    EXPECT_EQ(ComboEntries(map, IDC_PROCESS_NO_MATCH), "Use the default set,Keep the active set");
    EXPECT_EQ(Driver::ComboSelection(map, IDC_PROCESS_NO_MATCH), 0);
    ASSERT_TRUE(RealClickSettled(map, IDC_PROCESS_FOLLOW));
    EXPECT_TRUE(Driver::WaitFor([&] { return Driver::IsChecked(map, IDC_PROCESS_FOLLOW); }));
    ASSERT_TRUE(Driver::RealChoose(map, IDC_PROCESS_NO_MATCH, 1));
    EXPECT_TRUE(Driver::WaitFor([&] { return Driver::ComboSelection(map, IDC_PROCESS_NO_MATCH) == 1; }));
    ASSERT_TRUE(Ready(map));
    Driver::Screenshot(map, "process_map_settings");
    ASSERT_TRUE(RealClickSettled(map, IDOK));
    EXPECT_TRUE(Driver::WaitUntilGone(map));
  });
  EXPECT_TRUE(Result().Settings.FollowForeground);
  EXPECT_EQ(Result().Settings.WhenNothingMatches, NoMatchRule::KeepActive);
  EXPECT_EQ(Processes(Result()), "vlc.exe=1;");
  ASSERT_EQ(Result().Settings.UnknownSize, sizeof newer);
  EXPECT_EQ(Result().Settings.UnknownRecords[6], 0x2A);

  // Back by keyboard: the box by Tab and Space, the list by its keys, OK by Enter.
  given.Settings.FollowForeground = true;
  given.Settings.WhenNothingMatches = NoMatchRule::KeepActive;
  Session(EditProcessesButton, 0, [&](HWND owner) {
    HWND map = Opened(owner, MapCaption);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(Driver::IsChecked(map, IDC_PROCESS_FOLLOW));
    EXPECT_EQ(Driver::ComboSelection(map, IDC_PROCESS_NO_MATCH), 1);
    ASSERT_TRUE(Driver::RealFocus(map, IDC_PROCESS_FOLLOW));
    ASSERT_TRUE(Driver::RealKey(VK_SPACE));
    EXPECT_TRUE(Driver::WaitFor([&] { return !Driver::IsChecked(map, IDC_PROCESS_FOLLOW); }));
    ASSERT_TRUE(RealChooseByKeys(map, IDC_PROCESS_NO_MATCH, 0));
    ASSERT_TRUE(Driver::RealKey(VK_RETURN));
    EXPECT_TRUE(Driver::WaitUntilGone(map));
  });
  EXPECT_FALSE(Result().Settings.FollowForeground);
  EXPECT_EQ(Result().Settings.WhenNothingMatches, NoMatchRule::DefaultSet);

  // Cancel keeps them as they were.
  Session(EditProcessesButton, 0, [&](HWND owner) {
    HWND map = Opened(owner, MapCaption);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(RealClickSettled(map, IDC_PROCESS_FOLLOW));
    EXPECT_TRUE(Driver::WaitFor([&] { return !Driver::IsChecked(map, IDC_PROCESS_FOLLOW); }));
    ASSERT_TRUE(Driver::RealKey(VK_ESCAPE));
    EXPECT_TRUE(Driver::WaitUntilGone(map));
  });
  EXPECT_TRUE(Result().Settings.FollowForeground);
  EXPECT_EQ(Result().Settings.WhenNothingMatches, NoMatchRule::KeepActive);
}

// The note of a set change: off at first, with its time asked for only
// while it is on; a time out of bounds is refused and changes nothing.
TEST_F(SetDialogs, TheNoteOfASetChangeIsTurnedOnWithItsTimeAndAWrongTimeIsRefused) {
  Given({"Music"});
  Session(EditProcessesButton, 0, [&](HWND owner) {
    HWND map = Opened(owner, MapCaption);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(Driver::IsChecked(map, IDC_PROCESS_NOTE));
    EXPECT_EQ(Driver::Text(map, IDC_PROCESS_NOTE_TIME), "1500");
    EXPECT_FALSE(IsWindowEnabled(Driver::Item(map, IDC_PROCESS_NOTE_TIME)));
    ASSERT_TRUE(RealClickSettled(map, IDC_PROCESS_NOTE));
    EXPECT_TRUE(Driver::WaitFor([&] { return IsWindowEnabled(Driver::Item(map, IDC_PROCESS_NOTE_TIME)) != FALSE; }));
    // Refused the same by a click on OK and by Enter, typed in the time.
    for (const char* wrong : {"100", "20000", ""}) {
      const bool byEnter = wrong[0] == '2';
      if (wrong[0] != '\0') {
        ASSERT_TRUE(RealTypeChecked(map, IDC_PROCESS_NOTE_TIME, wrong)) << wrong;
      } else {
        Driver::SetText(map, IDC_PROCESS_NOTE_TIME, "");  // nothing to type
      }
      if (byEnter) {
        ASSERT_TRUE(Driver::RealFocus(map, IDC_PROCESS_NOTE_TIME));
        ASSERT_TRUE(Driver::RealKey(VK_RETURN));
      } else {
        ASSERT_TRUE(RealClickSettled(map, IDOK));
      }
      ASSERT_TRUE(ExpectMessage(map, "Note time", "Please enter a time from 500 to 10000 milliseconds.", IDOK,
                                wrong[0] == '1' ? "process_map_note_time_refused" : nullptr));
      EXPECT_TRUE(IsWindow(map)) << wrong;
    }
    ASSERT_TRUE(RealTypeChecked(map, IDC_PROCESS_NOTE_TIME, "2500"));
    ASSERT_TRUE(Ready(map));
    Driver::Screenshot(map, "process_map_note");
    ASSERT_TRUE(Driver::RealKey(VK_RETURN));
    EXPECT_TRUE(Driver::WaitUntilGone(map));
  });
  EXPECT_TRUE(Result().Settings.NoteOnSetChange);
  EXPECT_EQ(Result().Settings.NoteDurationMs, 2500u);

  // Off again by keyboard: the time is left alone, and no longer asked for.
  given_.Settings.NoteOnSetChange = true;
  given_.Settings.NoteDurationMs = 2500;
  Session(EditProcessesButton, 0, [&](HWND owner) {
    HWND map = Opened(owner, MapCaption);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(Driver::IsChecked(map, IDC_PROCESS_NOTE));
    ASSERT_TRUE(Driver::RealFocus(map, IDC_PROCESS_NOTE));
    ASSERT_TRUE(Driver::RealKey(VK_SPACE));
    EXPECT_TRUE(Driver::WaitFor([&] { return !IsWindowEnabled(Driver::Item(map, IDC_PROCESS_NOTE_TIME)); }));
    Driver::SetText(map, IDC_PROCESS_NOTE_TIME, "7");  // not asked for while the note is off
    ASSERT_TRUE(Driver::RealKey(VK_RETURN));
    EXPECT_TRUE(Driver::WaitUntilGone(map));
  });
  EXPECT_FALSE(Result().Settings.NoteOnSetChange);
  EXPECT_EQ(Result().Settings.NoteDurationMs, 2500u);
}

TEST_F(SetDialogs, ProcessPathsWithADriveAreRefusedAndBrowseDropsTheDrive) {
  Given({"Music"});
  Session(EditProcessesButton, 0, [&](HWND owner) {
    HWND map = Opened(owner, MapCaption);
    ASSERT_NE(map, nullptr);
    Driver::Click(map, IDC_PROCESS_ADD);
    HWND row = Opened(map, RowCaption);
    ASSERT_NE(row, nullptr);

    // A typed drive letter is refused and the text stays as typed.
    Driver::SetText(row, IDC_PROCESS_EDIT_PATH, "C:\\apps\\vlc.exe");
    Driver::Click(row, IDOK);
    ASSERT_TRUE(ExpectMessage(row, "No Drive Letters", "Do not include a drive letter in your path.", IDOK,
                              "process_edit_drive_letter"));
    EXPECT_EQ(Driver::Text(row, IDC_PROCESS_EDIT_PATH), "C:\\apps\\vlc.exe");

    // Cancelling the open-file dialog changes nothing.
    Driver::Click(row, IDC_PROCESS_EDIT_BROWSE);
    HWND open = Driver::FindDialog(row, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(Driver::Close(open));
    EXPECT_EQ(Driver::Text(row, IDC_PROCESS_EDIT_PATH), "C:\\apps\\vlc.exe");

    // A picked file comes back from its first backslash on.
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, sizeof system);
    const std::string picked = std::string(system) + "\\notepad.exe";
    Driver::Click(row, IDC_PROCESS_EDIT_BROWSE);
    open = Driver::FindDialog(row, nullptr);
    ASSERT_NE(open, nullptr);
    Driver::Screenshot(open, "process_edit_browse");
    HWND name = GetDlgItem(open, 0x47C);  // the file name box
    ASSERT_NE(name, nullptr);
    SetWindowTextA(name, picked.c_str());
    PostMessageA(open, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(Driver::WaitUntilGone(open));
    EXPECT_EQ(Driver::Text(row, IDC_PROCESS_EDIT_PATH), picked.substr(picked.find(':') + 1));
    Driver::Click(row, IDOK);
    EXPECT_TRUE(Driver::WaitUntilGone(row));
    EXPECT_TRUE(Confirm(map));
  });
  ASSERT_EQ(Result().Processes.Count, 1);
  EXPECT_STREQ(Result().Processes.GetItem(0)->PathSuffix, "\\windows\\system32\\notepad.exe");
}

TEST_F(SetDialogs, ASetNamedInvalidControlSetTakesTheRowsOfMissingSets) {
  ControlSetList& given = Given({"Music", "Invalid Control Set"});
  ASSERT_NE(given.Processes.Add("lost.exe", 5), nullptr);
  ASSERT_NE(given.Processes.Add("vlc.exe", 1), nullptr);
  Session(EditProcessesButton, 0, [&](HWND owner) {
    HWND map = Opened(owner, MapCaption);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Rows(map), "lost.exe=Invalid Control Set;vlc.exe=Music;");
    EXPECT_TRUE(Confirm(map));
  });
  EXPECT_EQ(Processes(Result()), "lost.exe=2;vlc.exe=1;");
}

// --- End to end ---------------------------------------------------------------

// A set made in the dialogs and the process row made for it reach the live
// configuration at OK: with the helper program in front, activation by focus
// chooses the new set. The set it was copied from is deleted on the way, so
// only the new set answers button 11, and only after its references have
// followed it from index 2 to 1.
TEST_F(SetDialogs, ANewSetAndItsProcessRowAreChosenWhenTheirProgramIsInFront) {
  ControlSetList& given = Given({"Template"});
  Action& byFocus = given.GetItem(0)->Keys.GetEntry(10, EventReleased)->Action;
  MakeSetAction(byFocus, 0, ControlSetMode::ActivateByFocus);
  byFocus.Flags |= ActionEnabled;
  Action& post = given.GetItem(1)->Keys.GetEntry(11, EventReleased)->Action;
  post.Reset(ActionType::WindowMessage);
  post.Window.Target = WindowTarget::LastActivationWindow;
  post.Window.Message = WM_APP + 5;
  post.Window.WParam = 77;
  post.Window.LParam = -3;
  post.Flags |= ActionEnabled;
  ASSERT_NO_FATAL_FAILURE(Load());

  EXPECT_EQ(Configure(
                [&](HWND main) {
                  // New Set: "Helper", a copy of Template.
                  Driver::Click(main, NewSetButton);
                  HWND add = Opened(main, AddCaption);
                  ASSERT_NE(add, nullptr);
                  ASSERT_TRUE(RealTypeChecked(add, IDC_ADD_SET_NAME, "Helper"));
                  Driver::SetCheck(add, IDC_ADD_SET_COPY, true);
                  ASSERT_TRUE(RealChooseByKeys(add, IDC_ADD_SET_SOURCE, 1));
                  ASSERT_TRUE(Driver::RealKey(VK_RETURN));
                  ASSERT_TRUE(Driver::WaitUntilGone(add));
                  ASSERT_TRUE(Ready(main));

                  // Edit Processes: the helper program chooses Helper.
                  Driver::Click(main, EditProcessesButton);
                  HWND map = Opened(main, MapCaption);
                  ASSERT_NE(map, nullptr);
                  ASSERT_TRUE(RealClickSettled(map, IDC_PROCESS_ADD));
                  HWND row = Opened(map, RowCaption);
                  ASSERT_NE(row, nullptr);
                  ASSERT_TRUE(RealTypeChecked(row, IDC_PROCESS_EDIT_PATH, "tobrelfin_window_helper.exe"));
                  ASSERT_TRUE(RealChooseByKeys(row, IDC_PROCESS_EDIT_SET, 2));
                  ASSERT_TRUE(RealClickSettled(row, IDOK));
                  ASSERT_TRUE(Driver::WaitUntilGone(row));
                  EXPECT_EQ(Rows(map), "tobrelfin_window_helper.exe=Helper;");
                  ASSERT_TRUE(Ready(map));
                  ASSERT_TRUE(RealClickSettled(map, IDOK));
                  ASSERT_TRUE(Driver::WaitUntilGone(map));
                  ASSERT_TRUE(Ready(main));

                  // Delete Set on Template, its references to the default set.
                  ASSERT_TRUE(RealChooseByKeys(main, IDC_MAIN_SET_LIST, 1));
                  Driver::Click(main, DeleteSetButton);
                  HWND doomed = Opened(main, DeleteCaption);
                  ASSERT_NE(doomed, nullptr);
                  ASSERT_TRUE(RealClickSettled(doomed, IDOK));
                  ASSERT_TRUE(Driver::WaitUntilGone(doomed));
                  EXPECT_EQ(ComboEntries(main, IDC_MAIN_SET_LIST), "Default,Helper");
                },
                SessionEnd::WithOk),
            1);

  // The live configuration, in the DLL still loaded: the default set is
  // active, and leaves button 11 to the host.
  WindowHelper helper(TOBRELFIN_WINDOW_HELPER_PATH, appData_->Path() + "\\helper");
  ASSERT_NE(helper.Window(), nullptr) << "the window helper did not start";
  EXPECT_EQ(Key(11, EventReleased), 0u);
  ASSERT_TRUE(PumpToFront(helper.Window()));
  EXPECT_EQ(Key(10, EventReleased), 1u);
  // Helper is active: its button 11 posts to the window that chose it.
  ASSERT_TRUE(PumpToFront(Host()));
  EXPECT_EQ(Key(11, EventReleased), 1u);
  const std::string expected = std::to_string(WM_APP + 5) + " 77 -3\n";
  EXPECT_TRUE(PumpUntil([&] { return helper.Messages() == expected; })) << helper.Messages();

  const ControlSetList& saved = Result();
  EXPECT_EQ(Names(saved), "Default,Helper");
  EXPECT_EQ(Processes(saved), "tobrelfin_window_helper.exe=1;");
}

}  // namespace
