#pragma once

namespace kmr4150 {

// The application: runs the main dialog modally with the real platform services;
// the program ends when the dialog closes.
class CKMR4150_UtilityApp {
 public:
  // Returns false: there is no message loop of the application's own to enter afterwards.
  bool InitInstance();
};

}  // namespace kmr4150
