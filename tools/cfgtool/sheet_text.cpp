#include "tools/cfgtool/sheet_text.h"

#include <cmath>
#include <cstring>

#include "tools/cfgtool/sheet_font_widths.h"
#include "tools/cfgtool/text_encoding.h"
#include "tools/common/utf8.h"

namespace {

constexpr char32_t Replacement = 0xFFFD;
// Kerning, hinting and rounding may make a browser's line a little wider
// than the sum of the advances.
constexpr double RoomToSpare = 1.03;
// Bold letters the table does not hold: the regular width and this much more.
constexpr double BoldWidening = 1.15;

// Decodes one character at `at`, moving past it; a byte that does not begin
// well-formed UTF-8 reads as U+FFFD and is passed alone.
char32_t NextCharacter(const std::string& text, std::size_t& at) {
  char32_t character = Replacement;
  const std::size_t length =
      Utf8SequenceAt(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, &character);
  at += length > 0 ? length : 1;
  return length > 0 ? character : Replacement;
}

void AppendCharacter(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool Within(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Characters that join the one before them: combining marks of the common
// scripts, joiners, variation selectors, skin tones and tags. A break or a
// "..." never comes between them and their base.
bool JoinsPrevious(char32_t c) {
  if (c < 0x0300) return false;  // the common case, at once
  static const char32_t ranges[][2] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF},   {0x05C1, 0x05C2},   {0x05C4, 0x05C5},
      {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x06DF, 0x06E4},
      {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0900, 0x0903}, {0x093A, 0x094F},   {0x0951, 0x0957},   {0x0962, 0x0963},
      {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x200C, 0x200D},
      {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
  };
  for (const auto& range : ranges)
    if (Within(c, range[0], range[1])) return true;
  return false;
}

// Characters drawn with no width of their own where no font says otherwise.
bool HasNoWidth(char32_t c) {
  return JoinsPrevious(c) || Within(c, 0x200B, 0x200F) || Within(c, 0x202A, 0x202E) || Within(c, 0x2060, 0x206F) ||
         c == 0xFEFF;
}

int SearchTable(const SheetWidthTable& table, char32_t c) {
  int low = 0;
  int high = table.Count - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const SheetWidthRun& run = table.Runs[middle];
    if (c < run.First)
      high = middle - 1;
    else if (c > run.Last)
      low = middle + 1;
    else
      return run.Width;
  }
  return -1;
}

// The letters of ASCII are looked up once: nearly every character is one.
int TableWidth(const SheetWidthTable& table, char32_t c) {
  struct Ascii {
    explicit Ascii(const SheetWidthTable& of) {
      for (char32_t a = 0; a < 128; ++a) Widths[a] = SearchTable(of, a);
    }
    int Widths[128];
  };
  static const Ascii regular(RegularWidths);
  static const Ascii bold(BoldWidths);
  if (c < 128) {
    if (&table == &RegularWidths) return regular.Widths[c];
    if (&table == &BoldWidths) return bold.Widths[c];
  }
  return SearchTable(table, c);
}

// Thousandths of an em for a character neither font holds: what the widest
// fallback fonts give, never less.
int EstimatedWidth(char32_t c) {
  if (HasNoWidth(c)) return 0;
  if (c == 0xFDFD) return 4000;                                               // the widest ligature of Arabic
  if (c == 0x2E3B) return 3000;                                               // three-em dash
  if (c == 0x2E3A) return 2000;                                               // two-em dash
  if (Within(c, 0x12000, 0x1254F)) return 2000;                               // cuneiform
  if (Within(c, 0x1F000, 0x1FAFF) || Within(c, 0x2600, 0x27BF)) return 1300;  // emoji
  return 1000;  // ideographs, syllables and letters of other scripts: an em at most
}

// The width of a character and what joins it, in thousandths of an em. A
// cluster the primary font holds whole is drawn in it. Otherwise the browser
// takes another font for it, one that may have wider letters (DejaVu's are
// up to a quarter wider than Arial's) and may give marks it lacks a width of
// their own: such a mark counts an em.
class ClusterWidth {
 public:
  explicit ClusterWidth(bool bold) : bold_(bold) {}

