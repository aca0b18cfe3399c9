#pragma once
// Which start is the player. A named mutex, taken before any window exists
// and held for the whole run, makes the choice atomic: of two starts at the
// same moment exactly one holds it. A named event tells the others when the
// holder's main window takes hand-overs (its windows are made); once
// closing, that window refuses them, and the start waits for the next
// player instead.
#include <windows.h>

namespace player {

class SingleInstance {
 public:
  SingleInstance();
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  struct Found {
    bool owned = false;    // this start is the player
    HWND target = nullptr;  // else the main window to hand over to
    bool ready = false;     // which said it takes hand-overs: a refusal
                            // from it means that it is closing
  };
  // Takes the player's place when it is free (also when its last holder
  // died), else waits up to `waitMs` for the holder to take hand-overs.
  // Past that time the holder's main window is given as it is (its
  // start-up holds what arrives). A window that refused a hand-over is
  // passed as `refused`: it is closing, and only its end or a new player is
  // waited for, without a limit. Either this start is the player or it has
  // a window to hand over to.
  Found TakeOrWait(DWORD waitMs, HWND refused = nullptr);
  // Whether the main window treats hand-overs now.
  void SetReady(bool ready);

 private:
  HANDLE mutex_ = nullptr;
  HANDLE ready_ = nullptr;
  bool owned_ = false;
};

// The main window of the running player: class "TForm1" titled "Sorivanel"
// (its application window and its info bubble bear the same title).
HWND RunningMainWindow();

}  // namespace player
