/*
 * Turns TOML text into a control set list. The text is parsed whole by toml++, and the Importer
 * then walks the resulting tree from the root down, filling the list's own objects in place. The
 * sets and their names are made before anything else is read, because actions, process entries and
 * the current set may refer to a set by name. The first problem found ends the walk: its place and
 * message go into the caller's TextError, and false travels back up through each reader. What had
 * been built until then stays in the list, so a list from a failed read is incomplete.
 */
#include "tools/cfgtool/config_text_import.h"

// No exceptions from the parser: a parse that fails returns its error.
#define TOML_EXCEPTIONS 0
// The tree is read here and not printed, so the output half of toml++ is left out. Like the other
// settings, it has to be defined before the header is included to have an effect.
#define TOML_ENABLE_FORMATTERS 0
// toml++ 3.3 asserts things about its input that a wrong text can break
// ("[" followed by a control character), and in optimised clang builds it
// assumes them; the error check that follows each such assertion is what
// must run. So its assertions are off, and never become assumptions.
#define TOML_ASSERT(expr) static_assert(true)
#pragma push_macro("NDEBUG")
#undef NDEBUG
#include <toml++/toml.h>
#pragma pop_macro("NDEBUG")

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/control_set_list.h"
#include "model/entry_timing.h"
#include "model/owned_string.h"
#include "storage/config_settings_block.h"
#include "storage/config_stream.h"
#include "text/name_tables.h"
#include "text/sequence_text.h"
#include "tools/cfgtool/config_text_names.h"
#include "tools/cfgtool/config_text_syntax.h"
#include "tools/cfgtool/text_encoding.h"

namespace {

using Region = toml::source_region;

// The keys each kind of table may hold besides the action's fields.
const char* const TopKeys[] = {"current", "set", "process", "settings"};
const char* const SetKeys[] = {"name", "timeout", "suppress", "key", "sequence"};
// Just the keys that place the entry in the table. ReadAction adds the action's common keys, the
// timing keys of the event and the payload fields of the type, which is why entries and sequences
// do not go through OnlyKeys.
const char* const EntryKeys[] = {"button", "event"};
const char* const SequenceKeys[] = {"buttons"};
const char* const ProcessKeys[] = {"suffix", "set"};
const char* const SettingsKeys[] = {"follow_foreground", "when_nothing_matches", "note_on_set_change",
                                    "note_duration_ms", "record"};
const char* const RecordKeys[] = {"tag", "hex"};
const char* const ActionKeys[] = {"enabled", "extra_flags", "action"};
// The timing of a Pushed and of a Held key-map entry (model/entry_timing.h).
const char* const PushedTimingKeys[] = {"run"};
const char* const HeldTimingKeys[] = {"once", "from_held"};

// The payload fields of each action type, by type value.
const char* const RunProgramKeys[] = {"program", "parameters", "directory", "show"};
const char* const KeyboardKeys[] = {"key", "modifiers", "stroke"};
const char* const MouseKeys[] = {"mouse"};
const char* const ControlSetKeys[] = {"mode", "set"};
const char* const MessageKeys[] = {"target", "message", "wparam", "lparam"};

// A view of one of the constant key tables above, with its length. It owns nothing, and a null
// pointer with a count of 0 stands for no keys, since Holds then does not touch the pointer.
struct KeyList {
  const char* const* Keys;
  int Count;
};
// Takes the array by reference so that the compiler supplies its length: a key added to a table
// above is counted without a second edit.
template <int N>
constexpr KeyList Keys(const char* const (&keys)[N]) {
  return KeyList{keys, N};
}
// The payload fields an action of `type` may have; none for NoAction and
// the types without a name.
KeyList PayloadKeys(ActionType type) {
  // The type may be a number without an enumerator, as ReadAction casts any value from 0 to 255.
  // Such a value falls through the switch to the return at the end and gets an empty list.
  switch (type) {
    case ActionType::NoAction:
      return KeyList{nullptr, 0};
    case ActionType::RunProgram:
      return Keys(RunProgramKeys);
    case ActionType::UseKeyboard:
      return Keys(KeyboardKeys);
    case ActionType::UseMouse:
      return Keys(MouseKeys);
    case ActionType::ControlSetAction:
      return Keys(ControlSetKeys);
    case ActionType::WindowMessage:
      return Keys(MessageKeys);
  }
  return KeyList{nullptr, 0};
}

// The comparison is exact, letter case included, so "Name" is not taken for "name".
bool Holds(KeyList list, std::string_view key) {
  for (int i = 0; i < list.Count; ++i)
    if (key == list.Keys[i]) return true;
  return false;
}

// Declared apart from the definition to carry the format attribute, with which the compiler checks
// the arguments of each call against its format string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  // vsnprintf cuts a longer message to fit and still terminates it. Text from the user goes
  // through Shown first, so that one long name does not push the rest of the message out.
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

// "a", "b" or "c": the words a field accepts, for its error message.
std::string WordList(const char* const* words, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    // The test for the last word comes into play from the second word on: with two words the
    // separator is " or " at once, and a single word gets none.
    if (i > 0) text += i + 1 == count ? " or " : ", ";
    text += '"';
    text += words[i];
    text += '"';
  }
  return text;
}

// A name as the user wrote it, cut for a message.
std::string Shown(std::string_view text) {
  // The limit counts bytes: a name of 60 is shown whole, one of 61 loses its last byte and gains
  // the three dots.
  std::string shown(text.substr(0, 60));
  if (text.size() > 60) shown += "...";
  return shown;
}

// Walks the parsed tree. Each reader returns true when its part is stored, or false once Fail has
// filled in the error, and a caller must pass that false on at once, since a later Fail would
// overwrite the first report. Objects are hung into the list before their contents are read, so
// that whatever a failed read has allocated already belongs to the list. The list and the error
// are the caller's and must outlive the importer.
class Importer {
 public:
  Importer(ControlSetList& list, TextError& error) : list_(list), error_(error) {}

