/*
 * Fetches the configuration record in a single read and decodes it only when all its bytes
 * arrived.
 */
#include "board/config_record.h"

#include "common/record_source.h"

namespace qbbs {

std::optional<ConfigRecord> ReadConfigRecord(RecordSource& source) {
  std::array<std::uint8_t, ConfigRecordSize> bytes{};
  if (source.ReadAt(0, bytes) != bytes.size()) return std::nullopt;
  return DecodeRecord<ConfigRecord>(bytes);
}

}  // namespace qbbs
