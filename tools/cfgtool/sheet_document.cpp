#include "tools/cfgtool/sheet_document.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "model/control_set_list.h"
#include "text/button_words.h"
#include "text/name_tables.h"
#include "tools/cfgtool/sheet_text.h"
#include "tools/common/remote_layout.h"

namespace {

// The page in the sheet's units. Printed it is 252 mm wide and 184 mm high:
// what A4 and Letter in landscape both hold inside margins of half an inch
// (12.7 mm, many a browser's own), and so inside the 10 mm the page asks for.
constexpr double PageWidth = 1000;
constexpr double PageHeight = 730;
constexpr const char* PrintWidth = "252mm";
constexpr const char* PrintHeight = "183.96mm";  // 252 mm * 730 / 1000

constexpr SheetFont TitleFont{17, true};
constexpr SheetFont InfoFont{9.5, false};
constexpr SheetFont CaptionFont{8.5, true};
constexpr SheetFont NameFont{10, true};
constexpr SheetFont WordsFont{9, false};
constexpr SheetFont HeadingFont{11, true};
constexpr SheetFont SideFont{9, false};
constexpr SheetFont SideBoldFont{9, true};

constexpr double TitleBaseline = 18;
constexpr double InfoBaseline = 35;
constexpr double RemoteTop = 48;

// The virtual remote's arrangement, at the sheet's sizes.
RemoteMetrics SheetMetrics() {
  RemoteMetrics m{};
  m.ButtonWidth = 75;
  m.ButtonHeight = 68;
  m.Gap = 6;
  m.CaptionHeight = 17;
  m.Padding = 6;
  m.Margin = 0;
  return m;
}

constexpr double CaptionBaseline = 12;  // below a group's top
constexpr double ButtonPadding = 3;     // left and right of a button's words
constexpr double NameBaseline = 11;     // below a button's top
constexpr double FirstWordsBaseline = 21.5;
constexpr double WordsLineHeight = 10.6;
constexpr double WordsBottom = 3;  // below the last baseline: room for descenders

constexpr double SideGap = 18;  // between the remote and the column beside it
constexpr double SideLineHeight = 11.5;
constexpr double HeadingLineHeight = 14;
constexpr double BlockGap = 8;  // before a heading
constexpr double Indent = 8;    // of an item's later lines
constexpr int SequenceLines = 2;
constexpr int LegendLines = 4;

SheetText Own(const std::string& text) { return SheetText{SheetRun{text, false}}; }
SheetText FromFile(const char* bytes) { return SheetText{SheetRun{SheetString(bytes), true}}; }

void Append(SheetText& text, const SheetText& more) { text.insert(text.end(), more.begin(), more.end()); }
void Append(SheetText& text, const std::string& own) { text.push_back(SheetRun{own, false}); }

// An action's description: the sheet's words around what it quotes from the
// configuration.
SheetText DescriptionText(const DescriptionWords& words) {
  SheetText text;
  const std::string& bytes = words.Text;
  if (words.QuotedLength == 0 || words.QuotedBegin + words.QuotedLength > bytes.size()) {
    // Only the key names the system gives can be other than plain letters.
    text.push_back(SheetRun{SheetString(bytes.data(), bytes.size()), false});
    return text;
  }
  const std::size_t end = words.QuotedBegin + words.QuotedLength;
  text.push_back(SheetRun{SheetString(bytes.data(), words.QuotedBegin), false});
  text.push_back(SheetRun{SheetString(bytes.data() + words.QuotedBegin, words.QuotedLength), true});
  text.push_back(SheetRun{SheetString(bytes.data() + end, bytes.size() - end), false});
  return text;
}

SheetText EventText(const EventWords& words) {
  SheetText text;
  if (words.FromDefault) Append(text, "Default: ");
  Append(text, DescriptionText(words.Description));
  return text;
}

SheetText SetName(const ControlSetList& list, std::int32_t index) {
  const ControlSet* set = list.GetItem(index);
  if (set == nullptr) return Own("set " + std::to_string(index) + ", which does not exist");
  if (set->Name == nullptr) return Own("set " + std::to_string(index) + " (no name)");
  return FromFile(set->Name);
}

// The short names of a sequence's buttons joined by ", "; codes that name
// no button are left out, as in the dialogs' sequence text.
std::string SequenceButtons(const Sequence& sequence) {
  std::string text;
  for (std::uint32_t i = 0; i < sequence.Length; ++i) {
    if (sequence.Buttons[i] >= ButtonCount) continue;
    if (!text.empty()) text += ", ";
    text += ButtonShortNames[sequence.Buttons[i]];
  }
  return text;
}

// A line of a list beside the remote: what it shows, and its whole text.
struct Item {
  SheetText Shown;
  SheetText Whole;
};

class SheetWriter {
 public:
  SheetWriter(const ControlSetList& list, const SheetOptions& options, std::string& out)
      : list_(list), options_(options), out_(out), placement_(PlaceRemote(SheetMetrics())) {}

