#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ConfigPage.h"
#include "platform/TimerService.h"

namespace kmr4150 {

// When a page's staged read counts as started, so that starting it again does nothing.
enum class StartedWhen {
  kAtStart,  // as it starts: it runs once, also when left before its end
  // By a closing step after the last one: starting it again before then restarts it from
  // step 0, for a page whose fields must all come from one run.
  kAtClosingStep,
};

// What a page reads and keeps live: its steps, one device query per tick of timer 1, and
// optionally a live query on timer 2 that runs every 200 ms while the page is visible.
struct StagedReadPlan {
  std::vector<std::function<void()>> steps;
  int stepIntervalMs = 100;
  // Delay from the last step to the first live tick; none means no live refresh.
  std::optional<int> firstLiveIntervalMs;
  // The page's live rule; it runs only on ticks that find the page visible.
  std::function<void()> liveQuery;
  StartedWhen startedWhen = StartedWhen::kAtStart;
};

// The page pattern: a staged read that spreads the first filling over timer ticks so the
// window stays responsive, then an optional live refresh. Each timer is re-armed only after
// its query has returned, so ticks never overlap and a slow call stretches the period.
class StagedReadPage : public ConfigPage, private TimerTarget {
  Q_OBJECT

 public:
  static constexpr int kStagedReadTimer = 1;
  static constexpr int kLiveRefreshTimer = 2;
  static constexpr int kLiveIntervalMs = 200;

  ~StagedReadPage() override;

  // Starts the staged read unless it counts as started (see StartedWhen): it runs to its
  // end once per program run.
  void StartStagedRead();
  void OnTabSelected() override { StartStagedRead(); }

  std::int32_t StartedFlag() const { return started_; }
  std::uint32_t StepCounter() const { return stepCounter_; }
  // Every step has run: the page is filled.
  bool StagedReadFinished() const { return stepCounter_ >= plan_.steps.size(); }

 protected:
  StagedReadPage(const DialogTemplate& dialogTemplate, QWidget& parent, TimerService& timers,
                 StagedReadPlan plan);

 private:
  void OnTimer(int timerId) override;
  void OnStagedReadTick();
  void OnLiveRefreshTick();
  // The page's steps, and the closing step if it has one.
  std::uint32_t StepCount() const;

  TimerService& timers_;
  StagedReadPlan plan_;
  std::int32_t started_ = 0;
  std::uint32_t stepCounter_ = 0;
};

}  // namespace kmr4150
