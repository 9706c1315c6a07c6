/*
 * Rewords a TOML parser's error description as a sentence for the user. SyntaxProblem splits the
 * description into the scope being read and the reason, then tests the reason against known
 * wordings in order and returns the first sentence that fits. The scope goes through a table of
 * plain words, and what the parser saw is cut from the reason, so that both can be set into the
 * sentence. A reason that no test knows still gets a general sentence.
 */
#include "tools/cfgtool/config_text_syntax.h"

#include <cctype>

namespace {

// The parser names what it was reading; this is what a user wrote there.
struct ScopeWords {
  std::string_view Scope;
  const char* Words;
};
const ScopeWords Scopes[] = {
    {"key-value pair", "a key and its value"},
    {"table header", "a table header ([set] or [[set]])"},
    {"string", "a string"},
    {"literal string", "a string in single quotation marks"},
    {"unicode scalar sequence", "a \\u or \\U escape"},
    {"array", "a list [ ]"},
    {"inline table", "a table { }"},
    {"key", "a key"},
    {"value", "a value"},
    {"comment", "a comment"},
    {"boolean", "true or false"},
    {"date", "a date"},
    {"time", "a time"},
    {"date-time", "a date and time"},
    {"date-time offset", "a date and time"},
    {"root table", "the text"},
};

// An exact match in the table is tried first; the number scopes then share one answer through a
// substring. An empty or unknown scope gives "the text", so the result is never null.
const char* WordsFor(std::string_view scope) {
  for (const ScopeWords& entry : Scopes)
    if (entry.Scope == scope) return entry.Words;
  // "decimal integer", "hexadecimal floating-point" and the other numbers.
  if (scope.find("integer") != std::string_view::npos || scope.find("floating-point") != std::string_view::npos)
    return "a number";
  return "the text";
}

// substr stops at the end of a shorter text, which then compares unequal.
bool Begins(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// What the parser saw where it stopped ("saw 'x'" at the end of its reason),
// for the user: "the end of the line", or the text in quotation marks.
std::string Found(std::string_view reason) {
  const std::size_t at = reason.rfind("saw ");
  if (at == std::string_view::npos) return std::string();
  std::string_view seen = reason.substr(at + 4);
  if (seen.size() >= 2 && seen.front() == '\'' && seen.back() == '\'') seen = seen.substr(1, seen.size() - 2);
  // These are the escapes as the parser spells them, a backslash and a letter, not the line break
  // characters themselves.
  if (seen == "\\n" || seen == "\\r" || seen == "EOF" || seen.empty()) return "the end of the line";
  std::string shown = "\"";
  // At most 20 bytes, and nothing past a line break, so the message stays short and on one line.
  for (char c : seen.substr(0, 20)) {
    if (c == '\n' || c == '\r') break;
    shown += c;
  }
  return shown + "\"";
}

// The word or value quoted in a reason: 'name' in "cannot redefine existing
// string 'name'".
std::string Quoted(std::string_view reason) {
  const std::size_t first = reason.find('\'');
  const std::size_t last = reason.rfind('\'');
  // A lone quotation mark gives last equal to first and counts as nothing quoted.
  if (first == std::string_view::npos || last <= first) return std::string();
  return std::string(reason.substr(first + 1, last - first - 1));
}

// Takes the first run of digits only: "depth of 256 (limit 9)" gives "256", and a reason without
// digits gives an empty string.
std::string Number(std::string_view reason) {
  std::string digits;
  for (char c : reason) {
    if (std::isdigit(static_cast<unsigned char>(c)))
      digits += c;
    else if (!digits.empty())
      break;
  }
  return digits;
}

}  // namespace

std::string SyntaxProblem(std::string_view description) {
  std::string_view scope;
  std::string_view reason = description;
  constexpr std::string_view Lead = "Error while parsing ";
  if (Begins(description, Lead)) {
    // In "Error while parsing key-value pair: expected '='" the lead is 20 characters and the
    // colon stands at 34, so scope is "key-value pair" and reason starts at 36. Without the lead
    // or a colon, scope stays empty and the whole description is the reason.
    const std::size_t colon = description.find(": ", Lead.size());
    if (colon != std::string_view::npos) {
      scope = description.substr(Lead.size(), colon - Lead.size());
      reason = description.substr(colon + 2);
    }
  }
  const std::string where = WordsFor(scope);
  const std::string found = Found(reason);
  const std::string foundPart = found.empty() ? std::string() : "; found " + found;

  if (Begins(reason, "exceeded maximum nested value depth"))
    return "lists and tables are nested more than " + Number(reason) + " deep; a configuration needs two or three";
  // Other reasons that end in "saw EOF" go on to the tests below, where foundPart calls it the end
  // of the line.
  if (reason.find("end-of-file") != std::string_view::npos || Begins(reason, "expected '\\n' after '\\r', saw EOF"))
    return "the text ends inside " + where + "; something is not closed";
  if (Begins(reason, "unknown escape sequence"))
    return "unknown escape " + Quoted(reason) +
           " in a string; write Windows paths in single quotation marks ('C:\\Tools'), where a backslash is a "
           "backslash";
  if (reason.find("control character") != std::string_view::npos)
    return scope == "string" || scope == "literal string"
               ? "the string does not end on its line (a closing quotation mark is missing), or holds a control "
                 "character"
               : "a control character cannot stand here";
  if (Begins(reason, "cannot redefine existing") || Begins(reason, "cannot insert"))
    return "\"" + Quoted(reason) + "\" is given twice";
  if (Begins(reason, "expected '=', saw")) return "a key needs \"=\" and its value after it" + foundPart;
  if (Begins(reason, "expected value, saw")) return "a value is missing after \"=\"" + foundPart;
  if (Begins(reason, "expected a comment or whitespace"))
    return "only a comment may follow a value on its line" + foundPart;
  if (Begins(reason, "expected keys, tables, whitespace or comments"))
    return "a line holds a key = value, a table header ([[set]]) or a comment" + foundPart;
  if (Begins(reason, "expected key or closing '}'"))
    return "a table { } holds keys with values and closes on its line with \"}\"" + foundPart;
  if (Begins(reason, "expected ']'")) return where + " is not closed with \"]\"" + foundPart;
  if (Begins(reason, "leading zeroes")) return "a number cannot begin with 0 (a hexadecimal one is written 0x0C)";
  if (Begins(reason, "expected bare key starting character")) return "a key name is missing here" + foundPart;
  if (scope == "boolean") return "a value must be true or false here" + foundPart;
  // Comparing with a string_view compares the characters, not the two pointers.
  if (WordsFor(scope) == std::string_view("a number")) return "this is not a number the text can hold" + foundPart;
  return "the text cannot be read here, inside " + where + foundPart;
}