  // Works in a fixed order: check the top-level keys, create the sets with their names, index the
  // names, then read the sets' contents, the process map, the current set and the settings.
  // Everything after the index may call SetReference, so moving a step ahead of IndexSetNames
  // would make valid names unknown.
  bool Run(const toml::table& root) {
    if (!OnlyKeys(root, Keys(TopKeys), KeyList{nullptr, 0}, "at the top level")) return false;
    const toml::node* sets = root.get("set");
    if (sets == nullptr) {
      Region start{};
      start.begin = {1, 1};
      return Fail(start, "the text holds no control set ([[set]])");
    }
    const toml::array* setArray = TablesOf(*sets, "set");
    if (setArray == nullptr) return false;
    // An array written as "set = []" passes TablesOf, which has no element to object to, and is
    // refused here.
    if (setArray->empty()) return Fail(sets->source(), "the text holds no control set ([[set]])");

    // Names first, so that references may name sets further down.
    if (!list_.Reserve(static_cast<std::int64_t>(setArray->size()), true)) return OutOfMemory(sets->source());
    for (const toml::node& node : *setArray) {
      const toml::table& table = *node.as_table();
      ControlSet* set = ControlSet::CreateEmpty();
      if (set == nullptr) return OutOfMemory(table.source());
      // Stored and counted before the name is read, so that a name that fails leaves the set with
      // the list. The slot exists because the array was reserved for the number of sets in the
      // text.
      list_.Items[list_.Count++] = set;
      if (const toml::node* name = table.get("name"))
        if (!String(*name, "name", set->Name)) return false;
    }
    // Has to come after the last name is stored and before the first reference is read.
    IndexSetNames();
    std::int32_t index = 0;
    for (const toml::node& node : *setArray)
      if (!ReadSet(*node.as_table(), *list_.Items[index++])) return false;

    // The process map may be missing, and then stays as it was in the list passed in. Room for all
    // entries is reserved up front because ReadProcess writes to the next slot without checking
    // the capacity.
    if (const toml::node* processes = root.get("process")) {
      const toml::array* entries = TablesOf(*processes, "process");
      if (entries == nullptr) return false;
      if (!list_.Processes.Reserve(static_cast<std::int64_t>(entries->size()), true))
        return OutOfMemory(processes->source());
      for (const toml::node& node : *entries)
        if (!ReadProcess(*node.as_table())) return false;
    }

    // A number need not name an existing set. It is stored as given, the same way the export
    // writes such an index.
    if (const toml::node* current = root.get("current")) {
      if (!SetReference(*current, "current", list_.Current)) return false;
    }
    if (const toml::node* settings = root.get("settings")) {
      const toml::table* table = settings->as_table();
      if (table == nullptr) return Fail(settings->source(), "settings must be a table, begun by [settings]");
      if (!ReadSettings(*table, list_.Settings)) return false;
    }
    return true;
  }

  // Records the place and message and returns false, so that a reader can report and leave in one
  // return statement. Only the beginning of the region is kept.
  bool Fail(const Region& at, std::string message) {
    error_.Line = at.begin.line;
    error_.Column = at.begin.column;
    error_.Message = std::move(message);
    return false;
  }

 private:
  bool OutOfMemory(const Region& at) { return Fail(at, "memory ran out"); }

  // An array of tables ([[name]]), or null after a report.
  const toml::array* TablesOf(const toml::node& node, const char* name) {
    // A single [name] table is not an array and is refused, as is a list with anything but tables
    // in it. Callers rely on this when they dereference as_table() on the elements without a
    // check. An empty array passes.
    const toml::array* array = node.as_array();
    bool tables = array != nullptr;
    for (std::size_t i = 0; tables && i < array->size(); ++i) tables = array->get(i)->is_table();
    if (!tables) {
      Fail(node.source(), Printf("%s must be a list of tables, each begun by [[%s]]", name, name));
      return nullptr;
    }
    return array;
  }

  // Every key of the table is one of `keys` or `more`; `where` ends the
  // message ("in a key-map entry").
  bool OnlyKeys(const toml::table& table, KeyList keys, KeyList more, const char* where) {
    // A misspelt key is an error and not skipped, since otherwise "timout = 500" would quietly
    // leave the timeout at its default. The report points at the key, not at its value.
    for (auto&& [key, node] : table) {
      if (Holds(keys, key.str()) || Holds(more, key.str())) continue;
      return Fail(key.source(), Printf("unknown key \"%s\" %s", Shown(key.str()).c_str(), where));
    }
    return true;
  }

  // Both texts are phrases for the message, not bare key names: "a key-map entry" and "an event
  // (event = \"Pushed\")" give "a key-map entry needs an event (event = \"Pushed\")". The place is
  // that of the table, as the missing key has none.
  bool Missing(const toml::table& table, const char* key, const char* what) {
    return Fail(table.source(), Printf("%s needs %s", what, key));
  }

  // Takes TOML integers alone: 5.0 and "5" are refused. Both bounds are allowed values. The number
  // is stored before the range is checked, so after a failure the output may hold a value outside
  // it and must not be used.
  bool Integer(const toml::node& node, const char* field, std::int64_t min, std::int64_t max, std::int64_t& value) {
    const toml::value<std::int64_t>* number = node.as_integer();
    if (number == nullptr) return Fail(node.source(), Printf("%s must be a whole number", field));
    value = number->get();
    if (value < min || value > max)
      return Fail(node.source(), Printf("%s %lld is out of range (%lld to %lld)", field, static_cast<long long>(value),
                                        static_cast<long long>(min), static_cast<long long>(max)));
    return true;
  }

