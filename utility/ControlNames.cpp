#include "ControlNames.h"

#include <QRect>

namespace kmr4150 {
namespace {

bool IsLabel(ControlKind kind) {
  return kind == ControlKind::kLabel || kind == ControlKind::kLabelRight;
}

bool IsButton(ControlKind kind) {
  return kind == ControlKind::kPushButton || kind == ControlKind::kDefPushButton;
}

// Controls that show something but take no name of their own.
bool IsStatic(ControlKind kind) {
  return IsLabel(kind) || kind == ControlKind::kGroupBox || kind == ControlKind::kIcon;
}

bool IsReadOnlyField(ControlKind kind) {
  return kind == ControlKind::kReadOnlyEdit || kind == ControlKind::kReadOnlyEditCentered ||
         kind == ControlKind::kReadOnlyMultiLineEdit;
}

bool IsEntry(ControlKind kind) {
  return kind == ControlKind::kEdit || kind == ControlKind::kIpAddress ||
         kind == ControlKind::kMultiLineEdit;
}

// The rectangle a control shows in dialog units: a combo box shows its field only.
QRect Shown(const DialogControl& control) {
  const int height = control.kind == ControlKind::kComboBox ? kComboFieldHeight : control.cy;
  return {control.x, control.y, control.cx, height};
}

// A label's text as a name: without the colon that ends it on the page.
QString LabelName(const DialogControl& label) {
  QString text = QString::fromUtf8(label.text != nullptr ? label.text : "").trimmed();
  if (text.endsWith(QLatin1Char(':'))) text.chop(1);
  return text.trimmed();
}

// On the row of a text: the control's shown height spans the text's middle.
bool OnRowOf(const DialogControl& text, const DialogControl& control) {
  const int middle = text.y + text.cy / 2;
  const QRect shown = Shown(control);
  return shown.top() <= middle && middle <= shown.bottom();
}

const DialogControl* RowLabelOf(const DialogTemplate& dialogTemplate,
                                const DialogControl& control) {
  const DialogControl* nearest = nullptr;
  for (const DialogControl& label : dialogTemplate.controls) {
    if (IsLabel(label.kind) && label.labelFor == LabelFor::kRowToRight && label.x < control.x &&
        OnRowOf(label, control) && (nearest == nullptr || label.x > nearest->x)) {
      nearest = &label;
    }
  }
  if (nearest == nullptr) return nullptr;
  // A button between them ends the label's row: what follows belongs to the button.
  for (const DialogControl& button : dialogTemplate.controls) {
    if (IsButton(button.kind) && nearest->x < button.x && button.x < control.x &&
        OnRowOf(*nearest, button)) {
      return nullptr;
    }
  }
  return nearest;
}

const DialogControl* LabelAboveOf(const DialogTemplate& dialogTemplate,
                                  const DialogControl& control) {
  const DialogControl* nearest = nullptr;
  for (const DialogControl& label : dialogTemplate.controls) {
    const bool overlaps = label.x < control.x + control.cx && control.x < label.x + label.cx;
    if (IsLabel(label.kind) && label.labelFor == LabelFor::kControlBelow && overlaps &&
        label.y + label.cy <= control.y && (nearest == nullptr || label.y > nearest->y)) {
      nearest = &label;
    }
  }
  return nearest;
}

QString BaseName(const DialogTemplate& dialogTemplate, const DialogControl& control) {
  if (IsStatic(control.kind)) return {};
  if (control.accessibleName != nullptr) return QString::fromUtf8(control.accessibleName);
  if (IsButton(control.kind)) return {};  // named by its text
  if (const DialogControl* label = LabelAboveOf(dialogTemplate, control)) return LabelName(*label);
  if (const DialogControl* label = RowLabelOf(dialogTemplate, control)) return LabelName(*label);
  return {};
}

// The title of the innermost group frame around the control.
QString GroupOf(const DialogTemplate& dialogTemplate, const DialogControl& control) {
  const DialogControl* innermost = nullptr;
  for (const DialogControl& group : dialogTemplate.controls) {
    if (group.kind == ControlKind::kGroupBox && &group != &control &&
        QRect(group.x, group.y, group.cx, group.cy).contains(Shown(control)) &&
        (innermost == nullptr || group.cx * group.cy < innermost->cx * innermost->cy)) {
      innermost = &group;
    }
  }
  return innermost != nullptr ? QString::fromUtf8(innermost->text) : QString();
}

}  // namespace

std::vector<ControlName> ControlNames(const DialogTemplate& dialogTemplate) {
  const auto& controls = dialogTemplate.controls;
  std::vector<ControlName> names;
  names.reserve(controls.size());
  for (const DialogControl& control : controls) {
    names.push_back({BaseName(dialogTemplate, control),
                     IsStatic(control.kind) ? QString() : GroupOf(dialogTemplate, control)});
  }
  // The entry beside a read-only field of its name holds the value to set.
  for (std::size_t entry = 0; entry < controls.size(); ++entry) {
    if (!IsEntry(controls[entry].kind) || names[entry].name.isEmpty()) continue;
    for (std::size_t field = 0; field < controls.size(); ++field) {
      if (IsReadOnlyField(controls[field].kind) && names[field].name == names[entry].name) {
        names[entry].name += QStringLiteral(", value to set");
        break;
      }
    }
  }
  return names;
}

}  // namespace kmr4150
