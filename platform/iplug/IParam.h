#pragma once

#include <atomic>
#include <cstddef>
#include <string>

// One plug-in parameter. Its value is always in real units (milliseconds,
// decibels, ...); the host and the editor see it normalised to 0..1 through
// the shape exponent:
//   value = min + n^shape * (max - min)        (n clamped to 0..1 first,
//                                               value capped at max)
//   n     = ((value - min) / (max - min))^(1/shape)   (value clamped first)
//
// The value is atomic (relaxed): the audio thread may read it while the
// host sets it on another thread; the last store wins as before. Everything
// else is set once, at definition. [any thread for the value; main thread
// for the rest]
class IParam
{
public:
  enum EParamType
  {
    kTypeNone = 0,
    kTypeDouble,
  };

  // Longest display text FormatParameterForHost writes, with its terminator.
  static constexpr size_t kMaxDisplayLength = 128;

  IParam();

  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // Makes this a double parameter (if it has no type yet) with the given
  // texts and range. Value and default become `defaultVal`; the maximum is
  // at least minVal + step; the display precision is the number of decimal
  // places (at most 6) that make the step whole; a shape of 0 is ignored.
  void DefineDoubleParameter(const char* name, const char* label, const char* group, double defaultVal, double minVal,
                             double maxVal, double step, double shape = 1.0);

  // Sets the shape exponent; 0 is ignored.
  void SetParameterShape(double shape);

  // Stores a real value as it is.
  void Set(double value);

  // The current real value.
  double Value() const;

  // Stores FromNormalized(n); a NaN (argument or result) keeps the current
  // value. [any thread; no lock]
  void SetNormalizedValue(double n);

  // ToNormalized of the current value.
  double GetNormalizedValue() const;

  // ((value clamped to min..max) - min) / (max - min), to the power 1/shape.
  double ToNormalized(double value) const;

  // (max - min) * n^shape + min, with n clamped to 0..1 first (a NaN stays
  // NaN), capped at max; an infinite result below is raised to min, so no
  // infinity comes out.
  double FromNormalized(double n) const;

  // Display text of `value` (of FromNormalized(value) when `normalized`):
  // "%.*f" with the display precision when it is positive, else "%d" of the
  // value truncated toward zero (saturated to the int range, NaN as 0), as
  // in the C locale whatever the process locale ('.' as decimal point).
  // Cut to outSize - 1 characters and terminated when outSize > 0.
  void FormatParameterForHost(double value, bool normalized, char* out, size_t outSize) const;

  EParamType Type() const;
  const char* Name() const;
  const char* Label() const;
  const char* Group() const;
  double Min() const;
  double Max() const;
  double Step() const;
  double Default() const;
  double Shape() const;
  int DisplayPrecision() const;

  // ToNormalized of the default: what the host is told as the default.
  double DefaultNormalized() const;

private:
  EParamType mType = kTypeNone;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  std::atomic<double> mValue;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  double mShape = 1.0;
  int mDisplayPrecision = 0;
};