  // A word of `words`, or a number from `min` to `max` for the values that
  // have no word.
  bool Choice(const toml::node& node, const char* field, const char* const* words, int count, std::int64_t min,
              std::int64_t max, std::int64_t& value) {
    // The position of a word in its table is the value it stands for, so the tables have to be in
    // the order of the values. A number is accepted over the whole range given, including numbers
    // that do have a word.
    if (const toml::value<std::string>* text = node.as_string()) {
      const int found = FindWord(words, count, text->get().c_str());
      // The search sees a C string, which ends at the first zero character. Without the second
      // test a text such as a valid word, a zero and more letters would pass as that word.
      if (found < 0 || text->get().find('\0') != std::string::npos)
        return Fail(node.source(), Printf("unknown %s \"%s\"; use %s, or a number", field, Shown(text->get()).c_str(),
                                          WordList(words, count).c_str()));
      value = found;
      return true;
    }
    if (node.is_integer()) return Integer(node, field, min, max, value);
    return Fail(node.source(), Printf("%s must be one of %s, or a number", field, WordList(words, count).c_str()));
  }

  // Strict about the type: 1 and "true" are refused, not converted.
  bool Boolean(const toml::node& node, const char* field, bool& value) {
    const toml::value<bool>* flag = node.as_boolean();
    if (flag == nullptr) return Fail(node.source(), Printf("%s must be true or false", field));
    value = flag->get();
    return true;
  }

  // A text as a new owned string: a TOML string, or { hex = "4D FC" } for
  // bytes that are not UTF-8. The file cannot hold a zero byte in a string.
  bool String(const toml::node& node, const char* field, char*& out) {
    // The bytes are gathered and checked here first, and the owned string is replaced as the last
    // step. A failure on the way therefore leaves the previous value of the output in place.
    std::string bytes;
    if (const toml::value<std::string>* text = node.as_string()) {
      if (!Utf8ToCodePage(text->get(), bytes))
        return Fail(node.source(), Printf("%s holds a character that the system code page cannot hold; give its "
                                          "bytes as { hex = \"...\" }",
                                          field));
    } else if (const toml::table* raw = node.as_table()) {
      const toml::node* hex = raw->get("hex");
      // Runs before the check for a missing hex, so that a misspelt key, as in { hexx = "4D" }, is
      // reported by its name and not as an absent value.
      for (auto&& [key, value] : *raw)
        if (key.str() != "hex")
          return Fail(key.source(), Printf("unknown key \"%s\" in the raw form of %s; it holds only hex",
                                           Shown(key.str()).c_str(), field));
      if (hex == nullptr || !hex->is_string())
        return Fail(node.source(), Printf("the raw form of %s is { hex = \"...\" }", field));
      if (!HexBytes(*hex, field, bytes)) return false;
    } else {
      return Fail(node.source(), Printf("%s must be a string", field));
    }
    // A zero can come from an escape in a TOML string or from the pair 00 in the raw form, so the
    // test stands after both. Stored strings end at their first zero, and the rest would be lost.
    if (bytes.find('\0') != std::string::npos)
      return Fail(node.source(), Printf("%s holds a zero character, which the file cannot keep", field));
    // The length passed leaves out the terminator, yet the terminator is written at that index
    // below: AllocateString has to provide one byte more than it is asked for.
    char* copy = AllocateString(static_cast<unsigned long>(bytes.size()));
    if (copy == nullptr) return OutOfMemory(node.source());
    std::memcpy(copy, bytes.data(), bytes.size());
    copy[bytes.size()] = '\0';
    ReleaseString(out);
    out = copy;
    return true;
  }

  // The bytes of a string of hex digit pairs, blanks between the pairs allowed.
  bool HexBytes(const toml::node& hex, const char* field, std::string& bytes) {
    // The node must be a string, which both callers check beforehand. The bytes are appended to
    // what the output already holds.
    const std::string& digits = hex.as_string()->get();
    // The first digit of a pair while its second is awaited, or -1 between pairs. For "4D FC", 4
    // waits until D makes 4 * 16 + 13 = 77, the byte 0x4D; the blank is then allowed because
    // nothing is pending. "4 D" fails at the blank, "4DFC" is accepted, and an empty text gives no
    // bytes.
    int pending = -1;
    for (char c : digits) {
      if (c == ' ') {
        if (pending >= 0) return Fail(hex.source(), Printf("%s: hex digits come in pairs", field));
        continue;
      }
      const int digit = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
      if (digit < 0) return Fail(hex.source(), Printf("%s: \"%c\" is not a hex digit", field, c));
      if (pending < 0) {
        pending = digit;
      } else {
        bytes += static_cast<char>(pending * 16 + digit);
        pending = -1;
      }
    }
    // A digit still waiting at the end means an odd number of digits, as in "4D F".
    if (pending >= 0) return Fail(hex.source(), Printf("%s: hex digits come in pairs", field));
    return true;
  }

  // [settings]: each key left out keeps its default.
  bool ReadSettings(const toml::table& table, ConfigSettings& settings) {
    if (!OnlyKeys(table, Keys(SettingsKeys), KeyList{nullptr, 0}, "in [settings]")) return false;
    if (const toml::node* follow = table.get("follow_foreground"))
      if (!Boolean(*follow, "follow_foreground", settings.FollowForeground)) return false;
    if (const toml::node* rule = table.get("when_nothing_matches")) {
      // Unlike the fields read by Choice, this one takes a word and no number. Anything that is
      // not a string, or holds a zero character, is turned into -1 so that one message covers all
      // these cases.
      const toml::value<std::string>* word = rule->as_string();
      const int found = word != nullptr && word->get().find('\0') == std::string::npos
                            ? FindWord(NoMatchWords, NoMatchRuleCount, word->get().c_str())
                            : -1;
      if (found < 0)
        return Fail(rule->source(),
                    Printf("when_nothing_matches must be %s", WordList(NoMatchWords, NoMatchRuleCount).c_str()));
      settings.WhenNothingMatches = static_cast<NoMatchRule>(found);
    }
    if (const toml::node* note = table.get("note_on_set_change"))
      if (!Boolean(*note, "note_on_set_change", settings.NoteOnSetChange)) return false;
    if (const toml::node* duration = table.get("note_duration_ms")) {
      // Integer works in 64 bits, and its range check is what makes the narrowing to 32 bits below
      // keep the value.
      std::int64_t value = 0;
      if (!Integer(*duration, "note_duration_ms", MinNoteDurationMs, MaxNoteDurationMs, value)) return false;
      settings.NoteDurationMs = static_cast<std::uint32_t>(value);
    }
    if (const toml::node* records = table.get("record")) {
      const toml::array* array = TablesOf(*records, "settings.record");
      if (array == nullptr) return false;
      for (const toml::node& node : *array)
        if (!ReadSettingsRecord(*node.as_table(), settings)) return false;
    }
    return true;
  }

