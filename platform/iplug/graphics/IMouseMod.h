#pragma once

// Mouse buttons and modifier keys held during a mouse event.
struct IMouseMod
{
  bool L = false;   // left button
  bool R = false;   // right button
  bool S = false;   // Shift
  bool C = false;   // Control
  bool A = false;   // Alt
  bool Cmd = false; // Command: the Super (Mod4) key on Linux

  IMouseMod() = default;
  IMouseMod(bool left, bool right, bool shift = false, bool control = false, bool alt = false, bool command = false)
    : L(left)
    , R(right)
    , S(shift)
    , C(control)
    , A(alt)
    , Cmd(command)
  {
  }
};
