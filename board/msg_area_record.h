// One message area of MSGCFG.DAT.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "board/code_tables.h"
#include "board/field_meaning.h"
#include "board/record_layout.h"

namespace qbbs {

inline constexpr std::size_t MsgAreaRecordSize = 148;
inline constexpr int MaxMsgAreas = 200;

inline constexpr std::size_t MsgAreaSecurityBlocks = 4;

// The three codes are kept as the stored bytes, since a damaged file may
// hold a code that has no text.
struct MsgAreaRecord {
  CountedString<40> areaName;      // empty for an area not in use
  std::uint8_t mailType = 0;       // Standard, NetMail, EMail, EchoMail
  std::uint8_t messageStatus = 0;  // Both, Private, Public, Ronly
  std::uint8_t combined = 0;       // Boolean byte
  std::uint8_t aliases = 0;        // No, Maybe, Yes
  std::uint8_t akaAddress = 0;
  CountedString<58> originLine;
  std::uint8_t allowDelete = 0;  // Boolean byte
  std::uint16_t maxMessages = 0;
  std::uint16_t daysKeepReceived = 0;
  std::uint16_t daysKeepOld = 0;
  std::array<SecurityBlock, MsgAreaSecurityBlocks> security{};
};

template <class Visitor>
constexpr void Layout(Visitor& v, MsgAreaRecord& r) {
  v.Field("areaName", r.areaName);
  v.Field("mailType", r.mailType, CodeNamed(MailTypeNames));
  v.Field("messageStatus", r.messageStatus, CodeNamed(MessageStatusNames));
  v.Field("combined", r.combined, Meaning::Boolean);
  v.Field("aliases", r.aliases, CodeNamed(AliasPolicyNames));
  v.Field("akaAddress", r.akaAddress);
  v.Field("originLine", r.originLine);
  v.Field("allowDelete", r.allowDelete, Meaning::Boolean);
  v.Field("maxMessages", r.maxMessages);
  v.Field("daysKeepReceived", r.daysKeepReceived);
  v.Field("daysKeepOld", r.daysKeepOld);
  v.Field("security", r.security);
  v.Skip(12);  // the Balance bytes, not interpreted
}
static_assert(LayoutOffset<MsgAreaRecord>("mailType") == 41);
static_assert(LayoutOffset<MsgAreaRecord>("originLine") == 46);
static_assert(LayoutOffset<MsgAreaRecord>("allowDelete") == 105);
static_assert(LayoutOffset<MsgAreaRecord>("security") == 112);
static_assert(LayoutSize<MsgAreaRecord>() == MsgAreaRecordSize);

}  // namespace qbbs