  // [[settings.record]]: a record of a newer build, kept as it is.
  bool ReadSettingsRecord(const toml::table& table, ConfigSettings& settings) {
    if (!OnlyKeys(table, Keys(RecordKeys), KeyList{nullptr, 0}, "in a settings record")) return false;
    const toml::node* tagNode = table.get("tag");
    const toml::node* hex = table.get("hex");
    if (tagNode == nullptr) return Missing(table, "its tag (tag = 28673)", "a settings record");
    if (hex == nullptr) return Missing(table, "its value (hex = \"01 02\")", "a settings record");
    std::int64_t tag = 0;
    if (!Integer(*tagNode, "tag", 0, 0xFFFF, tag)) return false;
    // A record of a known tag would be a second value of a key above.
    if (IsKnownSettingTag(static_cast<std::uint16_t>(tag)))
      return Fail(tagNode->source(), Printf("tag %lld is a setting of this build; give it by its key in [settings]",
                                            static_cast<long long>(tag)));
    if (!hex->is_string()) return Fail(hex->source(), "hex must be a string of hex digit pairs");
    // Rebuilds the record in the layout that the export walks through: a tag of 16 bits, a length
    // of 32 bits at offset 2, then the value. For tag = 28673 and hex = "01 02" the header holds
    // 28673 and 2, and two bytes follow it.
    std::string value;
    if (!HexBytes(*hex, "hex", value)) return false;
    std::uint8_t header[SettingsRecordHeaderSize];
    StoreU16(header, static_cast<std::uint16_t>(tag));
    StoreU32(header + 2, static_cast<std::uint32_t>(value.size()));
    std::string record(reinterpret_cast<const char*>(header), sizeof header);
    record += value;
    if (!settings.KeepUnknown(reinterpret_cast<const std::uint8_t*>(record.data()), record.size()))
      return OutOfMemory(table.source());
    return true;
  }

  // A control set by its name (letter case ignored, as the dialogs compare
  // names) or by its index, which may name no set.
  bool SetReference(const toml::node& node, const char* field, std::int32_t& index) {
    // The type of the node decides the meaning: "2" in quotation marks looks for a set with that
    // name, a bare 2 is the index 2. Needs the index built by IndexSetNames.
    if (const toml::value<std::string>* text = node.as_string()) {
      const std::string& name = text->get();
      std::string bytes;
      const bool convertible = Utf8ToCodePage(name, bytes);
      const auto found = setsByName_.find(Folded(bytes));
      if (!convertible || found == setsByName_.end() || name.find('\0') != std::string::npos)
        return Fail(node.source(), Printf("no control set is named \"%s\"", Shown(name).c_str()));
      // The name is held by more than one set, so it cannot say which is meant. The message gives
      // the first two indexes, either of which can be used instead.
      if (found->second.Second >= 0)
        return Fail(node.source(), Printf("control sets %ld and %ld are both named \"%s\"; name the set by its index",
                                          static_cast<long>(found->second.First),
                                          static_cast<long>(found->second.Second), Shown(name).c_str()));
      index = found->second.First;
      return true;
    }
    std::int64_t value = 0;
    if (!node.is_integer())
      return Fail(node.source(), Printf("%s must name a control set, by its name or its index", field));
    // The full 32-bit range is let through, negative numbers included, and not checked against the
    // number of sets. This keeps an index that names no set unchanged from export to import.
    if (!Integer(node, field, INT32_MIN, INT32_MAX, value)) return false;
    index = static_cast<std::int32_t>(value);
    return true;
  }

  // Used both for the keys of the index and for the name looked up in it. The two have to be
  // folded alike, or names that differ in case alone would not meet.
  static std::string Folded(const std::string& name) {
    std::string folded(name);
    for (char& c : folded) c = FoldAsciiCase(c);
    return folded;
  }

  // Every set name, folded, with the first two sets that hold it.
  void IndexSetNames() {
    for (std::int32_t i = 0; i < list_.Count; ++i) {
      if (list_.Items[i]->Name == nullptr) continue;
      // try_emplace adds an empty holder for a new name and hands back the existing one for a
      // known name. With "Game", "game" and "GAME" at 0, 2 and 5, the holder ends with First 0 and
      // Second 2; the third is dropped, as two are enough to call the name ambiguous.
      NameHolders& holders = setsByName_.try_emplace(Folded(list_.Items[i]->Name)).first->second;
      if (holders.First < 0)
        holders.First = i;
      else if (holders.Second < 0)
        holders.Second = i;
    }
  }

