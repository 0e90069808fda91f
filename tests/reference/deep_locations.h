// The deep test locations (tests/reference/deep_locations.txt) and the
// views around them.
//
// The file holds one location a line, fields separated by white space:
//   name exponent centreReal centreImag height limit
// name has no white space; exponent is n of z <- z^n + C; the centre is two
// decimal texts of any length; height is the view's imaginary extent as a
// decimal text (e.g. 4e-30); limit the largest count. Empty lines and lines
// whose first non-blank character is '#' are skipped.
#pragma once

#include <string>
#include <vector>

#include "brute_force.h"

namespace zelvar_reference {

struct DeepLocation {
  std::string name;
  int exponent = 2;
  std::string centreReal;
  std::string centreImag;
  std::string height;
  int limit = 0;
};

/// Every location of the file at `path`, in file order. Throws
/// std::runtime_error naming the file and line on an unreadable file or a
/// malformed line.
std::vector<DeepLocation> LoadDeepLocations(const std::string& path);

/// The width x height view centred on the location, of the location's
/// height, with square pixels: realStart = centreReal - height * width /
/// height / 2, realEnd = centreReal + the same, imagStart = centreImag -
/// height / 2, imagEnd = centreImag + height / 2. The edges are computed in
/// MPFR with enough bits for every digit of the centre and written as
/// decimal texts with as many digits, so that they carry the centre whole.
ReferenceView ViewAround(const DeepLocation& location, int width, int height);

}  // namespace zelvar_reference