  void Add(char32_t c, bool joins) {
    int primary = bold_ ? TableWidth(BoldWidths, c) : -1;
    if (primary < 0) {
      primary = TableWidth(RegularWidths, c);
      if (primary >= 0 && bold_) primary = static_cast<int>(primary * BoldWidening + 0.999);
    }
    int fallback = primary < 0 ? TableWidth(FallbackWidths, c) : -1;
    if (fallback >= 0 && bold_) fallback = static_cast<int>(fallback * BoldWidening + 0.999);
    if (primary >= 0) {
      primary_ += primary;
      drawnElsewhere_ += primary * 5 / 4;
      unknown_ += primary * 5 / 4;
      return;
    }
    allPrimary_ = false;
    if (fallback >= 0) {
      drawnElsewhere_ += fallback;
      unknown_ += joins ? 1000 : fallback;
      return;
    }
    allKnown_ = false;
    const int estimate = EstimatedWidth(c);
    unknown_ += joins ? 1000 : bold_ ? static_cast<int>(estimate * BoldWidening) : estimate;
  }

  int Width() const { return allPrimary_ ? primary_ : allKnown_ ? drawnElsewhere_ : unknown_; }

 private:
  bool bold_;
  bool allPrimary_ = true;
  bool allKnown_ = true;
  int primary_ = 0;
  int drawnElsewhere_ = 0;
  int unknown_ = 0;
};

double Scale(const SheetFont& font) { return font.Size * RoomToSpare / 1000.0; }

// The smallest pieces a line is made of: a character with what joins it.
struct Cluster {
  std::size_t Run;
  std::size_t Begin;  // bytes in that run's text
  std::size_t End;
  double Width;
  bool Blank;
  bool BreakAfter;  // a line may end after it
};

// The clusters of `text`, as far as their widths add up to `enough`: lines
// filled from the start never reach past that. `*more` tells whether any
// text was left.
std::vector<Cluster> SplitClusters(const SheetText& text, const SheetFont& font, double enough, bool* more) {
  std::vector<Cluster> clusters;
  const double scale = Scale(font);
  double total = 0;
  if (more != nullptr) *more = false;
  for (std::size_t r = 0; r < text.size(); ++r) {
    const std::string& run = text[r].Text;
    std::size_t at = 0;
    while (at < run.size()) {
      if (total > enough) {
        if (more != nullptr) *more = true;
        return clusters;
      }
      const std::size_t begin = at;
      const char32_t c = NextCharacter(run, at);
      ClusterWidth width(font.Bold);
      width.Add(c, false);
      // What joins it: marks and the like, and whatever follows a joiner.
      bool joinNext = c == 0x200D;
      while (at < run.size()) {
        std::size_t next = at;
        const char32_t d = NextCharacter(run, next);
        if (!joinNext && !JoinsPrevious(d)) break;
        width.Add(d, JoinsPrevious(d));
        joinNext = d == 0x200D;
        at = next;
      }
      const bool breakAfter = c == ' ' || c == ',' || c == '(' || c == '\\' || c == '/' || c == '+' || c == '-';
      clusters.push_back(Cluster{r, begin, at, width.Width() * scale, c == ' ', breakAfter});
      if (c != ' ') total += clusters.back().Width;
    }
  }
  return clusters;
}

// Clusters [begin, end) as runs, without blanks at either end.
SheetText Piece(const SheetText& text, const std::vector<Cluster>& clusters, std::size_t begin, std::size_t end) {
  while (begin < end && clusters[begin].Blank) ++begin;
  while (end > begin && clusters[end - 1].Blank) --end;
  SheetText line;
  // The clusters of one run lie side by side in its text: one copy each.
  for (std::size_t i = begin; i < end;) {
    std::size_t last = i;
    while (last + 1 < end && clusters[last + 1].Run == clusters[i].Run) ++last;
    const SheetRun& run = text[clusters[i].Run];
    line.push_back(SheetRun{run.Text.substr(clusters[i].Begin, clusters[last].End - clusters[i].Begin), run.FromFile});
    i = last + 1;
  }
  return line;
}

}  // namespace

double MeasureText(const std::string& utf8, const SheetFont& font) {
  double width = 0;
  for (const Cluster& cluster : SplitClusters(SheetText{SheetRun{utf8, false}}, font, HUGE_VAL, nullptr))
    width += cluster.Width;
  return width;
}

double MeasureText(const SheetText& text, const SheetFont& font) {
  double width = 0;
  for (const SheetRun& run : text) width += MeasureText(run.Text, font);
  return width;
}