  // The name is accepted as a key but not read again, as Run has stored it. A timeout or suppress
  // left out keeps the value the set was created with.
  bool ReadSet(const toml::table& table, ControlSet& set) {
    if (!OnlyKeys(table, Keys(SetKeys), KeyList{nullptr, 0}, "in a control set")) return false;
    std::int64_t value = 0;
    if (const toml::node* timeout = table.get("timeout")) {
      if (!Integer(*timeout, "timeout", 0, UINT32_MAX, value)) return false;
      set.Sequences.Timeout = static_cast<std::uint32_t>(value);
    }
    if (const toml::node* suppress = table.get("suppress")) {
      if (!Choice(*suppress, "suppress", SuppressModeNames, SuppressModeCount, 0, 255, value)) return false;
      set.Sequences.Suppress = static_cast<SuppressMode>(value);
    }
    if (const toml::node* keys = table.get("key")) {
      const toml::array* entries = TablesOf(*keys, "set.key");
      if (entries == nullptr) return false;
      // Where each entry was given, for a second one of the same button.
      unsigned long seenAt[KeyMapSize] = {};
      // An entry is marked by its line number, so 0 means that none has been given for the
      // position. The table is fresh for each set, since two sets may well use the same button and
      // event.
      for (const toml::node& node : *entries)
        if (!ReadEntry(*node.as_table(), set.Keys, seenAt)) return false;
    }
    if (const toml::node* sequences = table.get("sequence")) {
      const toml::array* entries = TablesOf(*sequences, "set.sequence");
      if (entries == nullptr) return false;
      // Reserved for the number of sequences in the text before ReadSequence appends them one by
      // one.
      if (!set.Sequences.Reserve(static_cast<std::int64_t>(entries->size()), true))
        return OutOfMemory(sequences->source());
      for (const toml::node& node : *entries)
        if (!ReadSequence(*node.as_table(), set.Sequences)) return false;
    }
    return true;
  }

  // Finds the entry's place from its button and event, refuses a second entry for the same place,
  // and lets ReadAction fill the action there. Entries may stand in any order in the text, and
  // positions without one keep what the new set had.
  bool ReadEntry(const toml::table& table, KeyMap& keys, unsigned long* seenAt) {
    const char* what = "a key-map entry";
    const toml::node* buttonNode = table.get("button");
    const toml::node* eventNode = table.get("event");
    if (buttonNode == nullptr) return Missing(table, "a button (button = \"1\")", what);
    if (eventNode == nullptr) return Missing(table, "an event (event = \"Pushed\")", what);
    std::int64_t button = 0;
    // A quoted "1" is looked up as a short name, while a bare 1 is taken as the button's number.
    if (const toml::value<std::string>* name = buttonNode->as_string()) {
      button = ButtonFromShortName(name->get().c_str());
      if (button == NoButton || name->get().size() > static_cast<std::size_t>(ButtonShortNameMax))
        return Fail(buttonNode->source(), Printf("unknown button \"%s\"; give its short name (\"1\", \"Vol+\", "
                                                 "\"LClk\") or its number 0 to 59",
                                                 Shown(name->get()).c_str()));
    } else if (!Integer(*buttonNode, "button", 0, ButtonCount - 1, button)) {
      return false;
    }
    std::int64_t event = 0;
    if (!Choice(*eventNode, "event", EventNames, EventCount, 0, EventCount - 1, event)) return false;
    // The events of a button lie side by side: button 0 takes the first EventCount positions,
    // button 1 the next. The export takes a position apart by the matching division and remainder.
    // The range checks on both numbers keep the position within the table.
    const int position = static_cast<int>(button) * EventCount + static_cast<int>(event);
    if (seenAt[position] != 0)
      return Fail(table.source(), Printf("%s, %s has a second entry in this set (the first is at line %lu)",
                                         ButtonNames[button], EventNames[event], seenAt[position]));
    seenAt[position] = table.source().begin.line != 0 ? table.source().begin.line : 1;
    return ReadAction(table, Keys(EntryKeys), what, keys.Entries[position].Action, static_cast<ButtonEvent>(event));
  }

  // Appends an empty sequence, then sets its buttons from sequence text or from a list of codes,
  // and reads its action last. The order of the sequences in the text becomes their order in the
  // map.
  bool ReadSequence(const toml::table& table, SequenceMap& sequences) {
    const char* what = "a sequence";
    const toml::node* buttons = table.get("buttons");
    if (buttons == nullptr) return Missing(table, "its buttons (buttons = \"A, B, C\")", what);
    Sequence* sequence = sequences.Append();
    if (sequence == nullptr) return OutOfMemory(table.source());
    if (const toml::value<std::string>* text = buttons->as_string()) {
      const std::string& typed = text->get();
      bool outOfMemory = false;
      // The parser hands back null when it has read the whole text, else the place where it
      // stopped. A text with a zero character is not parsed at all and counts as wrong from its
      // start.
      const char* rest =
          typed.find('\0') == std::string::npos ? ParseSequence(*sequence, typed.c_str(), &outOfMemory) : typed.c_str();
      // Asked before the rest is looked at, so that lack of memory is not reported as a mistake in
      // the text.
      if (outOfMemory) return OutOfMemory(buttons->source());
      if (rest != nullptr)
        return Fail(buttons->source(),
                    Printf("the sequence text \"%s\" goes wrong at \"%s\": buttons are short names (\"A\", \"Vol+\") "
                           "with one comma between each two",
                           Shown(typed).c_str(), Shown(rest).c_str()));
    } else if (const toml::array* codes = buttons->as_array()) {
      std::vector<ButtonCode> list;
      for (const toml::node& code : *codes) {
        std::int64_t value = 0;
        // The limit is that of a byte, not the number of buttons: the export writes a sequence as
        // a list of codes just when one of them names no button, and these have to be read back.
        if (!Integer(code, "a button code", 0, 255, value)) return false;
        list.push_back(static_cast<ButtonCode>(value));
      }
      if (!sequence->SetButtons(list.data(), static_cast<std::uint32_t>(list.size())))
        return OutOfMemory(buttons->source());
    } else {
      return Fail(buttons->source(), "buttons must be sequence text (\"A, B, C\") or a list of button codes");
    }
    // EventCount stands for no event, so that a timing key in a sequence is refused.
    return ReadAction(table, Keys(SequenceKeys), what, sequence->Action, EventCount);
  }

