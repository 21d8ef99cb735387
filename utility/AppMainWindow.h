#pragma once

class QWidget;

namespace kmr4150 {

// The application's main window: the main dialog while it runs, else none.
QWidget* AppMainWindow();
void SetAppMainWindow(QWidget* window);

}  // namespace kmr4150