  void Write() {
    const bool one = options_.OnlySet >= 0 && options_.OnlySet < list_.Count;
    const std::int32_t first = one ? options_.OnlySet : 0;
    const std::int32_t last = one ? options_.OnlySet : list_.Count - 1;
    // About what a set's page takes with long names, so that the page is
    // not copied again and again while it grows.
    out_.reserve(out_.size() + static_cast<std::size_t>(last - first + 1) * 64 * 1024);
    Head(one);
    for (std::int32_t set = first; set <= last; ++set) Page(set, set == first, set - first + 1, last - first + 1);
    out_ += "</body>\n</html>\n";
  }

 private:
  // Two decimals at the most, without trailing zeros.
  void Number(double value) {
    if (value < 0) {
      out_ += '-';
      value = -value;
    }
    const long long hundredths = static_cast<long long>(value * 100 + 0.5);
    out_ += std::to_string(hundredths / 100);
    const int fraction = static_cast<int>(hundredths % 100);
    if (fraction == 0) return;
    out_ += '.';
    out_ += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) out_ += static_cast<char>('0' + fraction % 10);
  }

  void Attribute(const char* name, double value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    Number(value);
    out_ += '"';
  }

  void Head(bool one) {
    out_ +=
        "<!DOCTYPE html>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
        // No script runs and nothing is fetched, whatever the names hold.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\"/>\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>";
    AppendMarkup(out_, "Tobrelfin remote: " + options_.FileName);
    out_ += "</title>\n<style>\n";
    Style();
    out_ += "</style>\n</head>\n<body>\n<p class=\"intro\">";
    AppendMarkup(out_, "What every button of the remote does, by " +
                           std::string(one ? "the control set" : "control set") + ", in " + options_.FileName +
                           ". Point at a button for its whole text. Printed (Ctrl+P), each set takes one page, "
                           "landscape, on A4 or Letter.");
    out_ += "</p>\n";
  }

  void FontRule(const char* selector, const SheetFont& font) {
    out_ += selector;
    out_ += " { font-size: ";
    Number(font.Size);
    out_ += "px; font-weight: ";
    out_ += font.Bold ? "bold" : "normal";
    out_ += "; }\n";
  }