  bool ReadProcess(const toml::table& table) {
    if (!OnlyKeys(table, Keys(ProcessKeys), KeyList{nullptr, 0}, "in a process-map entry")) return false;
    const toml::node* setNode = table.get("set");
    if (setNode == nullptr) return Missing(table, "a set (set = \"Default\")", "a process-map entry");
    ProcessMap& map = list_.Processes;
    // The slot is there because Run reserved room for as many entries as the text has.
    ProcessMapEntry& entry = map.Items[map.Count];
    // Cleared before use, since String releases the old suffix when it stores the new one and must
    // not find a stray pointer in the slot.
    entry = ProcessMapEntry{};
    ++map.Count;  // counted at once, so that the list releases what it holds
    if (const toml::node* suffix = table.get("suffix"))
      if (!String(*suffix, "suffix", entry.PathSuffix)) return false;
    return SetReference(*setNode, "set", entry.SetIndex);
  }

  // The action fields of an entry or sequence table, whose own keys are
  // `own`. "action" is required: a type's name, or a number from 0 to 255
  // (a type without a name carries nothing). Every other key must be one of
  // the table's own, "enabled" (true when left out), "extra_flags" (bits 1 to
  // 7, never bit 0), the timing keys of an entry of `event` (a sequence's
  // is EventCount: none), or a payload field of that type; a field of
  // another type, or a timing key of another event, is named as such. The
  // payload's fields are then read by type.
  bool ReadAction(const toml::table& table, KeyList own, const char* what, Action& action, ButtonEvent event) {
    // The type is read first because it decides which payload fields the table may hold. The keys
    // are then checked in full before the action is touched.
    const toml::node* typeNode = table.get("action");
    if (typeNode == nullptr) return Missing(table, "an action (action = \"Use Keyboard\" or another type)", what);
    std::int64_t type = 0;
    if (!Choice(*typeNode, "action", ActionTypeNames, ActionTypeCount, 0, 255, type)) return false;
    const KeyList payload = PayloadKeys(static_cast<ActionType>(type));
    const KeyList timing = event == EventPushed ? Keys(PushedTimingKeys)
                           : event == EventHeld ? Keys(HeldTimingKeys)
                                                : KeyList{nullptr, 0};
    for (auto&& [key, node] : table) {
      if (Holds(own, key.str()) || Holds(Keys(ActionKeys), key.str()) || Holds(payload, key.str()) ||
          Holds(timing, key.str()))
        continue;
      // Reached by a timing key that the entry's own event does not have, such as "once" in a
      // Pushed entry or "run" in a sequence. Both tables are searched so that the message can say
      // where the key belongs.
      if (Holds(Keys(PushedTimingKeys), key.str()) || Holds(Keys(HeldTimingKeys), key.str()))
        return Fail(key.source(),
                    Printf("%s belongs to a %s key-map entry: it says when that entry runs", Shown(key.str()).c_str(),
                           Holds(Keys(PushedTimingKeys), key.str()) ? "Pushed" : "Held"));
      // Looks for the key among the fields of the other types to tell a misplaced field from an
      // unknown word: "program" in a Use Keyboard action is reported as no field of that action,
      // "progam" as an unknown key.
      for (int other = 0; other < ActionTypeCount; ++other)
        if (Holds(PayloadKeys(static_cast<ActionType>(other)), key.str()))
          return Fail(key.source(), Printf("%s is not a field of %s action", Shown(key.str()).c_str(),
                                           type < ActionTypeCount ? ActionTypeNames[type] : "this type of"));
      return Fail(key.source(), Printf("unknown key \"%s\" in %s", Shown(key.str()).c_str(), what));
    }

    // Drops the old payload while the action still has its old type. The payload readers skip most
    // fields that are absent from the table, so the defaults of those fields are what this call
    // leaves behind.
    action.Destroy();
    action.Type = static_cast<ActionType>(type);
    bool enabled = true;
    if (const toml::node* node = table.get("enabled"))
      if (!Boolean(*node, "enabled", enabled)) return false;
    std::int64_t extra = 0;
    if (const toml::node* node = table.get("extra_flags")) {
      if (!Integer(*node, "extra_flags", 0, 255, extra)) return false;
      if ((extra & ActionEnabled) != 0)
        return Fail(node->source(), "extra_flags holds bit 0, which is enabled; give only the bits above it");
    }
    // Bit 0 comes from "enabled" alone: extra_flags = 0x80 gives 0x81 for an enabled action and
    // 0x80 for a disabled one. The timing keys then change their own bits in this value, so they
    // have to be read afterwards.
    action.Flags = static_cast<std::uint8_t>(extra | (enabled ? ActionEnabled : 0));
    if (!ReadTiming(table, static_cast<std::uint8_t>(extra), action.Flags)) return false;

    switch (action.Type) {
      case ActionType::NoAction:
        return true;
      case ActionType::RunProgram:
        return ReadRunProgram(table, action.Run);
      case ActionType::UseKeyboard:
        return ReadKeyboard(table, action.Keys);
      case ActionType::UseMouse:
        return ReadMouse(table, action.Mouse);
      case ActionType::ControlSetAction:
        return ReadControlSet(table, action.Set);
      case ActionType::WindowMessage:
        return ReadWindowMessage(table, action.Window);
    }
    return true;  // the types without a name carry nothing, as NoAction
  }

