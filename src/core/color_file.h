// The colour data file as a sequence of text fields: splitting bytes into
// fields, and reading the first fields of a named file in bounded memory.
//
// Field rules:
// - A field ends at a comma, at a line end or at the end of the input.
//   Carriage return, line feed and the pair CR LF each make one line end
//   (LF CR is two).
// - Blanks and tabs before a field are skipped.
// - A field that begins with a double quote runs to the next double quote and
//   is taken without the quotes; commas and line ends between the quotes
//   belong to it. Text between the closing quote and the next delimiter is
//   discarded ("7C"00 is the field 7C). A quote that is never closed runs to
//   the end of the input. A quote inside an unquoted field is an ordinary
//   character.
// - Nothing between two commas, a comma at the start of a line, or an empty
//   line is an empty field.
// - A comma followed only by blanks up to a line end ends the line as well:
//   "1,2,\n3" is the three fields 1, 2, 3, so files written with a trailing
//   comma on every line read as intended.
// - The end of the input after a delimiter (or in an empty input) ends no
//   field: "1\n2\n" and "1,2," are both two fields.
//
// Only what ParseNumber looks at is kept: a field's text drops blanks, tabs
// and line feeds (ParseNumber removes them anyway) and keeps at most
// kFieldKeep of its other characters, of which at most kLeadingZerosKept
// leading zeros; the rest is read and passed over. ParseNumber("&H" + text)
// depends only on whether the field has more than eight digits and on its
// first nine digits after the leading zeros (or, with more than eight of
// those, on its first eight), so the colour of a field never depends on the
// part dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace zelvar {

/// Fields a colour data file must supply.
inline constexpr int kColorFieldCount = 256;
/// Characters of one field kept (after blanks, tabs and line feeds are
/// dropped).
inline constexpr std::size_t kFieldKeep = 64;
/// Leading zeros of one field kept: enough to make any field that has more
/// a field of more than eight digits.
inline constexpr std::size_t kLeadingZerosKept = 9;

/// Splits bytes into fields by the rules above. The bytes may come in
/// pieces of any size (a CR at the end of one piece and a LF at the start of
/// the next still make one line end). Memory: at most `wanted` fields of
/// kFieldKeep characters, whatever the input.
class ColorFieldSplitter {
 public:
  /// Splits until `wanted` fields are complete (0 or more).
  explicit ColorFieldSplitter(int wanted);

  /// Takes the next bytes. Returns how many were used: all of them, or fewer
  /// when the wanted fields were completed within them.
  std::size_t Feed(std::string_view bytes);
  /// The end of the input: ends a field that is in progress.
  void Finish();

  /// True once `wanted` fields are complete.
  bool done() const { return fields_.size() >= wanted_; }
  /// The completed fields, in order.
  const std::vector<std::string>& fields() const { return fields_; }

 private:
  enum class State {
    kFieldStart,  // before a field: blanks skipped
    kUnquoted,    // in a field that began with another character
    kQuoted,      // between a field's opening and closing quotes
    kAfterQuote,  // after the closing quote, discarding up to a delimiter
  };

  void Step(char c);
  void Keep(char c);
  void EndField();
  void EndLine(char c);

  std::size_t wanted_ = 0;
  std::vector<std::string> fields_;
  std::string current_;  // the field in progress
  State state_ = State::kFieldStart;
  bool afterComma_ = false;    // the last delimiter was a comma
  bool skipLineFeed_ = false;  // the last byte was a CR ending a line
};

/// Splits in-memory bytes into at most `wanted` fields (for tests and fuzz
/// targets; no file involved).
std::vector<std::string> SplitColorFields(std::string_view bytes, int wanted);

/// The error for an input that ended after `found` of `wanted` fields:
/// "<name>: only 255 colour fields, 256 needed".
Status ShortColorFileError(const std::string& name, std::size_t found, int wanted);

/// The first `wanted` fields of in-memory bytes; an error naming `name` if
/// the bytes hold fewer.
Status ReadColorFields(std::string_view bytes, const std::string& name, int wanted,
                       std::vector<std::string>& fields);

/// Opens the file `path` (used verbatim; relative to the current directory),
/// reads its first `wanted` fields and closes it. The file is opened even
/// when `wanted` is 0, so a missing file is reported then too. Refuses
/// anything that is not a regular file without waiting on it (a FIFO with no
/// writer, a device, a directory). Errors name `path` as given and the
/// reason: "COLOR.DAT: No such file or directory", "colors: Is a directory",
/// "/dev/null: not a regular file", "COLOR.DAT: only 255 colour fields, 256
/// needed", and for a relative name while the current folder has been
/// deleted, "COLOR.DAT: the current folder /home/u/pics has been deleted".
/// Names are shown as PrintableName shows them. Links are followed by the
/// system's own rules (the file is only read). Reads in fixed-size chunks: a
/// huge file costs time, not memory.
Status ReadColorFile(const std::string& path, int wanted, std::vector<std::string>& fields);

}  // namespace zelvar