  void Style() {
    out_ +=
        "@page { size: landscape; margin: 10mm; }\n"
        "html, body { background: #fff; color: #000; }\n"
        "body { margin: 0; padding: 12px; font-family: Arial, \"Liberation Sans\", Arimo, Helvetica, sans-serif; }\n"
        ".intro { max-width: 1000px; margin: 0 auto 12px; font-size: 15px; }\n"
        ".page { max-width: 1250px; margin: 0 auto 20px; border: 1px solid #bbb; background: #fff; }\n"
        ".page svg { display: block; width: 100%; height: auto; }\n"
        "svg text { font-family: Arial, \"Liberation Sans\", Arimo, Helvetica, sans-serif; fill: #000; "
        "white-space: pre; font-kerning: none; font-variant-ligatures: none; }\n"
        ".paper { fill: #fff; }\n"
        ".group { fill: none; stroke: #777; stroke-width: 1; }\n"
        ".key { fill: #fff; stroke: #222; stroke-width: 1.2; }\n"
        ".empty .key { stroke: #999; stroke-width: 1; }\n"
        ".empty .name { fill: #444; }\n"
        ".name { text-anchor: middle; }\n"
        ".caption { fill: #333; }\n";
    FontRule(".title", TitleFont);
    FontRule(".info", InfoFont);
    FontRule(".caption", CaptionFont);
    FontRule(".name", NameFont);
    FontRule(".words", WordsFont);
    FontRule(".heading", HeadingFont);
    FontRule(".side", SideFont);
    FontRule(".side-bold", SideBoldFont);
    out_ +=
        "@media print {\n"
        "  body { padding: 0; }\n"
        "  .intro { display: none; }\n";
    out_ += "  .page { margin: 0; border: 0; max-width: none; overflow: hidden; break-inside: avoid; ";
    out_ += "break-after: page; width: " + std::string(PrintWidth) + "; height: " + PrintHeight + "; }\n";
    out_ += "  .page:last-of-type { break-after: auto; }\n";
    out_ += "  .page svg { width: " + std::string(PrintWidth) + "; height: " + PrintHeight + "; }\n}\n";
  }

  // One line of text, with its whole text as a tooltip when it was cut.
  void Line(const char* cssClass, double x, double y, const SheetText& line) {
    out_ += "<text class=\"";
    out_ += cssClass;
    out_ += '"';
    Attribute("x", x);
    Attribute("y", y);
    out_ += '>';
    AppendMarkup(out_, line);
    out_ += "</text>\n";
  }

  void Titled(const SheetText& whole) {
    out_ += "<title>";
    AppendMarkup(out_, whole);
    out_ += "</title>";
  }

  // `text` in at most `maxLines` lines from baseline `y`, the lines after
  // the first indented by `indent`; returns the lines used. Where the text
  // was cut, its whole is the group's tooltip.
  int Lines(const char* cssClass, const SheetFont& font, double x, double y, double width, double lineHeight,
            const SheetText& text, int maxLines, double indent = 0, const SheetText* whole = nullptr) {
    bool cut = false;
    const std::vector<SheetText> lines = FitText(text, width, maxLines, font, &cut, indent);
    out_ += "<g>";
    if (cut || whole != nullptr) Titled(whole != nullptr ? *whole : text);
    out_ += '\n';
    for (std::size_t i = 0; i < lines.size(); ++i)
      Line(cssClass, x + (i > 0 ? indent : 0), y + lineHeight * static_cast<double>(i), lines[i]);
    out_ += "</g>\n";
    return static_cast<int>(lines.size());
  }

  void Page(std::int32_t index, bool first, int number, int count) {
    out_ += "<section class=\"page\" id=\"set-" + std::to_string(index) + "\">\n";
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    out_ += " viewBox=\"0 0 ";
    Number(PageWidth);
    out_ += ' ';
    Number(PageHeight);
    out_ += '"';
    Attribute("width", PageWidth);
    Attribute("height", PageHeight);
    out_ += " role=\"img\" aria-label=\"";
    AppendMarkup(out_, PlainText(Heading(index)));
    out_ += "\">\n<rect class=\"paper\"";
    Attribute("width", PageWidth);
    Attribute("height", PageHeight);
    out_ += "/>\n";
    Header(index, number, count);
    Remote(index);
    Side(index, first);
    out_ += "</svg>\n</section>\n";
  }

  SheetText Heading(std::int32_t index) {
    const ControlSet* set = list_.GetItem(index);
    return set->Name != nullptr ? FromFile(set->Name) : Own("Control set " + std::to_string(index) + " (no name)");
  }