  // The timing keys of the entry, where given, set the bits they name:
  // "run" ("at the push" clears RunAtReleaseUnlessHeld, "on release unless
  // held" sets it), "once" (RunOncePerPress) and "from_held" (1 to 4: the
  // Held the entry first runs at). Such a bit given in extra_flags as well
  // is a mistake, whatever the two say. ReadAction let only the keys of the
  // entry's own event through.
  bool ReadTiming(const toml::table& table, std::uint8_t extra, std::uint8_t& flags) {
    std::int64_t value = 0;
    if (const toml::node* node = table.get("run")) {
      if (!node->is_string()) return Fail(node->source(), "run must be " + WordList(RunWords, RunWordCount));
      value = FindWord(RunWords, RunWordCount, node->as_string()->get().c_str());
      if (value < 0 || node->as_string()->get().find('\0') != std::string::npos)
        return Fail(node->source(), Printf("unknown run \"%s\"; use %s", Shown(node->as_string()->get()).c_str(),
                                           WordList(RunWords, RunWordCount).c_str()));
      if (!Alone(*node, "run", extra, RunAtReleaseUnlessHeld)) return false;
      // RunWords[1] is the word for the release, so value 1 sets the bit and value 0 clears it.
      // The export uses the same position when it writes the word.
      flags = static_cast<std::uint8_t>((flags & ~RunAtReleaseUnlessHeld) | (value == 1 ? RunAtReleaseUnlessHeld : 0));
    }
    if (const toml::node* node = table.get("once")) {
      bool once = false;
      // "once = false" is accepted and means the same as leaving the key out, but even then the
      // bit must not be given in extra_flags.
      if (!Boolean(*node, "once", once) || !Alone(*node, "once", extra, RunOncePerPress)) return false;
      flags = static_cast<std::uint8_t>((flags & ~RunOncePerPress) | (once ? RunOncePerPress : 0));
    }
    if (const toml::node* node = table.get("from_held")) {
      if (!Integer(*node, "from_held", 1, MaxFromHeld, value) || !Alone(*node, "from_held", extra, HeldToLetPassMask))
        return false;
      // The text counts the Held at which the entry first runs, the flags count those let pass
      // before it: from_held = 3 stores 2, and from_held = 1 stores 0. The export adds the 1 back.
      flags = WithHeldToLetPass(flags, static_cast<int>(value) - 1);
    }
    return true;
  }

  // Refuses bits that a key and extra_flags both claim. With extra 0x06 and bits 0x04 the overlap
  // is 0x04 and the read fails; with extra 0x02 there is none. A mask of several bits fails as
  // soon as one of them is in extra_flags.
  bool Alone(const toml::node& node, const char* key, std::uint8_t extra, std::uint8_t bits) {
    if ((extra & bits) == 0) return true;
    return Fail(node.source(), Printf("%s gives bits 0x%02X, which extra_flags holds too; give them in one place", key,
                                      static_cast<unsigned>(bits)));
  }

  // Every field may be left out: a string left out stays absent, "show"
  // is "Normal" (a program started without a word on its window shows
  // normally). "show" is a name or any 16-bit number.
  bool ReadRunProgram(const toml::table& table, RunProgramFields& run) {
    // In the order of the first three names in RunProgramKeys, which the loop walks in step with
    // these pointers. The fourth name, "show", is not a string field and is read separately.
    char** const strings[] = {&run.Program, &run.Parameters, &run.Directory};
    for (int i = 0; i < 3; ++i)
      if (const toml::node* node = table.get(RunProgramKeys[i]))
        if (!String(*node, RunProgramKeys[i], *strings[i])) return false;
    std::int64_t show = 1;
    if (const toml::node* node = table.get("show"))
      if (!Choice(*node, "show", ShowStateNames, ShowCommandCount, INT16_MIN, INT16_MAX, show)) return false;
    run.ShowCommand = static_cast<std::int16_t>(show);
    return true;
  }

  // "key" is required (a name or a code, KeyCode); "modifiers" defaults to
  // none and "stroke" to "Press".
  bool ReadKeyboard(const toml::table& table, UseKeyboardFields& keys) {
    const toml::node* key = table.get("key");
    if (key == nullptr) return Missing(table, "a key (key = \"A\")", "a Use Keyboard action");
    std::int64_t value = 0;
    if (!KeyCode(*key, value)) return false;
    keys.VirtualKey = static_cast<std::uint8_t>(value);
    if (const toml::node* node = table.get("modifiers")) {
      if (!Modifiers(*node, value)) return false;
      keys.Modifiers = static_cast<std::uint8_t>(value);
    }
    // The variable still holds the key code or the modifiers. Without the reset, a key of 0x41
    // with neither "modifiers" nor "stroke" would store 65 as its stroke.
    value = 0;
    if (const toml::node* node = table.get("stroke"))
      if (!Choice(*node, "stroke", KeyStrokeNames, KeyStrokeCount, 0, 255, value)) return false;
    keys.Stroke = static_cast<KeyStroke>(value);
    return true;
  }

  // "mouse", when given, is exactly five 16-bit numbers; left out, all are 0.
  bool ReadMouse(const toml::table& table, UseMouseFields& mouse) {
    const toml::node* node = table.get("mouse");
    if (node == nullptr) return true;
    const toml::array* values = node->as_array();
    // The count is checked first because the loop dereferences the five elements by index.
    if (values == nullptr || values->size() != 5) return Fail(node->source(), "mouse must be a list of five numbers");
    for (int i = 0; i < 5; ++i) {
      std::int64_t value = 0;
      if (!Integer(*values->get(i), "a mouse value", 0, UINT16_MAX, value)) return false;
      mouse.MouseData[i] = static_cast<std::uint16_t>(value);
    }
    return true;
  }

