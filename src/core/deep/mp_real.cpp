#include "core/deep/mp_real.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/deep/decimal_text.h"

namespace zelvar {

MpReal::MpReal(long bits) {
  mpfr_init2(value_, std::max<long>(bits, MPFR_PREC_MIN));
  mpfr_set_zero(value_, 1);
}

MpReal::MpReal(long bits, double x) : MpReal(bits) {
  mpfr_set_d(value_, x, MPFR_RNDN);
}

MpReal::~MpReal() {
  mpfr_clear(value_);
}

MpReal::MpReal(const MpReal& other) {
  mpfr_init2(value_, mpfr_get_prec(other.value_));
  mpfr_set(value_, other.value_, MPFR_RNDN);
}

MpReal& MpReal::operator=(const MpReal& other) {
  if (this != &other) {
    mpfr_set_prec(value_, mpfr_get_prec(other.value_));
    mpfr_set(value_, other.value_, MPFR_RNDN);
  }
  return *this;
}

bool SetDecimal(MpReal& out, std::string_view text) {
  if (!IsDecimalText(text)) return false;
  // mpfr_strtofr reads the whole text (checked above) correctly rounded.
  const std::string copy(text);
  char* end = nullptr;
  mpfr_strtofr(out.get(), copy.c_str(), &end, 10, MPFR_RNDN);
  return end == copy.c_str() + copy.size();
}

namespace {

// Holds MPFR's exponent range at that of IEEE double (MPFR writes a value
// as m * 2^e with 1/2 <= m < 1) for one reading, restoring it after. The
// range is the calling thread's own in a thread-safe MPFR (Debian's is:
// mpfr_buildopt_tls_p), so other threads' arithmetic is not touched.
class DoubleExponentRange {
 public:
  DoubleExponentRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
  }
  ~DoubleExponentRange() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  DoubleExponentRange(const DoubleExponentRange&) = delete;
  DoubleExponentRange& operator=(const DoubleExponentRange&) = delete;

 private:
  mpfr_exp_t emin_;
  mpfr_exp_t emax_;
};

}  // namespace

bool NearestDoubleOf(std::string_view text, double* out) {
  if (!IsDecimalText(text)) return false;
  const std::string copy(text);
  MpReal value(53);
  char* end = nullptr;
  // Reading at 53 bits and then rounding again to a subnormal's fewer bits
  // could round twice; inside the double exponent range mpfr_subnormalize
  // turns the first rounding into the one correct rounding.
  const DoubleExponentRange range;
  const int ternary = mpfr_strtofr(value.get(), copy.c_str(), &end, 10, MPFR_RNDN);
  if (end != copy.c_str() + copy.size()) return false;
  mpfr_subnormalize(value.get(), ternary, MPFR_RNDN);
  *out = mpfr_get_d(value.get(), MPFR_RNDN);
  return true;
}

std::string DecimalOf(const MpReal& x, long digits) {
  if (mpfr_zero_p(x.get())) return "0";
  digits = std::max<long>(digits, 1);
  mpfr_exp_t exponent = 0;
  // Room for the digits, a sign and the terminating zero.
  std::string buffer(static_cast<std::size_t>(digits) + 8, '\0');
  mpfr_get_str(buffer.data(), &exponent, 10, static_cast<std::size_t>(digits), x.get(), MPFR_RNDN);
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  std::string sign;
  if (!buffer.empty() && buffer[0] == '-') {
    sign = "-";
    buffer.erase(0, 1);
  }
  while (buffer.size() > 1 && buffer.back() == '0') buffer.pop_back();
  // mpfr_get_str gives 0.DDDD x 10^exponent; the text is D.DDD e(exponent - 1).
  std::string text = sign + buffer.substr(0, 1);
  if (buffer.size() > 1) text += "." + buffer.substr(1);
  const long power = static_cast<long>(exponent) - 1;
  if (power != 0) text += "e" + std::to_string(power);
  return text;
}

}  // namespace zelvar
