#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace tarnwick {

// Common misspellings of the five large free-mail providers' domains.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypoDomains{{
    {"gmial.com", "gmail.com"},      // two letters swapped
    {"gmai.com", "gmail.com"},       // letter dropped
    {"gmil.com", "gmail.com"},       // letter dropped
    {"gmaill.com", "gmail.com"},     // last letter doubled
    {"gnail.com", "gmail.com"},      // neighbouring key
    {"gmail.co", "gmail.com"},       // top-level domain cut short
    {"gmail.con", "gmail.com"},      // n for m
    {"yaho.com", "yahoo.com"},       // letter dropped
    {"yhoo.com", "yahoo.com"},       // letter dropped
    {"yahooo.com", "yahoo.com"},     // last letter doubled
    {"yahoo.con", "yahoo.com"},      // n for m
    {"hotmial.com", "hotmail.com"},  // two letters swapped
    {"hotmai.com", "hotmail.com"},   // letter dropped
    {"hotmal.com", "hotmail.com"},   // letter dropped
    {"hotmail.con", "hotmail.com"},  // n for m
    {"outlok.com", "outlook.com"},   // letter dropped
    {"outook.com", "outlook.com"},   // letter dropped
    {"outlook.con", "outlook.com"},  // n for m
    {"iclod.com", "icloud.com"},     // letter dropped
    {"icloud.con", "icloud.com"},    // n for m
}};

// The two misspellings quoted as examples when typos are fixed.
inline constexpr std::string_view kTypoExampleSwap = "gmial.com";
inline constexpr std::string_view kTypoExampleTld = "hotmail.con";

// Well-known temporary-mail services whose inboxes expire within hours.
inline constexpr std::array<std::string_view, 25> kDisposableDomains{
    "mailinator.com",   "guerrillamail.com", "10minutemail.com", "yopmail.com",     "trashmail.com",
    "sharklasers.com",  "getnada.com",       "throwawaymail.com", "dispostable.com", "mailnesia.com",
    "fakeinbox.com",    "tempail.com",       "emailondeck.com",  "mintemail.com",   "spamgourmet.com",
    "mailcatch.com",    "tempinbox.com",     "getairmail.com",   "moakt.com",       "mytemp.email",
    "tempr.email",      "discard.email",     "temp-mail.org",    "maildrop.cc",     "burnermail.io",
};

// Local parts that name a function rather than a person.
inline constexpr std::array<std::string_view, 27> kRoleLocalParts{
    "admin",   "administrator", "billing",   "contact", "enquiries", "finance",    "hello",
    "help",    "hr",            "info",      "inquiries", "jobs",    "marketing",  "media",
    "no-reply", "noreply",      "office",    "postmaster", "press",  "privacy",    "sales",
    "security", "support",      "team",      "webmaster", "accounts", "careers",
};

// The correct domain for a known misspelt one (whole-text match), or nothing.
std::optional<std::string_view> typoCorrection(std::string_view domain);
bool isDisposableDomain(std::string_view domain);
// The local part up to its first "+".
std::string_view roleStem(std::string_view localPart);
bool isRoleLocalPart(std::string_view localPart);

}  // namespace tarnwick
