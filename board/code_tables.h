// The names the system gives its stored codes, in code order, each written
// as the system writes it, padded to a fixed width where it does so.
#pragma once

#include <string_view>

#include "common/fixed_text.h"

namespace qbbs {

// A message area's mail type, message status and alias policy.
inline constexpr std::string_view MailTypeTexts[] = {"Standard", "NetMail ", "EMail   ", "EchoMail"};
inline constexpr std::string_view MessageStatusTexts[] = {"Both   ", "Private", "Public ", "Ronly  "};
inline constexpr std::string_view AliasPolicyTexts[] = {"No   ", "Maybe", "Yes  "};

// An event's status.
inline constexpr std::string_view EventStatusTexts[] = {"Deleted ", "Enabled ", "Disabled"};

// The text-mode colours 0 to 15.
inline constexpr std::string_view ColourNames[] = {
    "Black ",    "Blue",       "Green",       "Cyan",       "Red",       "Magenta",       "Brown",  "Light grey",
    "Dark grey", "Light blue", "Light green", "Light cyan", "Light red", "Light magenta", "Yellow", "White"};

// The name of a text-mode colour 0 to 15; other numbers show as the number.
inline ShortText ColourName(long colour) {
  if (colour >= 0 && colour < 16) return ColourNames[colour];
  return NumberText(colour);
}

// The eight bits of a set of days, bit 0 first; bit 7 is no day.
inline constexpr std::string_view DayNames[] = {"Sunday",   "Monday", "Tuesday",  "Wednesday",
                                                "Thursday", "Friday", "Saturday", "Bit7"};

// The name of a code: its text without the trailing spaces that pad it.
constexpr std::string_view CodeName(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace qbbs
