#include "tools/cfgtool/config_text_export.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "text/action_description.h"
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
      if (name == nullptr || !AppendAsUtf8(name, std::strlen(name), text)) continue;
      bool shared = false;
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
  }

 private:
  void Key(const char* key) {
    out_ += key;
    out_ += " = ";
  }

  template <typename Number>
  void Decimal(Number value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
  }

  void Hex(unsigned value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    out_ += value < 16 ? "0x0" : "0x";
    for (char* p = digits; p != end; ++p) out_ += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 'a' + 'A') : *p;
  }

  void Quoted(const char* text) {
    out_ += '"';
    out_ += text;
    out_ += '"';
  }

  // A word of `table` for a value within it, else the number itself.
  void Choice(const char* const* table, int count, unsigned value) {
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
      const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
      static const char digits[] = "0123456789ABCDEF";
      out_ += "{ hex = \"";
      for (std::size_t i = 0; i < byteCount; ++i) {
        if (i > 0) out_ += ' ';
        out_ += digits[p[i] >> 4];
        out_ += digits[p[i] & 15];
      }
      out_ += "\" }";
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
    if (set != nullptr && byName_[static_cast<std::size_t>(index)]) {
      String(set->Name);
      out_ += '\n';
      return;
    }
    Decimal(index);
    out_ += set == nullptr ? "  # names no set\n" : "  # by index: its name does not single it out\n";
  }

  // "# Number 1, Pushed: Press Shift+H." above each entry.
  void Description(const Action& action) {
    char description[ActionDescriptionSize];
    ComposeActionDescription(action, list_, description, sizeof description);
    Comment(description[0] == ' ' ? description + 1 : description);
  }

  void WriteAction(const Action& action) {
    Key("enabled");
    out_ += action.IsEnabled() ? "true\n" : "false\n";
    if ((action.Flags & ~ActionEnabled) != 0) {
      Key("extra_flags");
      Hex(action.Flags & ~ActionEnabled & 0xFF);
      out_ += '\n';
    }
    Key("action");
    Choice(ActionTypeNames, ActionTypeCount, static_cast<unsigned>(action.Type));
    out_ += '\n';
    switch (action.Type) {
      case ActionType::NoAction:
        break;
      case ActionType::RunProgram: {
        const char* const fields[] = {"program", "parameters", "directory"};
        const char* const values[] = {action.Run.Program, action.Run.Parameters, action.Run.Directory};
        for (int i = 0; i < 3; ++i) {
          if (values[i] == nullptr) continue;
          Key(fields[i]);
          String(values[i]);
          out_ += '\n';
        }
        Key("show");
        if (action.Run.ShowCommand >= 0 && action.Run.ShowCommand < ShowCommandCount)
          Quoted(ShowStateNames[action.Run.ShowCommand]);
        else
          Decimal(action.Run.ShowCommand);
        out_ += '\n';
        break;
      }
      case ActionType::UseKeyboard: {
        Key("key");
        if (const char* name = TextKeyName(action.Keys.VirtualKey))
          Quoted(name);
        else
          Hex(action.Keys.VirtualKey);
        out_ += '\n';
        const std::uint8_t modifiers = action.Keys.Modifiers;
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
        Choice(KeyStrokeNames, KeyStrokeCount, static_cast<unsigned>(action.Keys.Stroke));
        out_ += '\n';
        break;
      }
      case ActionType::UseMouse:
        Key("mouse");
        out_ += '[';
        for (int i = 0; i < 5; ++i) {
          if (i > 0) out_ += ", ";
          Decimal(action.Mouse.MouseData[i]);
        }
        out_ += "]\n";
        break;
      case ActionType::ControlSetAction:
        Key("mode");
        Choice(ControlSetModeNames, ControlSetModeCount, static_cast<unsigned>(action.Set.Mode));
        out_ += '\n';
        // Activation by focus does not use the set: index 0 goes unsaid.
        if (action.Set.Mode != ControlSetMode::ActivateByFocus || action.Set.SetIndex != 0) {
          Key("set");
          SetReference(action.Set.SetIndex);
        }
        break;
      case ActionType::WindowMessage:
        Key("target");
        Choice(WindowTargetNames, WindowTargetCount, static_cast<unsigned>(action.Window.Target));
        out_ += "\nmessage = ";
        Decimal(action.Window.Message);
        out_ += "\nwparam = ";
        Decimal(action.Window.WParam);
        out_ += "\nlparam = ";
        Decimal(action.Window.LParam);
        out_ += '\n';
        break;
    }
    // The unknown types carry nothing, as NoAction.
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
    Choice(SuppressModeTexts, SuppressModeCount, static_cast<unsigned>(set.Sequences.Suppress));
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
      Description(action);
      out_ += "\n[[set.key]]\nbutton = ";
      Quoted(ButtonShortNames[button]);
      out_ += "\nevent = ";
      Quoted(EventNames[event]);
      out_ += '\n';
      WriteAction(action);
    }

    for (std::uint32_t i = 0; i < set.Sequences.Count; ++i) {
      const Sequence& sequence = set.Sequences.Items[i];
      bool named = true;
      for (std::uint32_t b = 0; b < sequence.Length; ++b) named = named && sequence.Buttons[b] < ButtonCount;
      out_ += "\n# Sequence ";
      Decimal(i);
      out_ += ": ";
      Description(sequence.Action);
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
      WriteAction(sequence.Action);
    }
  }

  const ControlSetList& list_;
  std::string& out_;
  std::vector<bool> byName_;
};

}  // namespace

void AppendConfigurationText(const ControlSetList& list, std::int32_t storedCurrent, const char* note,
                             std::string& text) {
  TextWriter(list, text).Write(storedCurrent, note);
}
