#include "ApiCalls.h"

#include <algorithm>

#include "SettingRules.h"
#include "TextBuffers.h"

namespace kmr4150::board::api {

std::int32_t ReadOutputs(std::string_view getter, std::initializer_list<std::int32_t*> outputs) {
  return Board::Instance().Handle(McuReading(getter), [&](BoardModel& model) {
    if (std::ranges::any_of(outputs, [](const std::int32_t* out) { return out == nullptr; }))
      return false;
    const auto values = model.Outputs(getter);
    if (!values || values->size() != outputs.size()) return false;
    auto out = outputs.begin();
    for (const std::int32_t value : *values) **out++ = value;
    return true;
  });
}

std::int32_t ReadText(Board::Call call, std::int32_t index, char* buffer, std::int32_t size) {
  const std::string_view getter = call.function;
  return Board::Instance().Handle(std::move(call), [&](BoardModel& model) {
    if (index < 0) return false;
    const std::string* text = model.Text(getter, static_cast<std::size_t>(index));
    return text != nullptr && CopyToBuffer(*text, buffer, size);
  });
}

std::int32_t ChangeSettings(std::string_view setter, Args args,
                            const std::function<bool(Settings&)>& apply) {
  return Board::Instance().Handle({setter, std::move(args), {}, Board::Access::kConnected},
                                  [&](BoardModel& model) { return apply(model.Settings()); });
}

std::int32_t ChangeText(std::string_view setter, Args args, std::optional<std::string> text,
                        const std::function<bool(Settings&, const std::string&)>& apply) {
  return Board::Instance().Handle(
      {setter, std::move(args), text.value_or(""), Board::Access::kConnected},
      [&](BoardModel& model) { return text && apply(model.Settings(), *text); });
}

bool AllSwitches(std::initializer_list<std::int32_t> values) {
  return std::ranges::all_of(values, IsSwitch);
}

std::int32_t ChangeOne(std::string_view setter, std::int32_t value, std::int32_t min,
                       std::int32_t max, std::int32_t Settings::*field) {
  return ChangeSettings(setter, {value}, [&](Settings& s) {
    if (!InRange(value, min, max)) return false;
    s.*field = value;
    return true;
  });
}

}  // namespace kmr4150::board::api
