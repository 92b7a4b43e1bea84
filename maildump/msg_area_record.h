// One message area of MSGCFG.DAT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "record_layout.h"

namespace qbbs {

inline constexpr std::size_t MsgAreaRecordSize = 148;
inline constexpr int MaxMsgAreas = 200;

// The stored codes, in code order. The record keeps the raw bytes, since a
// damaged file may hold a code outside these.
enum class MailType : std::uint8_t { Standard = 0, NetMail = 1, EMail = 2, EchoMail = 3 };
enum class MessageStatus : std::uint8_t { Both = 0, Private = 1, Public = 2, Ronly = 3 };
enum class AliasPolicy : std::uint8_t { No = 0, Maybe = 1, Yes = 2 };

struct MsgAreaRecord {
  CountedString<40> areaName;  // empty for an area not in use
  std::uint8_t mailType = 0;       // a MailType
  std::uint8_t messageStatus = 0;  // a MessageStatus
  std::uint8_t combined = 0;       // Boolean byte
  std::uint8_t aliases = 0;        // an AliasPolicy
  std::uint8_t akaAddress = 0;
  CountedString<58> originLine;
  std::uint8_t allowDelete = 0;  // Boolean byte
  std::uint16_t maxMessages = 0;
  std::uint16_t daysKeepReceived = 0;
  std::uint16_t daysKeepOld = 0;
  SecurityBlock security1;
  SecurityBlock security2;
  SecurityBlock security3;
  SecurityBlock security4;
};

template <class Visitor>
constexpr void Layout(Visitor& v, MsgAreaRecord& r) {
  v.Field("areaName", r.areaName);
  v.Field("mailType", r.mailType);
  v.Field("messageStatus", r.messageStatus);
  v.Field("combined", r.combined);
  v.Field("aliases", r.aliases);
  v.Field("akaAddress", r.akaAddress);
  v.Field("originLine", r.originLine);
  v.Field("allowDelete", r.allowDelete);
  v.Field("maxMessages", r.maxMessages);
  v.Field("daysKeepReceived", r.daysKeepReceived);
  v.Field("daysKeepOld", r.daysKeepOld);
  v.Field("security1", r.security1);
  v.Field("security2", r.security2);
  v.Field("security3", r.security3);
  v.Field("security4", r.security4);
  v.Skip(12);  // the Balance bytes, not interpreted
}
static_assert(LayoutSize<MsgAreaRecord>() == MsgAreaRecordSize);

inline MsgAreaRecord DecodeMsgAreaRecord(std::span<const std::uint8_t> bytes) {
  return DecodeRecord<MsgAreaRecord>(bytes);
}

}  // namespace qbbs