  // "mode" defaults to "Activate"; "set" (a name or an index, SetReference)
  // is required but for activation by focus, which does not use it.
  bool ReadControlSet(const toml::table& table, ControlSetFields& set) {
    // Read before the set, because the mode decides whether a set may be left out.
    if (const toml::node* node = table.get("mode")) {
      std::int64_t mode = 0;
      if (!Choice(*node, "mode", ControlSetModeNames, ControlSetModeCount, 0, 255, mode)) return false;
      set.Mode = static_cast<ControlSetMode>(mode);
    }
    const toml::node* target = table.get("set");
    if (target == nullptr && set.Mode != ControlSetMode::ActivateByFocus)
      return Missing(table, "a set (set = \"Default\")", "a Control Set action");
    // Without a target, the mode is activation by focus and the index stays as it is. A target
    // given with that mode is still resolved and stored, so an unknown name is an error there as
    // well.
    return target == nullptr || SetReference(*target, "set", set.SetIndex);
  }

  // "message" is required; "target" defaults to the window with the focus,
  // "wparam" and "lparam" to 0. wparam is unsigned, lparam signed, 32 bits.
  bool ReadWindowMessage(const toml::table& table, WindowMessageFields& window) {
    // Fields left out are not written and keep what Action::Destroy left in them. As lparam is
    // signed, a value with all 32 bits set has to be given as -1; 4294967295 is out of range for
    // it, though not for wparam.
    std::int64_t value = 0;
    if (const toml::node* node = table.get("target")) {
      if (!Choice(*node, "target", WindowTargetNames, WindowTargetCount, 0, 255, value)) return false;
      window.Target = static_cast<WindowTarget>(value);
    }
    const toml::node* message = table.get("message");
    if (message == nullptr) return Missing(table, "a message (message = 32769)", "a Window Message action");
    if (!Integer(*message, "message", 0, UINT32_MAX, value)) return false;
    window.Message = static_cast<std::uint32_t>(value);
    if (const toml::node* node = table.get("wparam")) {
      if (!Integer(*node, "wparam", 0, UINT32_MAX, value)) return false;
      window.WParam = static_cast<std::uint32_t>(value);
    }
    if (const toml::node* node = table.get("lparam")) {
      if (!Integer(*node, "lparam", INT32_MIN, INT32_MAX, value)) return false;
      window.LParam = static_cast<std::int32_t>(value);
    }
    return true;
  }

  // Turns a key name or a number from 0 to 255 into a virtual-key code. The name lookup answers
  // with the code, with -2 for a name that two keys share, whose codes it then puts in first and
  // second, or with another negative number for an unknown name.
  bool KeyCode(const toml::node& node, std::int64_t& code) {
    if (const toml::value<std::string>* name = node.as_string()) {
      int first = 0, second = 0;
      const int found =
          name->get().find('\0') == std::string::npos ? KeyCodeFromTextName(name->get().c_str(), &first, &second) : -1;
      if (found == -2)
        return Fail(node.source(), Printf("the key name \"%s\" stands for the keys 0x%02X and 0x%02X; give the code",
                                          Shown(name->get()).c_str(), first, second));
      if (found < 0)
        return Fail(node.source(),
                    Printf("unknown key \"%s\"; give its name as the keyboard editor lists it, or its code (0x41)",
                           Shown(name->get()).c_str()));
      code = found;
      return true;
    }
    if (!node.is_integer()) return Fail(node.source(), "key must be a key name or a virtual-key code");
    return Integer(node, "key", 0, 255, code);
  }

  bool Modifiers(const toml::node& node, std::int64_t& bits) {
    // A number is taken as the bits themselves, including bits without a word, which is the form
    // the export uses for those.
    if (node.is_integer()) return Integer(node, "modifiers", 0, 255, bits);
    const toml::array* words = node.as_array();
    if (words == nullptr)
      return Fail(node.source(), "modifiers must be a list of \"Shift\", \"Ctrl\" and \"Alt\", or a number");
    // The caller passes in the variable that still holds the key code, and the words are combined
    // into it with OR, so it has to start from 0. An empty list thus means no modifiers.
    bits = 0;
    for (const toml::node& word : *words) {
      const toml::value<std::string>* text = word.as_string();
      const int found = text != nullptr ? FindWord(ModifierWords, ModifierWordCount, text->get().c_str()) : -1;
      // An element that is not a string has found at -1, so the first test already decides and the
      // null text is not touched.
      if (found < 0 || text->get().find('\0') != std::string::npos)
        return Fail(word.source(), text != nullptr
                                       ? Printf("unknown modifier \"%s\"; use \"Shift\", \"Ctrl\" or \"Alt\"",
                                                Shown(text->get()).c_str())
                                       : std::string("a modifier is \"Shift\", \"Ctrl\" or \"Alt\""));
      // Combining with OR makes the order of the words irrelevant, and a word given twice counts
      // once.
      bits |= ModifierBits[found];
    }
    return true;
  }

  // The first two sets with one name, by index. -1 marks a free place, as 0 is a valid index; a
  // Second that is filled means that the name is ambiguous.
  struct NameHolders {
    std::int32_t First = -1;
    std::int32_t Second = -1;
  };

  ControlSetList& list_;
  TextError& error_;
  // Keyed by the folded name in the bytes the sets store it in, not in UTF-8, which is why
  // SetReference converts a name before it looks it up.
  std::unordered_map<std::string, NameHolders> setsByName_;
};

}  // namespace

// The size is passed along, so the text needs no terminating zero. The error is cleared first, so
// that it holds nothing from an earlier call after a success. A syntax error ends the read before
// the list is touched; a mistake in the contents is found later, with part of the list already
// filled.
bool ReadConfigurationText(const char* text, std::size_t size, ControlSetList& list, TextError& error) {
  error = TextError{};
  toml::parse_result parsed = toml::parse(std::string_view(text, size));
  if (!parsed) {
    const toml::parse_error& problem = parsed.error();
    error.Line = problem.source().begin.line;
    error.Column = problem.source().begin.column;
    error.Message = SyntaxProblem(problem.description());
    return false;
  }
  return Importer(list, error).Run(parsed.table());
}
