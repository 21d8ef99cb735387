#pragma once

#include <cstdint>
#include <optional>

#include "../StagedReadPage.h"
#include "../platform/Platform.h"

class QTreeWidget;

namespace kmr4150 {

// "G-Sensor": the accelerometer's registers. Writes the chosen register (which starts the
// sensor measuring when the page is first shown), reads it back, lists all registers, then
// keeps the three axis readings live while visible.
class CDialogConfigTab4 final : public StagedReadPage {
  Q_OBJECT

 public:
  CDialogConfigTab4(QWidget& parent, const Platform& platform);

  // The byte a typed value stands for: one or two hexadecimal digits of either case, with
  // or without a 0x or 0X prefix. Any other text stands for nothing, so nothing is written.
  static std::optional<std::uint8_t> ParseHexText(const QString& text);

  void WriteSelectedRegister();
  void ReadSelectedRegister();
  void ReadAllRegisters();
  void ReadAxisData();

 private:
  void OnControlsBuilt() override;

  void OnReadGSensorData();
  void OnWriteGSensorData();
  void OnRefresh();

  // The register the choice list names; none when no item is chosen (the list takes typed
  // text), since the address rule would then land on a reserved register.
  std::optional<std::uint8_t> ChosenRegister() const;
  // Fills the emptied table row by row; false when a read fails, leaving the rows so far.
  bool FillRegisterTable(QTreeWidget& table) const;
};

}  // namespace kmr4150
