#pragma once

// A one-way signal a blocked poll() can wait on beside a device: once raised it stays raised.
// Used to stop the receive thread at once instead of waking it periodically to look at a flag.

namespace kmr4150::mcu {

class WakeSignal {
 public:
  WakeSignal();  // raises nothing; an unusable signal reports Valid() false
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  bool Valid() const { return fd_ >= 0; }
  void Raise();
  bool Raised() const;
  // Descriptor that polls readable once raised.
  int Fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace kmr4150::mcu
