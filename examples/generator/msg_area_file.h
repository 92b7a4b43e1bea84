// MSGCFG.DAT from message area field values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "examples/generator/record_builder.h"

namespace qbbs::build {

struct MsgAreaFields {
  std::string areaName{};          // empty for an area not in use
  std::uint8_t mailType = 0;       // 0 standard, 1 netmail, 2 e-mail, 3 echomail
  std::uint8_t messageStatus = 0;  // 0 both, 1 private, 2 public, 3 read-only
  std::uint8_t combined = 0;
  std::uint8_t aliases = 0;  // 0 no, 1 maybe, 2 yes
  std::uint8_t akaAddress = 0;
  std::string originLine{};
  std::uint8_t allowDelete = 0;
  std::uint16_t maxMessages = 0;
  std::uint16_t daysKeepReceived = 0;
  std::uint16_t daysKeepOld = 0;
  std::array<SecurityFields, 4> security{};
  std::uint8_t balance = 0;  // every one of bytes 136 to 147, never shown
  // The stored length bytes, where a damaged record holds another length
  // than that of its text.
  std::optional<std::uint8_t> areaNameLength{};
  std::optional<std::uint8_t> originLineLength{};
};

inline constexpr std::size_t MsgAreaBytes = 148;

Bytes MsgAreaRecordBytes(const MsgAreaFields& area);
// One record per entry, in order: entry 0 is message area 1.
Bytes MsgAreaFileBytes(const std::vector<MsgAreaFields>& areas);

}  // namespace qbbs::build
