/*
 * Holds one parameter's definition and its current value, and converts between real and normalised
 * values. DefineDoubleParameter sets up the range, shape and precision that the conversions and
 * the display text rely on, so it comes before them. SetNormalizedValue and GetNormalizedValue go
 * through FromNormalized and ToNormalized, while Set and Value bypass the conversion.
 */
#include "platform/iplug/IParam.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>

namespace
{
// A std::string can't be assigned from a null pointer, so null texts become empty ones.
const char* OrEmpty(const char* text)
{
  return text ? text : "";
}
} // namespace

IParam::IParam()
  : mValue(0.0)
{
}

void IParam::DefineDoubleParameter(const char* name, const char* label, const char* group, double defaultVal,
                                   double minVal, double maxVal, double step, double shape)
{
  if (mType == kTypeNone)
    mType = kTypeDouble;
  mName = OrEmpty(name);
  mLabel = OrEmpty(label);
  mGroup = OrEmpty(group);
  mValue.store(defaultVal, std::memory_order_relaxed);
  mDefault = defaultVal;
  mMin = minVal;
  // With a positive step this keeps max above min, so ToNormalized has a range to divide by.
  mMax = std::max(maxVal, minVal + step);
  mStep = step;

  // Decimal places that make the step whole: 0.1 gives 1, 1 gives 0.
  mDisplayPrecision = 0;
  // A step of 0.25 goes to 2.5 and then 25, which gives 2 places. The limit of 6 ends the loop for
  // steps such as 1/3 that don't become whole.
  for (double s = step; s != std::floor(s) && mDisplayPrecision < 6; s *= 10.0)
    ++mDisplayPrecision;

  // ToNormalized divides by the shape, so zero must not get in.
  if (shape != 0.0)
    mShape = shape;
}

void IParam::SetParameterShape(double shape)
{
  if (shape != 0.0)
    mShape = shape;
}

void IParam::Set(double value)
{
  // Nothing is clamped here, so a caller that needs the value in range must clamp it first.
  // Relaxed order is enough because the store publishes no other data.
  mValue.store(value, std::memory_order_relaxed);
}

double IParam::Value() const
{
  return mValue.load(std::memory_order_relaxed);
}

void IParam::SetNormalizedValue(double n)
{
  const double value = FromNormalized(n);
  if (std::isnan(value))
    return;
  Set(value);
}

double IParam::GetNormalizedValue() const
{
  return ToNormalized(Value());
}

double IParam::ToNormalized(double value) const
{
  // Clamping keeps the base of the power from going negative, where a fractional exponent would
  // give NaN. With range 0..100 and shape 2, the value 25 gives 0.25^(1/2) = 0.5.
  const double clamped = std::min(std::max(value, mMin), mMax);
  return std::pow((clamped - mMin) / (mMax - mMin), 1.0 / mShape);
}

double IParam::FromNormalized(double n) const
{
  // Clamped before the shape: squaring would take -1 to the maximum. A NaN
  // passes both tests and stays NaN.
  if (n < 0.0)
    n = 0.0;
  else if (n > 1.0)
    n = 1.0;
  // With range 0..100 and shape 2, n = 0.5 gives 100 * 0.25 = 25. A negative shape makes the power
  // infinite at n = 0, and the cap below turns that into the maximum.
  double value = (mMax - mMin) * std::pow(n, mShape) + mMin;
  if (value > mMax)
    value = mMax;
  // Reached, for example, by n = -0.0 with shape -1: -0.0 is not below 0.0, so it passes the
  // clamp, and its power is minus infinity.
  if (value == -HUGE_VAL)
    value = mMin;
  return value;
}

void IParam::FormatParameterForHost(double value, bool normalized, char* out, size_t outSize) const
{
  if (!out || outSize == 0)
    return;
  if (normalized)
    value = FromNormalized(value);
  // std::to_chars writes what "%.*f" and "%d" write in the C locale, in
  // every locale. Room for the longest: -DBL_MAX with 6 decimals.
  char text[320];
  std::to_chars_result written;
  if (mDisplayPrecision > 0)
    written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, mDisplayPrecision);
  else
  {
    // Converting a double outside the int range is undefined, so both ends are tested before the
    // cast. NaN fails every test and leaves 0; 2.9 gives 2 and -2.9 gives -2.
    int whole = 0;
    if (value >= static_cast<double>(INT_MAX))
      whole = INT_MAX;
    else if (value <= static_cast<double>(INT_MIN))
      whole = INT_MIN;
    else if (!std::isnan(value))
      whole = static_cast<int>(value);
    written = std::to_chars(text, text + sizeof text, whole);
  }
  // A failed conversion counts as length 0 and gives an empty text. outSize is at least 1 here, so
  // outSize - 1 can't wrap; a buffer of 4 turns "12.50" into "12.".
  const size_t length = written.ec == std::errc() ? static_cast<size_t>(written.ptr - text) : 0;
  // Cut to the buffer as snprintf would.
  const size_t kept = std::min(length, outSize - 1);
  std::memcpy(out, text, kept);
  out[kept] = '\0';
}

IParam::EParamType IParam::Type() const
{
  return mType;
}

// The pointer refers to this object's own string, so defining the parameter again may invalidate
// it. The same holds for Label and Group.
const char* IParam::Name() const
{
  return mName.c_str();
}

const char* IParam::Label() const
{
  return mLabel.c_str();
}

const char* IParam::Group() const
{
  return mGroup.c_str();
}

double IParam::Min() const
{
  return mMin;
}

double IParam::Max() const
{
  return mMax;
}

double IParam::Step() const
{
  return mStep;
}

double IParam::Default() const
{
  return mDefault;
}

double IParam::Shape() const
{
  return mShape;
}

int IParam::DisplayPrecision() const
{
  return mDisplayPrecision;
}

double IParam::DefaultNormalized() const
{
  return ToNormalized(mDefault);
}