std::vector<SheetText> FitText(const SheetText& text, double firstWidth, int maxLines, const SheetFont& font, bool* cut,
                               double indent) {
  if (cut != nullptr) *cut = false;
  std::vector<SheetText> lines;
  if (maxLines <= 0) {
    if (cut != nullptr) *cut = !PlainText(text).empty();
    return lines;
  }
  // Beyond what `maxLines` full lines hold, nothing is drawn: the rest is
  // neither split nor measured, however long the text.
  bool more = false;
  const std::vector<Cluster> clusters = SplitClusters(text, font, firstWidth * maxLines + firstWidth, &more);
  std::size_t start = 0;
  while (start < clusters.size() && clusters[start].Blank) ++start;
  while (start < clusters.size()) {
    const double width = lines.empty() ? firstWidth : firstWidth - indent;
    // The longest stretch from `start` that fits, ended where a line may end.
    std::size_t end = start;
    std::size_t lastBreak = start;  // none yet
    double used = 0;
    while (end < clusters.size()) {
      const Cluster& cluster = clusters[end];
      if (!cluster.Blank && used + cluster.Width > width) break;
      used += cluster.Width;
      ++end;
      if (cluster.BreakAfter) lastBreak = end;
    }
    if (end < clusters.size() && !clusters[end].Blank && lastBreak > start) end = lastBreak;
    if (end == start) break;  // not one character fits this width
    if (static_cast<int>(lines.size()) + 1 == maxLines && (end < clusters.size() || more)) {
      // The last line there is room for: as much as fits before "...".
      const double dots = MeasureText(std::string("..."), font);
      std::size_t last = start;
      double lastUsed = 0;
      while (last < clusters.size() && lastUsed + clusters[last].Width + dots <= width) {
        lastUsed += clusters[last].Width;
        ++last;
      }
      SheetText line = Piece(text, clusters, start, last);
      line.push_back(SheetRun{"...", false});
      lines.push_back(line);
      if (cut != nullptr) *cut = true;
      return lines;
    }
    lines.push_back(Piece(text, clusters, start, end));
    start = end;
    while (start < clusters.size() && clusters[start].Blank) ++start;
  }
  if ((start < clusters.size() || more) && cut != nullptr) *cut = true;
  return lines;
}

SheetText FitLine(const SheetText& text, double width, const SheetFont& font, bool* cut) {
  std::vector<SheetText> lines = FitText(text, width, 1, font, cut);
  return lines.empty() ? SheetText{} : lines.front();
}

std::string SheetString(const char* bytes) { return SheetString(bytes, bytes != nullptr ? std::strlen(bytes) : 0); }

std::string SheetString(const char* bytes, std::size_t length) {
  if (bytes == nullptr || length == 0) return std::string();
  std::string converted;
  if (!AppendAsUtf8(bytes, length, converted)) {
    // Bytes the code page cannot give back: the plain letters stay.
    converted.clear();
    for (std::size_t i = 0; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c < 0x80)
        converted += static_cast<char>(c);
      else
        AppendCharacter(converted, Replacement);
    }
  }
  return CleanText(converted);
}

std::string CleanText(const std::string& utf8) {
  std::string clean;
  clean.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    // Plain printable letters go over as they are, a stretch at a time.
    std::size_t plain = at;
    while (plain < utf8.size() && static_cast<unsigned char>(utf8[plain]) >= 0x20 &&
           static_cast<unsigned char>(utf8[plain]) < 0x7F)
      ++plain;
    clean.append(utf8, at, plain - at);
    at = plain;
    if (at == utf8.size()) break;
    const std::size_t begin = at;
    const char32_t c = NextCharacter(utf8, at);
    if (c == '\t')
      clean += ' ';
    else if (c < 0x20 || Within(c, 0x7F, 0x9F) || (c == Replacement && at - begin == 1))
      AppendCharacter(clean, Replacement);
    else if (!Within(c, 0x2066, 0x2069) && !Within(c, 0x202A, 0x202E))
      clean.append(utf8, begin, at - begin);
  }
  return clean;
}

namespace {
bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c >= 0x7F || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}
}  // namespace

void AppendMarkup(std::string& out, const std::string& utf8) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    std::size_t plain = at;
    while (plain < utf8.size() && !NeedsEscape(static_cast<unsigned char>(utf8[plain]))) ++plain;
    out.append(utf8, at, plain - at);
    at = plain;
    if (at == utf8.size()) break;
    const std::size_t begin = at;
    const char32_t c = NextCharacter(utf8, at);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if ((c < 0x20 && c != '\n') || Within(c, 0x7F, 0x9F) || Within(c, 0xFDD0, 0xFDEF) || (c & 0xFFFE) == 0xFFFE ||
            (c == Replacement && at - begin == 1))
          AppendCharacter(out, Replacement);
        else
          out.append(utf8, begin, at - begin);
        break;
    }
  }
}

void AppendMarkup(std::string& out, const SheetText& text) {
  for (const SheetRun& run : text) {
    if (run.FromFile) out += "\xE2\x81\xA8";  // U+2068
    AppendMarkup(out, run.Text);
    if (run.FromFile) out += "\xE2\x81\xA9";  // U+2069
  }
}

std::string PlainText(const SheetText& text) {
  std::string plain;
  for (const SheetRun& run : text) plain += run.Text;
  return plain;
}
