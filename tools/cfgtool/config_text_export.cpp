#include "tools/cfgtool/config_text_export.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "model/control_set_list.h"
#include "model/entry_timing.h"
#include "model/owned_string.h"
#include "storage/config_settings_block.h"
#include "storage/config_stream.h"
#include "text/action_description.h"
#include "text/entry_timing_text.h"
#include "text/name_tables.h"
#include "tools/cfgtool/config_text_names.h"
#include "tools/cfgtool/text_encoding.h"

namespace {

class TextWriter {
 public:
  TextWriter(const ControlSetList& list, std::string& out) : list_(list), out_(out) {
    // A set is named by its name only where that name finds it again: a name
    // that two sets share, or an absent one, leaves the index.
    byName_.assign(static_cast<std::size_t>(list.Count), false);
    for (std::int32_t i = 0; i < list.Count; ++i) {
      const char* name = list.Items[i]->Name;
      std::string text;
      // A name that has no UTF-8 form keeps its flag false as well, so such a set is referred to
      // by index.
      if (name == nullptr || !AppendAsUtf8(name, std::strlen(name), text)) continue;
      bool shared = false;
      // Names are compared without regard to ASCII case, and both sides of a match lose out. With
      // the sets "Game", "GAME" and "Work" the flags become false, false, true.
      for (std::int32_t j = 0; j < list.Count && !shared; ++j)
        shared = j != i && list.Items[j]->Name != nullptr && EqualIgnoringAsciiCase(list.Items[j]->Name, name);
      byName_[static_cast<std::size_t>(i)] = !shared;
    }
  }

  void Write(std::int32_t storedCurrent, const char* note) {
    out_ +=
        "# Tobrelfin configuration as text, written by cfgtool export.\n"
        "# Turn it back into a configuration file with: cfgtool import TEXT FILE\n"
        "# Every key is described in the cfgtool section of Tobrelfin's README.\n";
    if (note != nullptr) {
      out_ += "# ";
      Comment(note);
      out_ += '\n';
    }
    out_ += '\n';
    Key("current");
    SetReference(storedCurrent);
    for (std::int32_t i = 0; i < list_.Count; ++i) WriteSet(i);
    for (std::int32_t i = 0; i < list_.Processes.Count; ++i) {
      const ProcessMapEntry& entry = list_.Processes.Items[i];
      out_ += "\n[[process]]\n";
      if (entry.PathSuffix != nullptr) {
        Key("suffix");
        String(entry.PathSuffix);
        out_ += '\n';
      }
      Key("set");
      SetReference(entry.SetIndex);
    }
    // Settings at their defaults are left out: the text of a file without
    // them stays as it was.
    if (!list_.Settings.AtDefaults()) WriteSettings(list_.Settings);
  }

 private:
  void Key(const char* key) {
    out_ += key;
    out_ += " = ";
  }

  template <typename Number>
  void Decimal(Number value) {
    // Room for any 64-bit number: the longest, -9223372036854775808, has 20 characters. to_chars
    // adds no terminating zero, hence the append up to end.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
  }

  void Hex(unsigned value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    // Pads to at least two digits: 10 becomes 0x0A, 65 becomes 0x41 and 300 becomes 0x12C.
    // to_chars gives lower-case letters, which the loop raises.
    out_ += value < 16 ? "0x0" : "0x";
    for (char* p = digits; p != end; ++p) out_ += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 'a' + 'A') : *p;
  }

  // Adds no escapes, so it is for words from the fixed name tables. Text that comes from the
  // configuration has to go through String.
  void Quoted(const char* text) {
    out_ += '"';
    out_ += text;
    out_ += '"';
  }

  // A word of `table` for a value within it, else the number itself.
  void Choice(const char* const* table, int count, unsigned value) {
    // The value is unsigned, so one comparison is enough to keep the index inside the table. With
    // a count of 4, 3 gives a word and 4 is written as the number 4.
    if (value < static_cast<unsigned>(count))
      Quoted(table[value]);
    else
      Decimal(value);
  }

