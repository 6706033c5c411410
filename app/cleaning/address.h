#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

inline constexpr std::string_view kGmailDomain = "gmail.com";
inline constexpr std::string_view kGmailAliasDomain = "googlemail.com";

struct Candidate {
    std::string_view trimmed;  // what the user sees as the original; points into the cell
    std::string address;       // lower-case; may be empty
};

// Reduces one e-mail cell to the address that is checked and compared.
Candidate candidateAddress(std::string_view cell);
// The same into `result`, whose buffer is used again: a run over 200,000
// rows then allocates nothing per row.
void candidateAddress(std::string_view cell, Candidate& result);

// Matches the address pattern in full and has no ".." anywhere.
bool isWellFormed(std::string_view candidate);

// Split at the first "@" (never the last).
std::string_view localPartOf(std::string_view address);
std::string_view domainOf(std::string_view address);

// The key under which two well-formed addresses are the same person.
std::string duplicateKey(std::string_view candidate);
// The same into `key`, whose buffer is used again.
void duplicateKey(std::string_view candidate, std::string& key);

}  // namespace tarnwick
