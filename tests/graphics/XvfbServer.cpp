/*
 * Runs Xvfb as a child process and learns its display number through a pipe. The constructor
 * blocks until the number arrives or the wait fails, then points DISPLAY at the server; the
 * destructor stops the child and puts DISPLAY back.
 */
#include "tests/graphics/XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::XvfbServer()
{
  int fds[2];
  if (pipe(fds) != 0)
  {
    mError = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  const pid_t pid = fork();
  if (pid < 0)
  {
    mError = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0)
  {
    // The child: Xvfb writes the display number it chose to the pipe.
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0)
    {
      dup2(devnull, STDIN_FILENO);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    const std::string fd = std::to_string(fds[1]);
    // The pipe's write end stays open across exec, so Xvfb can use it by number. With -noreset the
    // server keeps its state when its last client disconnects.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    // Reached only if execlp fails; _exit skips the exit handlers inherited from the test process.
    _exit(127);
  }
  mPid = pid;
  // Were this copy left open, read would not see end of file when the child dies early.
  close(fds[1]);

  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The ten seconds apply to each wait, not to the whole start. The bytes "12" and a newline give
  // display ":12".
  while (poll(&p, 1, 10000) > 0)
  {
    char c;
    if (read(fds[0], &c, 1) != 1)
      break;
    if (c == '\n')
      break;
    number += c;
  }
  close(fds[0]);
  if (number.empty())
  {
    mError = "Xvfb did not start (is the xvfb package installed?)";
    return;
  }
  mDisplay = ":" + number;
  if (const char* previous = std::getenv("DISPLAY"))
  {
    mHadDisplay = true;
    mPreviousDisplay = previous;
  }
  setenv("DISPLAY", mDisplay.c_str(), 1);
}

XvfbServer::~XvfbServer()
{
  if (mPid > 0)
  {
    kill(mPid, SIGTERM);
    int status = 0;
    // Reaps the child, so that no zombie remains and the server is gone before DISPLAY changes.
    waitpid(mPid, &status, 0);
  }
  if (mHadDisplay)
    setenv("DISPLAY", mPreviousDisplay.c_str(), 1);
  else if (!mDisplay.empty())
    unsetenv("DISPLAY");
}
