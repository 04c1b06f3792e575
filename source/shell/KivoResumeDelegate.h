#pragma once
// Nodes told when the application returns to the foreground.

class KivoResumeDelegate {
 public:
  virtual ~KivoResumeDelegate() = default;
  virtual void resumeKivoNode() {}
};
