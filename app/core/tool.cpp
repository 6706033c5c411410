/*
 * Turns tones and severities into fixed names, and a severity name back into its value.
 */
#include "core/tool.h"

namespace tarnwick {

std::string_view toString(Tone tone) {
    switch (tone) {
        case Tone::neutral: return "neutral";
        case Tone::good: return "good";
        case Tone::warn: return "warn";
    }
    // Reached only by a value outside the enumerators, which reads as neutral.
    return "neutral";
}

std::string_view toString(Severity severity) {
    switch (severity) {
        case Severity::high: return "high";
        case Severity::medium: return "medium";
        case Severity::low: return "low";
        case Severity::info: return "info";
    }
    return "info";
}

std::optional<Severity> severityFromString(std::string_view name) {
    // Compares with toString's own output, so the names are spelled in one place, but a new
    // severity must also join this list. The match is exact: "High" gives nothing.
    for (Severity s : {Severity::high, Severity::medium, Severity::low, Severity::info}) {
        if (toString(s) == name) return s;
    }
    return std::nullopt;
}

}  // namespace tarnwick
