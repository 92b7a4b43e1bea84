// The per-area blocks of the MAILDUMP report.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/msg_area_record.h"
#include "common/fixed_text.h"

namespace qbbs {

class RecordSource;
class TextStream;

// "Standard", "NetMail ", "EMail   " or "EchoMail"; another code shows as
// its number, left-justified in the same 8 columns.
ShortText MailTypeText(std::uint8_t code);

// "Both   ", "Private", "Public " or "Ronly  "; another code shows as its
// number, left-justified in 7 columns.
ShortText MessageStatusText(std::uint8_t code);

// "No   ", "Maybe" or "Yes  " for an alias policy; another code shows as its
// number, left-justified in 5 columns.
ShortText NoMaybeYesText(std::uint8_t code);

// The 38 lines of one area, headed by its number, from an empty line to an
// empty line.
void WriteAreaBlock(TextStream& report, int areaNumber, const MsgAreaRecord& area);

// One block for each area 1 to 200 of `areas` whose name is not empty.
// Returns false when a record cannot be read; the blocks of the areas before
// it have then been written.
bool WriteAllAreas(TextStream& report, RecordSource& areas);

}  // namespace qbbs
