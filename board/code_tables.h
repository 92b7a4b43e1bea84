// The names the system gives its stored codes, in code order. How a report
// lays a name out (the width it pads it to) is the report's own.
#pragma once

#include <string_view>

namespace qbbs {

// A message area's mail type, message status and alias policy.
inline constexpr std::string_view MailTypeNames[] = {"Standard", "NetMail", "EMail", "EchoMail"};
inline constexpr std::string_view MessageStatusNames[] = {"Both", "Private", "Public", "Ronly"};
inline constexpr std::string_view AliasPolicyNames[] = {"No", "Maybe", "Yes"};

// An event's status.
inline constexpr std::string_view EventStatusNames[] = {"Deleted", "Enabled", "Disabled"};

// The text-mode colours 0 to 15.
inline constexpr std::string_view ColourNames[] = {
    "Black",     "Blue",       "Green",       "Cyan",       "Red",       "Magenta",       "Brown",  "Light grey",
    "Dark grey", "Light blue", "Light green", "Light cyan", "Light red", "Light magenta", "Yellow", "White"};

// The eight bits of a set of days, bit 0 first; bit 7 is no day.
inline constexpr std::string_view DayNames[] = {"Sunday",   "Monday", "Tuesday",  "Wednesday",
                                                "Thursday", "Friday", "Saturday", "Bit7"};

}  // namespace qbbs
