/*
 * Turns the deep location file into DeepLocation records and turns one record into a ReferenceView
 * whose four edges are decimal texts. LoadDeepLocations only splits and checks the fields; the
 * centre and height texts are first parsed as numbers in ViewAround. ViewAround reads them with
 * MPFR at a precision that grows with the centre's text length, works out the edges, and writes
 * them back out with enough digits to keep that precision. Read and DecimalText are the only
 * parsing and formatting steps.
 */
#include "deep_locations.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zelvar_reference {
namespace {

// The text of `value` in scientific notation with `digits` significant
// decimal digits.
std::string DecimalText(mpfr_srcptr value, int digits) {
  char* text = nullptr;
  // "%.*Re" with digits - 1 places after the point gives digits significant digits, e.g. 5 gives
  // "1.2345e-03". The string is allocated by MPFR and must go back through mpfr_free_str.
  if (mpfr_asprintf(&text, "%.*Re", digits - 1, value) < 0) {
    throw std::runtime_error("cannot format an edge");
  }
  std::string result(text);
  mpfr_free_str(text);
  return result;
}

void Read(mpfr_ptr target, const std::string& text, const std::string& what) {
  // mpfr_set_str returns 0 only when the whole text is a number. mpfr_number_p then rejects NaN
  // and infinities.
  if (text.empty() || mpfr_set_str(target, text.c_str(), 10, MPFR_RNDN) != 0 ||
      !mpfr_number_p(target)) {
    throw std::invalid_argument("not a decimal number for " + what + ": \"" + text + "\"");
  }
}

}  // namespace

std::vector<DeepLocation> LoadDeepLocations(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error(path + ": cannot open for reading");
  std::vector<DeepLocation> locations;
  std::string line;
  // Skipped lines are counted too, so an error names the line as it stands in the file.
  for (int lineNumber = 1; std::getline(file, line); ++lineNumber) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream fields(line);
    DeepLocation location;
    std::string extra;
    if (!(fields >> location.name >> location.exponent >> location.centreReal >>
          location.centreImag >> location.height >> location.limit) ||
        (fields >> extra) || location.exponent < 2 || location.limit < 0) {
      throw std::runtime_error(path + ":" + std::to_string(lineNumber) +
                               ": expected name exponent centreReal centreImag height limit");
    }
    locations.push_back(location);
  }
  // A plain end of file ends the loop without error; only bad() marks a failed read.
  if (file.bad()) throw std::runtime_error(path + ": read error");
  return locations;
}

ReferenceView ViewAround(const DeepLocation& location, int width, int height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("empty view");
  const std::size_t longest = std::max(location.centreReal.size(), location.centreImag.size());
  // About four bits per character of the longer centre text covers its decimal digits (log2 10 is
  // about 3.32), plus 128 spare. For example, a 70-character centre gives 408 bits.
  const auto bits = static_cast<mpfr_prec_t>(4 * longest + 128);
  // Enough decimal digits to give back every bit.
  const int digits = static_cast<int>(std::ceil(static_cast<double>(bits) * 0.30103)) + 2;

  mpfr_t centre, halfSpan, edge;
  mpfr_inits2(bits, centre, halfSpan, edge, static_cast<mpfr_ptr>(nullptr));
  ReferenceView view;
  // Read and DecimalText can throw, so the catch frees the MPFR values before rethrowing.
  try {
    view.width = width;
    view.height = height;
    view.exponent = location.exponent;
    view.limit = location.limit;

    Read(halfSpan, location.height, location.name + " height");
    // The real half-span is height x width / height / 2, so pixels are square. For example, height
    // 1e-14 in a 48 x 36 view gives about 6.67e-15.
    mpfr_mul_si(halfSpan, halfSpan, width, MPFR_RNDN);
    mpfr_div_si(halfSpan, halfSpan, height, MPFR_RNDN);
    mpfr_div_2ui(halfSpan, halfSpan, 1, MPFR_RNDN);
    Read(centre, location.centreReal, location.name + " centreReal");
    mpfr_sub(edge, centre, halfSpan, MPFR_RNDN);
    view.realStart = DecimalText(edge, digits);
    mpfr_add(edge, centre, halfSpan, MPFR_RNDN);
    view.realEnd = DecimalText(edge, digits);

    // halfSpan was scaled for the real axis, so the height is read again for the imaginary
    // half-span.
    Read(halfSpan, location.height, location.name + " height");
    mpfr_div_2ui(halfSpan, halfSpan, 1, MPFR_RNDN);
    Read(centre, location.centreImag, location.name + " centreImag");
    mpfr_sub(edge, centre, halfSpan, MPFR_RNDN);
    view.imagStart = DecimalText(edge, digits);
    mpfr_add(edge, centre, halfSpan, MPFR_RNDN);
    view.imagEnd = DecimalText(edge, digits);
  } catch (...) {
    mpfr_clears(centre, halfSpan, edge, static_cast<mpfr_ptr>(nullptr));
    throw;
  }
  mpfr_clears(centre, halfSpan, edge, static_cast<mpfr_ptr>(nullptr));
  return view;
}

}  // namespace zelvar_reference
