/*
 * Holds one constant table per record type, listing the integer fields that are more than plain
 * numbers. A caller picks a table through the FieldMeanings overload for its record and then looks
 * up single fields in it with FindMeaning. A field is tied to its entry by name alone, so a name
 * that differs from the layout's is silently taken for a plain number.
 */
#include "qbbsconf/field_meanings.h"

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/code_tables.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"
#include "common/renderers.h"

namespace qbbs {
namespace {

constexpr FieldMeaning Bool(std::string_view field) { return {field, Meaning::Boolean}; }
// The colour fields share one table of names, in which a colour's code is its position.
constexpr FieldMeaning Colour(std::string_view field) { return {field, Meaning::Code, ColourNames}; }

constexpr FieldMeaning ConfigMeanings[] = {
    Bool("shellFromTextfile"), Bool("swapOnAltJ"), Bool("swapForEditor"), Bool("autoLogonChar"),
    Bool("fastLogons"), Bool("useLastRead"), Bool("monochromeMode"), Bool("directWrite"),
    Bool("snowCheck"), Bool("netEchoExit"), Bool("oneWordNames"), Bool("checkMailAtLogon"),
    Bool("askHomePhone"), Bool("askDataPhone"), Bool("askBirthDay"), Bool("askSex"),
    Bool("xModem"), Bool("xModem1K"), Bool("yModem"), Bool("yModemG"),
    Bool("seaLink"), Bool("zModem"), Bool("inputFields"), Bool("graphicsAvailable"),
    Bool("forceUSPhone"), Bool("dupeChecking"), Bool("longDistanceAllowed"), Bool("resumeAfterLocal"),
    Bool("resumeAfterLongDistance"),
    Colour("foreground"), Colour("background"), Colour("entryFieldColour"), Colour("borderColour"),
    Colour("windowColour"), Colour("statusBarColour"),
};

constexpr FieldMeaning MsgAreaMeanings[] = {
    {"mailType", Meaning::Code, MailTypeTexts},
    {"messageStatus", Meaning::Code, MessageStatusTexts},
    Bool("combined"),
    {"aliases", Meaning::Code, AliasPolicyTexts},
    Bool("allowDelete"),
};

constexpr FieldMeaning FileAreaMeanings[] = {
    Bool("allowUploads"), Bool("ignoreKFileRatio"), Bool("ignoreRatios"),
};

constexpr FieldMeaning EventMeanings[] = {
    {"status", Meaning::Code, EventStatusTexts},
    {"days", Meaning::Days},
    Bool("forced"),
};

}  // namespace

// The pointer just selects the overload and is never read, so a null pointer of the right type
// will do. The spans refer to constants that last for the whole run.
std::span<const FieldMeaning> FieldMeanings(const ConfigRecord*) { return ConfigMeanings; }
std::span<const FieldMeaning> FieldMeanings(const MsgAreaRecord*) { return MsgAreaMeanings; }
std::span<const FieldMeaning> FieldMeanings(const FileAreaRecord*) { return FileAreaMeanings; }
std::span<const FieldMeaning> FieldMeanings(const EventRecord*) { return EventMeanings; }

const FieldMeaning* FindMeaning(std::span<const FieldMeaning> meanings, std::string_view name) {
  // Names are compared exactly, letter case included, and the first match wins. The result points
  // into the caller's table and is valid as long as that is.
  for (const FieldMeaning& meaning : meanings) {
    if (meaning.field == name) return &meaning;
  }
  return nullptr;
}

}  // namespace qbbs
