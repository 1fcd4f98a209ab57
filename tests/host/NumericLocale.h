#pragma once

#include <clocale>
#include <string>

namespace Vst3TestHost
{
// Sets the process's LC_NUMERIC as a host may (a comma-decimal locale such
// as de_DE.UTF-8) and puts the previous one back when it goes. Ok() tells
// whether the locale exists on this machine (Debian: locales-all).
class NumericLocale
{
public:
  explicit NumericLocale(const char* name)
    : mPrevious(std::setlocale(LC_NUMERIC, nullptr))
    , mOk(std::setlocale(LC_NUMERIC, name) != nullptr)
  {
  }
  ~NumericLocale() { std::setlocale(LC_NUMERIC, mPrevious.c_str()); }

  NumericLocale(const NumericLocale&) = delete;
  NumericLocale& operator=(const NumericLocale&) = delete;

  bool Ok() const { return mOk; }

private:
  std::string mPrevious;
  bool mOk;
};

// The comma-decimal locale the tests use.
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";
} // namespace Vst3TestHost
