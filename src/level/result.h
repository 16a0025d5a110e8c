#pragma once
// The result screen of a level: overlay, banners and the buttons that lead
// on from it.
#include "core/game.h"

namespace eg {

// Keeps a fixed place on the screen: view origin + the offset it was
// created at, set again every frame (and once more before drawing, so that
// a view moved by a drag in this frame's steps is already followed).
class ViewFollower : public GameObject {
 public:
  void onCreate() override;
  void onStep() override { follow(); }
  void onDraw(Canvas& canvas) override;

 protected:
  void follow();
  double offsetX_ = 0, offsetY_ = 0;
};

class FullOverlay : public ViewFollower {};

// The defeat and completion banners, with their title over the art.
class ResultBanner : public ViewFollower {
 public:
  ResultBanner(const char* title, bool follows) : title_(title), follows_(follows) {}
  void onStep() override;
  void onDraw(Canvas& canvas) override;

 private:
  const char* title_;
  bool follows_;
  int font_ = -1;
};

// A button of the result screen: drawn above the level's display, whose
// texts and bullet row share the screen with it.
class ResultButton : public ViewFollower {
 public:
  void onDraw(Canvas& canvas) override {
    follow();
    drawAsControl(canvas);
  }
};

class RestartButton : public ResultButton {
 public:
  void onReleaseOn() override;
};

class NextLevelButton : public ResultButton {
 public:
  void onReleaseOn() override;
};

class BackToMapButton : public ResultButton {
 public:
  void onReleaseOn() override;
};

class StoreLinkButton : public ResultButton {
 public:
  void onReleaseOn() override;
};

}  // namespace eg
