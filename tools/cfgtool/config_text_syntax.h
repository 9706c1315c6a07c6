// What the TOML parser says of a text it cannot read, in cfgtool's words.
#pragma once

#include <string>
#include <string_view>

// Turns the parser's description of a syntax error ("Error while parsing
// key-value pair: expected '=', saw '\"'") into a sentence of cfgtool's own
// (a key needs "=" and its value after it; found '"'), without the parser's
// terms or its macro names. The place is not part of it.
std::string SyntaxProblem(std::string_view description);