  void Header(std::int32_t index, int number, int count) {
    Lines("title", TitleFont, 0, TitleBaseline, PageWidth, 20, Heading(index), 1);
    SheetText info = Own("Control set " + std::to_string(index) + " of the " + std::to_string(list_.Count) + " in ");
    Append(info, SheetText{SheetRun{options_.FileName, true}});
    if (index == 0)
      Append(info, " \xC2\xB7 the default set: a button another set leaves unmapped does what it does here");
    if (index == list_.Current) Append(info, " \xC2\xB7 the set in use when the plug-in starts");
    if (count > 1) Append(info, " \xC2\xB7 page " + std::to_string(number) + " of " + std::to_string(count));
    Lines("info", InfoFont, 0, InfoBaseline, PageWidth, 12, info, 1);
  }

  void Remote(std::int32_t index) {
    for (int g = 0; g < RemoteGroupCount; ++g) {
      const RemoteRect& r = placement_.Groups[g];
      out_ += "<rect class=\"group\"";
      Attribute("x", r.Left + 0.5);
      Attribute("y", RemoteTop + r.Top + 0.5);
      Attribute("width", r.Width - 1);
      Attribute("height", r.Height - 1);
      out_ += " rx=\"5\"/>\n";
      Lines("caption", CaptionFont, r.Left + 6, RemoteTop + r.Top + CaptionBaseline, r.Width - 12, 10,
            Own(RemoteGroups[g].Caption), 1);
    }
    for (int b = 0; b < ButtonCount; ++b) Button(index, static_cast<ButtonCode>(b));
  }

