#pragma once

class QString;
class QWidget;

namespace kmr4150 {

// Control id of the main dialog's status line.
inline constexpr int kStatusLineId = 1001;

// The application's main window: the main dialog while it runs, else none.
QWidget* AppMainWindow();
void SetAppMainWindow(QWidget* window);

// Writes a result text into the main window's status line, replacing the last one.
// Without a main window nothing is written.
void WriteStatusLine(const QString& text);

}  // namespace kmr4150
