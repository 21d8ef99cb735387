// Arbitrary update histories and firmware records (of one MCU, or the single record of older
// updaters) through their readers. A history that reads
// takes one more entry and reads back within its bound; a record that reads is written out and
// reads back the same. The first byte chooses the reader.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update_history/FirmwareRecord.h"
#include "update_history/UpdateHistory.h"

using namespace kmr4150::history;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0) {
    const HistoryRead read = ParseHistory(text);
    if (read.status != HistoryRead::Status::kRead) return 0;
    const std::string line = EntryLine({{"time", 1},
                                        {"result", "r" + std::string(text.substr(0, 600))},
                                        {"status", 0},
                                        {"message", std::string(text)}});
    if (line.empty() || line.size() > kEntryBytes) std::abort();
    const HistoryRead again = ParseHistory(HistoryWith(read.entries, line));
    if (again.status != HistoryRead::Status::kRead || again.entries.size() > kHistoryEntries ||
        again.entries.back().time != 1) {
      std::abort();
    }
    return 0;
  }
  const RecordRead read = ParseRecord(text);
  // The updater writes only records named by a serial; one of an older updater may name none.
  if (read.status != RecordRead::Status::kRead || read.record.serial.empty()) return 0;
  const RecordRead again = ParseRecord(RecordText(read.record));
  if (again.status != RecordRead::Status::kRead || again.record.serial != read.record.serial ||
      again.record.securityVersion != read.record.securityVersion ||
      again.record.lastUpdate.has_value() != read.record.lastUpdate.has_value() ||
      (again.record.lastUpdate &&
       again.record.lastUpdate->sha256 != read.record.lastUpdate->sha256) ||
      again.record.flashChangedSince.has_value() != read.record.flashChangedSince.has_value()) {
    std::abort();
  }
  return 0;
}
