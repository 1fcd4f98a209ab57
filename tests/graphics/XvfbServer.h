#pragma once

#include <string>
#include <sys/types.h>

// A private X server (Xvfb) for the life of the object, on a display number
// it picks itself; DISPLAY names it while it runs.
class XvfbServer
{
public:
  XvfbServer();
  ~XvfbServer();

  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Whether the server came up; if not, why.
  bool Running() const { return mPid > 0 && !mDisplay.empty(); }
  const std::string& Error() const { return mError; }

  // The display name, for example ":3".
  const std::string& Display() const { return mDisplay; }

private:
  pid_t mPid = -1;
  std::string mDisplay;
  std::string mError;
  std::string mPreviousDisplay;
  bool mHadDisplay = false;
};