  // Comment text: what is not printable UTF-8 becomes "?", so that a name of
  // any bytes cannot end the comment or spoil the file's encoding.
  void Comment(const char* text) {
    const std::size_t length = std::strlen(text);
    std::string utf8;
    const bool converted = AppendAsUtf8(text, length, utf8);
    const std::string& shown = converted ? utf8 : std::string(text, length);
    for (char c : shown) {
      const unsigned char byte = static_cast<unsigned char>(c);
      // After a successful conversion, bytes from 0x80 up are parts of UTF-8 characters and are
      // kept; otherwise each becomes "?". A line break is replaced in both cases, so "A\nB" shows
      // as A?B on one line.
      out_ += (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !converted)) ? '?' : c;
    }
  }

  // A TOML string: literal ('...') when the text has backslashes or
  // quotation marks and can be one, so that Windows paths read as typed;
  // else basic ("...") with escapes; bytes without a text form (not UTF-8,
  // or on Windows not of the system code page) in the raw form
  // { hex = "..." }.
  void String(const char* bytes) {
    const std::size_t byteCount = std::strlen(bytes);
    std::string utf8;
    if (!AppendAsUtf8(bytes, byteCount, utf8)) {
      out_ += "{ hex = ";
      HexBytes(reinterpret_cast<const std::uint8_t*>(bytes), byteCount);
      out_ += " }";
      return;
    }
    const char* text = utf8.c_str();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const std::size_t length = utf8.size();
    bool needsEscape = false;
    bool literalOk = true;
    for (std::size_t i = 0; i < length; ++i) {
      const unsigned char c = p[i];
      if (c == '\\' || c == '"') needsEscape = true;
      if (c == '\'' || c < 0x20 || c == 0x7F) literalOk = false;
    }
    if (needsEscape && literalOk) {
      out_ += '\'';
      out_.append(text, length);
      out_ += '\'';
      return;
    }
    out_ += '"';
    for (std::size_t i = 0; i < length; ++i) {
      const unsigned char c = p[i];
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '\b':
          out_ += "\\b";
          break;
        case '\t':
          out_ += "\\t";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\f':
          out_ += "\\f";
          break;
        case '\r':
          out_ += "\\r";
          break;
        default:
          if (c < 0x20 || c == 0x7F) {
            static const char digits[] = "0123456789ABCDEF";
            out_ += "\\u00";
            out_ += digits[c >> 4];
            out_ += digits[c & 15];
          } else {
            out_ += static_cast<char>(c);
          }
      }
    }
    out_ += '"';
  }

  // A set by its name where the name finds it, else by its index.
  void SetReference(std::int32_t index) {
    const ControlSet* set = list_.GetItem(index);
    // The null test comes first because it keeps an index that names no set from reaching byName_.
    // Such an index is still written, with a remark: 7 in a list of 3 sets gives "7  # names no
    // set".
    if (set != nullptr && byName_[static_cast<std::size_t>(index)]) {
      String(set->Name);
      out_ += '\n';
      return;
    }
    Decimal(index);
    out_ += set == nullptr ? "  # names no set\n" : "  # by index: its name does not single it out\n";
  }

  // Every known setting, then each record of a newer build by its tag and
  // the bytes of its value.
  void WriteSettings(const ConfigSettings& settings) {
    out_ += "\n[settings]\n";
    Key("follow_foreground");
    out_ += settings.FollowForeground ? "true" : "false";
    out_ += "  # switch sets when the program in front changes\n";
    Key("when_nothing_matches");
    Choice(NoMatchWords, NoMatchRuleCount, static_cast<unsigned>(settings.WhenNothingMatches));
    out_ += "  # \"default\": the default set, \"keep\": the active set stays\n";
    Key("note_on_set_change");
    out_ += settings.NoteOnSetChange ? "true" : "false";
    out_ += "  # show the set's name on the screen when the set changes\n";
    Key("note_duration_ms");
    Decimal(settings.NoteDurationMs);
    out_ += "  # how long the note stays, ";
    Decimal(MinNoteDurationMs);
    out_ += " to ";
    Decimal(MaxNoteDurationMs);
    out_ += " ms\n";
    const std::uint8_t* record = settings.UnknownRecords;
    const std::uint8_t* end = record + settings.UnknownSize;
    while (record != nullptr && static_cast<std::size_t>(end - record) >= SettingsRecordHeaderSize) {
      const unsigned tag = LoadU16(record);
      const std::size_t length = LoadU32(record + 2);
      record += SettingsRecordHeaderSize;
      if (length > static_cast<std::size_t>(end - record)) break;  // the reader never keeps such a record
      out_ += "\n[[settings.record]]  # of a newer build, kept as it is\n";
      Key("tag");
      Decimal(tag);
      out_ += '\n';
      Key("hex");
      HexBytes(record, length);
      out_ += '\n';
      record += length;
    }
  }

  // "4D FC", in quotation marks.
  void HexBytes(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    out_ += '"';
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out_ += ' ';
      out_ += digits[bytes[i] >> 4];
      out_ += digits[bytes[i] & 15];
    }
    out_ += '"';
  }

  // "# Number 1, Pushed: Press Shift+H." above each entry, with the entry's
  // timing as the dialog's row shows it; a sequence has no event (EventCount).
  void Description(const Action& action, ButtonEvent event) {
    char description[ActionDescriptionSize];
    ComposeEntryDescription(action, event, list_, description, sizeof description);
    Comment(description[0] == ' ' ? description + 1 : description);
  }

  // The keys every action has, then its payload's. "enabled" is always
  // written; "extra_flags" only when flag bits above bit 0 are set that no
  // key names, as hex without bit 0; an entry of `event` names the bits of
  // its timing ("run" for a Pushed entry, "once" and "from_held" for a Held
  // one) where they are set; "action" by its type's name, or by its number
  // for a type without one, which carries no payload. A sequence has no
  // event (EventCount): its bits go to extra_flags.
  void WriteAction(const Action& action, ButtonEvent event) {
    Key("enabled");
    out_ += action.IsEnabled() ? "true\n" : "false\n";
    const std::uint8_t named = event < EventCount ? TimingBitsOf(event) : 0;
    if ((action.Flags & ~ActionEnabled & ~named) != 0) {
      Key("extra_flags");
      Hex(action.Flags & ~ActionEnabled & ~named & 0xFF);
      out_ += '\n';
    }
    const std::uint8_t timing = action.Flags & named;
    if ((timing & RunAtReleaseUnlessHeld) != 0) {
      Key("run");
      Quoted(RunWords[1]);
      out_ += '\n';
    }
    if ((timing & RunOncePerPress) != 0) {
      Key("once");
      out_ += "true\n";
    }
    if (HeldToLetPass(timing) != 0) {
      Key("from_held");
      Decimal(HeldToLetPass(timing) + 1);
      out_ += '\n';
    }
    Key("action");
    Choice(ActionTypeNames, ActionTypeCount, static_cast<unsigned>(action.Type));
    out_ += '\n';
    switch (action.Type) {
      case ActionType::NoAction:
        break;
      case ActionType::RunProgram:
        WriteRunProgram(action.Run);
        break;
      case ActionType::UseKeyboard:
        WriteKeyboard(action.Keys);
        break;
      case ActionType::UseMouse:
        WriteMouse(action.Mouse);
        break;
      case ActionType::ControlSetAction:
        WriteControlSet(action.Set);
        break;
      case ActionType::WindowMessage:
        WriteWindowMessage(action.Window);
        break;
    }
    // The unknown types carry nothing, as NoAction.
  }

  // An absent string is left out and reads back absent; an empty one is
  // written as "". "show" is always there: its name, or the number of a
  // show command without one.
  void WriteRunProgram(const RunProgramFields& run) {
    const char* const fields[] = {"program", "parameters", "directory"};
    const char* const values[] = {run.Program, run.Parameters, run.Directory};
    for (int i = 0; i < 3; ++i) {
      if (values[i] == nullptr) continue;
      Key(fields[i]);
      String(values[i]);
      out_ += '\n';
    }
    Key("show");
    if (run.ShowCommand >= 0 && run.ShowCommand < ShowCommandCount)
      Quoted(ShowStateNames[run.ShowCommand]);
    else
      Decimal(run.ShowCommand);
    out_ += '\n';
  }

  // "key" by the name TextKeyName gives it, else its code in hex;
  // "modifiers" only when some are held, as a list of words, or in hex when
  // bits without a word are set; "stroke" always, by name or number.
  void WriteKeyboard(const UseKeyboardFields& keys) {
    Key("key");
    if (const char* name = TextKeyName(keys.VirtualKey))
      Quoted(name);
    else
      Hex(keys.VirtualKey);
    out_ += '\n';
    const std::uint8_t modifiers = keys.Modifiers;
    if (modifiers != 0) {
      Key("modifiers");
      if ((modifiers & ~(ModifierShift | ModifierControl | ModifierAlt)) != 0) {
        Hex(modifiers);
      } else {
        out_ += '[';
        bool first = true;
        for (int i = 0; i < ModifierWordCount; ++i) {
          if ((modifiers & ModifierBits[i]) == 0) continue;
          if (!first) out_ += ", ";
          Quoted(ModifierWords[i]);
          first = false;
        }
        out_ += ']';
      }
      out_ += '\n';
    }
    Key("stroke");
    Choice(KeyStrokeNames, KeyStrokeCount, static_cast<unsigned>(keys.Stroke));
    out_ += '\n';
  }

  // The five values the plug-in carries without reading them, always.
  void WriteMouse(const UseMouseFields& mouse) {
    Key("mouse");
    out_ += '[';
    for (int i = 0; i < 5; ++i) {
      if (i > 0) out_ += ", ";
      Decimal(mouse.MouseData[i]);
    }
    out_ += "]\n";
  }

  // "mode" by name or number; "set" by reference (SetReference). Activation
  // by focus does not use the set: its index 0 goes unsaid.
  void WriteControlSet(const ControlSetFields& set) {
    Key("mode");
    Choice(ControlSetModeNames, ControlSetModeCount, static_cast<unsigned>(set.Mode));
    out_ += '\n';
    if (set.Mode != ControlSetMode::ActivateByFocus || set.SetIndex != 0) {
      Key("set");
      SetReference(set.SetIndex);
    }
  }

  // "target" by name or number, then the three numbers in decimal.
  void WriteWindowMessage(const WindowMessageFields& window) {
    Key("target");
    Choice(WindowTargetNames, WindowTargetCount, static_cast<unsigned>(window.Target));
    out_ += "\nmessage = ";
    Decimal(window.Message);
    out_ += "\nwparam = ";
    Decimal(window.WParam);
    out_ += "\nlparam = ";
    Decimal(window.LParam);
    out_ += '\n';
  }

  void WriteSet(std::int32_t index) {
    const ControlSet& set = *list_.Items[index];
    out_ += "\n# Control set ";
    Decimal(index);
    out_ += "\n[[set]]\n";
    if (set.Name != nullptr) {
      Key("name");
      String(set.Name);
      out_ += '\n';
    }
    Key("timeout");
    Decimal(set.Sequences.Timeout);
    out_ += '\n';
    Key("suppress");
    Choice(SuppressModeNames, SuppressModeCount, static_cast<unsigned>(set.Sequences.Suppress));
    out_ += '\n';

    for (int i = 0; i < KeyMapSize; ++i) {
      const Action& action = set.Keys.Entries[i].Action;
      // An entry that does nothing, is disabled and carries no other flag
      // is what an untouched entry is.
      if (action.Type == ActionType::NoAction && action.Flags == 0) continue;
      const int button = i / EventCount;
      const int event = i % EventCount;
      out_ += "\n# ";
      out_ += ButtonNames[button];
      out_ += ", ";
      out_ += EventNames[event];
      out_ += ": ";
      Description(action, static_cast<ButtonEvent>(event));
      out_ += "\n[[set.key]]\nbutton = ";
      Quoted(ButtonShortNames[button]);
      out_ += "\nevent = ";
      Quoted(EventNames[event]);
      out_ += '\n';
      WriteAction(action, static_cast<ButtonEvent>(event));
    }

    for (std::uint32_t i = 0; i < set.Sequences.Count; ++i) {
      const Sequence& sequence = set.Sequences.Items[i];
      bool named = true;
      for (std::uint32_t b = 0; b < sequence.Length; ++b) named = named && sequence.Buttons[b] < ButtonCount;
      out_ += "\n# Sequence ";
      Decimal(i);
      out_ += ": ";
      Description(sequence.Action, EventCount);
      out_ += "\n[[set.sequence]]\nbuttons = ";
      if (named) {
        out_ += '"';
        for (std::uint32_t b = 0; b < sequence.Length; ++b) {
          if (b > 0) out_ += ", ";
          out_ += ButtonShortNames[sequence.Buttons[b]];
        }
        out_ += '"';
      } else {  // codes that name no button: the codes themselves
        out_ += '[';
        for (std::uint32_t b = 0; b < sequence.Length; ++b) {
          if (b > 0) out_ += ", ";
          Decimal(sequence.Buttons[b]);
        }
        out_ += ']';
      }
      out_ += '\n';
      WriteAction(sequence.Action, EventCount);
    }
  }

  const ControlSetList& list_;
  std::string& out_;
  std::vector<bool> byName_;
};

}  // namespace

// The writer lives for this one statement, so its references cannot outlast the arguments. What
// text already holds is kept, and a null note leaves out the extra comment line.
void AppendConfigurationText(const ControlSetList& list, std::int32_t storedCurrent, const char* note,
                             std::string& text) {
  TextWriter(list, text).Write(storedCurrent, note);
}
