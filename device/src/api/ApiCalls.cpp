#include "ApiCalls.h"

#include <algorithm>

#include "SettingRules.h"
#include "TextBuffers.h"

namespace kmr4150::board::api {

std::int32_t readOutputs(std::string_view getter, std::initializer_list<std::int32_t*> outputs) {
  return Board::instance().call({getter, {}, {}, Board::Access::Connected}, [&](BoardModel& model) {
    if (std::ranges::any_of(outputs, [](const std::int32_t* out) { return out == nullptr; }))
      return false;
    const auto values = model.outputs(getter);
    if (!values || values->size() != outputs.size()) return false;
    auto out = outputs.begin();
    for (const std::int32_t value : *values) **out++ = value;
    return true;
  });
}

std::int32_t readText(Board::Call call, std::int32_t index, char* buffer, std::int32_t size) {
  const std::string_view getter = call.function;
  return Board::instance().call(std::move(call), [&](BoardModel& model) {
    if (index < 0) return false;
    const std::string* text = model.text(getter, static_cast<std::size_t>(index));
    return text != nullptr && copyToBuffer(*text, buffer, size);
  });
}

std::int32_t changeSettings(std::string_view setter, Args args,
                            const std::function<bool(Settings&)>& apply) {
  return Board::instance().call({setter, std::move(args), {}, Board::Access::Connected},
                                [&](BoardModel& model) { return apply(model.settings()); });
}

std::int32_t changeText(std::string_view setter, Args args, std::optional<std::string> text,
                        const std::function<bool(Settings&, const std::string&)>& apply) {
  return Board::instance().call(
      {setter, std::move(args), text.value_or(""), Board::Access::Connected},
      [&](BoardModel& model) { return text && apply(model.settings(), *text); });
}

bool allSwitches(std::initializer_list<std::int32_t> values) {
  return std::ranges::all_of(values, isSwitch);
}

std::int32_t changeOne(std::string_view setter, std::int32_t value, std::int32_t min,
                       std::int32_t max, std::int32_t Settings::*field) {
  return changeSettings(setter, {value}, [&](Settings& s) {
    if (!inRange(value, min, max)) return false;
    s.*field = value;
    return true;
  });
}

}  // namespace kmr4150::board::api