  void Button(std::int32_t index, ButtonCode button) {
    const RemoteRect& r = placement_.Buttons[button];
    const double left = r.Left;
    const double top = RemoteTop + r.Top;
    const ButtonWords words = DescribeButton(list_, index, button);

    // The whole text, for the tooltip: the long name, then every event.
    SheetText whole = Own(ButtonNames[button]);
    std::vector<SheetText> parts;
    for (int i = 0; i < words.Count; ++i) {
      const EventWords& event = words.Events[i];
      const SheetText action = EventText(event);
      Append(whole, "\n" + EventLabel(event) + ": ");
      Append(whole, action);
      // A push is what a button is for: its words stand without a label.
      SheetText part;
      if (event.Event != EventPushed || !event.Timing.empty()) Append(part, EventLabel(event) + ": ");
      Append(part, action);
      parts.push_back(part);
    }
    if (words.Count == 0) Append(whole, "\nNothing mapped");

    out_ += words.Count == 0 ? "<g class=\"button empty\"" : "<g class=\"button\"";
    out_ += " data-button=\"" + std::to_string(button) + "\">";
    Titled(whole);
    out_ += "\n<rect class=\"key\"";
    Attribute("x", left);
    Attribute("y", top);
    Attribute("width", r.Width);
    Attribute("height", r.Height);
    out_ += " rx=\"4\"/>\n";
    Line("name", left + r.Width / 2.0, top + NameBaseline, Own(ButtonShortNames[button]));

    // Every event gets a line; what is left goes to the first that needs it.
    const double width = r.Width - 2 * ButtonPadding;
    const int room = 1 + static_cast<int>((r.Height - WordsBottom - FirstWordsBaseline) / WordsLineHeight);
    std::vector<int> lines(parts.size(), 0);
    std::vector<std::vector<SheetText>> fitted(parts.size());
    std::vector<bool> fits(parts.size(), false);
    int left_over = room;
    for (std::size_t i = 0; i < parts.size() && left_over > 0; ++i, --left_over) lines[i] = 1;
    for (std::size_t i = 0; i < parts.size() && left_over > 0; ++i) {
      bool cut = false;
      fitted[i] = FitText(parts[i], width, room, WordsFont, &cut);
      fits[i] = !cut;
      const int needed = static_cast<int>(fitted[i].size()) + (cut ? 1 : 0);
      const int more = needed - lines[i] < left_over ? needed - lines[i] : left_over;
      if (more > 0) {
        lines[i] += more;
        left_over -= more;
      }
    }
    double y = top + FirstWordsBaseline;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      // Fitted already where it fits whole in the lines it got.
      if (!fits[i] || static_cast<int>(fitted[i].size()) != lines[i])
        fitted[i] = FitText(parts[i], width, lines[i], WordsFont);
      for (const SheetText& line : fitted[i]) {
        Line("words", left + ButtonPadding, y, line);
        y += WordsLineHeight;
      }
    }
    out_ += "</g>\n";
  }

  // The column beside the remote: the set's sequences, on the first page the
  // process map, and at its foot how to read the buttons.
  void Side(std::int32_t index, bool first) {
    const double x = placement_.Width + SideGap;
    const double width = PageWidth - x;
    // The legend's last line stands as low as the remote's last row.
    const double legendTop = PageHeight - 5 - (LegendLines - 1) * SideLineHeight;
    const double bottom = legendTop - SideLineHeight;
    double y = RemoteTop + 10;

    if (first && !options_.Note.empty()) {
      const int used = Lines("side-bold", SideBoldFont, x, y, width, SideLineHeight, Own(options_.Note), 4);
      y += used * SideLineHeight + BlockGap;
    }

    const ControlSet& set = *list_.Items[index];
    const SequenceMap& sequences = set.Sequences;
    Lines("heading", HeadingFont, x, y, width, HeadingLineHeight, Own("Sequences"), 1);
    y += HeadingLineHeight;
    const std::string settings = "Timeout (in ms): " + std::to_string(sequences.Timeout) +
                                 ". Disable button action: " + SuppressModeNames[SuppressPosition(sequences.Suppress)] +
                                 ".";
    y += Lines("side", SideFont, x, y, width, SideLineHeight, Own(settings), 3) * SideLineHeight + 3;

    // What each list needs, and how much of the column it gets.
    std::vector<Item> items;
    for (std::uint32_t i = 0; i < sequences.Count; ++i) {
      const Sequence& sequence = sequences.Items[i];
      const std::string buttons = SequenceButtons(sequence);
      if (buttons.empty() || !sequence.Action.IsEnabled()) continue;
      const SheetText action = DescriptionText(DescribeWholeAction(sequence.Action, list_));
      Item item{Own(buttons + ": "), Own(buttons + ": ")};
      Append(item.Whole, action);
      // A long sequence keeps its first line; what it does follows.
      bool cut = false;
      const SheetText first = FitLine(Own(buttons + ":"), width, SideFont, &cut);
      if (cut) item.Shown = first;
      Append(item.Shown, cut ? Own(" ") : SheetText{});
      Append(item.Shown, action);
      items.push_back(item);
    }
    const ControlSet* fallback = index != 0 ? list_.GetItem(0) : nullptr;
    bool fallbackSequences = false;
    for (std::uint32_t i = 0; fallback != nullptr && i < fallback->Sequences.Count && !fallbackSequences; ++i)
      fallbackSequences = fallback->Sequences.Items[i].Action.IsEnabled() && fallback->Sequences.Items[i].Length > 0;

    std::vector<Item> programs;
    if (first) {
      for (std::int32_t i = 0; i < list_.Processes.Count; ++i) {
        const ProcessMapEntry& entry = list_.Processes.Items[i];
        SheetText item = entry.PathSuffix != nullptr ? FromFile(entry.PathSuffix) : Own("(no program)");
        Append(item, ": ");
        Append(item, SetName(list_, entry.SetIndex));
        programs.push_back(Item{item, item});
      }
    }
    // With the set following the program in front the note takes a line more.
    const ConfigSettings& front = list_.Settings;
    const int noteLines = front.FollowForeground ? 3 : 2;
    const int processHeadLines = first ? 3 + noteLines : 0;  // heading, blank, note
    const int capacity =
        static_cast<int>((bottom - y) / SideLineHeight) - (fallbackSequences ? 1 : 0) - processHeadLines;
    int sequenceRoom = capacity;
    if (first) {
      const int programLines = static_cast<int>(programs.size() > 0 ? programs.size() : 1);
      const int half = capacity / 2;
      const int needed = static_cast<int>(items.size()) * SequenceLines;
      sequenceRoom =
          needed + programLines <= capacity ? needed : capacity - (programLines < half ? programLines : half);
      if (sequenceRoom < 1) sequenceRoom = 1;
    }

    y = List(x, y, width, items, SequenceLines, sequenceRoom, "No sequences.", "sequence");
    if (fallbackSequences) {
      SheetText also = Own("The sequences of ");
      Append(also, SetName(list_, 0));
      Append(also, " work here too.");
      y += Lines("side", SideFont, x, y, width, SideLineHeight, also, 1) * SideLineHeight;
    }

    if (first) {
      y += BlockGap;
      y += Lines("heading", HeadingFont, x, y, width, HeadingLineHeight, Own("Used when these programs are in front"),
                 2) *
           HeadingLineHeight;
      SheetText note = Own(front.FollowForeground
                               ? "when another program comes to the front, and by \"Activate based on focus\"; the "
                                 "first that matches counts, any other program "
                               : "by an \"Activate based on focus\" action; the first that matches counts, any other "
                                 "program ");
      const bool keep = front.WhenNothingMatches == NoMatchRule::KeepActive;
      if (keep) {
        Append(note, "keeps the active set.");
      } else {
        Append(note, "gives ");
        Append(note, SetName(list_, 0));
        Append(note, ".");
      }
      y += Lines("side", SideFont, x, y, width, SideLineHeight, note, noteLines) * SideLineHeight + 3;
      const int room = static_cast<int>((bottom - y) / SideLineHeight);
      List(x, y, width, programs, 1, room,
           keep ? "No programs: the active set always stays."
                : "No programs: such a choice always gives the default set.",
           "program");
    }

    SheetText legend =
        Own("On each button: its name, what a push does, then Held and Released where they are mapped. Point at a "
            "button for the whole text.");
    if (index != 0) {
      Append(legend, " \"Default:\" is what the set leaves to ");
      Append(legend, SetName(list_, 0));
      Append(legend, ".");
    }
    Lines("side", SideFont, x, legendTop, width, SideLineHeight, legend, LegendLines);
  }

  // The items, each in at most `perItem` lines (the later ones indented), in
  // at most `room` lines in all; when not all fit, the last line says how
  // many were left out. Returns the baseline after the list.
  double List(double x, double y, double width, const std::vector<Item>& items, int perItem, int room, const char* none,
              const char* what) {
    if (room < 1) return y;
    if (items.empty()) {
      return y + Lines("side", SideFont, x, y, width, SideLineHeight, Own(none), 1) * SideLineHeight;
    }
    int used = 0;
    std::size_t shown = 0;
    for (; shown < items.size(); ++shown) {
      const Item& item = items[shown];
      const int lines = static_cast<int>(FitText(item.Shown, width, perItem, SideFont, nullptr, Indent).size());
      // The last line is kept for the count of those left out.
      const bool lastItem = shown + 1 == items.size();
      if (used + lines > room - (lastItem ? 0 : 1)) break;
      const SheetText* whole = PlainText(item.Whole) != PlainText(item.Shown) ? &item.Whole : nullptr;
      used += Lines("side", SideFont, x, y + used * SideLineHeight, width, SideLineHeight, item.Shown, perItem, Indent,
                    whole);
    }
    if (shown < items.size()) {
      const std::size_t left = items.size() - shown;
      const std::string more = "... and " + std::to_string(left) + " more " + what + (left == 1 ? "" : "s") +
                               " (cfgtool dump lists them all).";
      used += Lines("side", SideFont, x, y + used * SideLineHeight, width, SideLineHeight, Own(more), 1);
    }
    return y + used * SideLineHeight;
  }

  const ControlSetList& list_;
  const SheetOptions& options_;
  std::string& out_;
  const RemotePlacement placement_;
};

}  // namespace

void AppendSheet(const ControlSetList& list, const SheetOptions& options, std::string& out) {
  if (list.Count <= 0) return;
  SheetWriter(list, options, out).Write();
}
