#pragma once

#include <QFrame>
#include <QString>
#include <array>
#include <cstdint>

class QLineEdit;

namespace kmr4150 {

// The dotted-address control: four fields of 0 to 255 between dots, in one frame like an
// edit box. A dot or a field's third digit moves on to the next field, Backspace in an empty
// field back to the one before. An empty field counts as 0.
class IpAddressControl final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kFieldCount = 4;

  explicit IpAddressControl(QWidget* parent = nullptr);

  // The address with the first field in the most significant byte.
  std::uint32_t Address() const;
  void SetAddress(std::uint32_t address);
  // As dotted decimal text, each field as its number.
  QString Text() const;

  QLineEdit& Field(int index) const;

  // Names the control for assistive technology, and each field as its part of it.
  void SetAccessibleName(const QString& name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int IndexOf(const QObject* field) const;
  void FocusField(int index, bool selectAll);

  std::array<QLineEdit*, kFieldCount> fields_{};
};

}  // namespace kmr4150
