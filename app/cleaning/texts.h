/*
 * Holds the fixed wording of the list cleaning: the keys for its input and options, the values a
 * choice can take, and the text for titles, reasons, metrics and findings. Several constants are
 * fragments, not sentences, and the spaces and punctuation at their ends make the joined text read
 * properly. As inline constants they may be included in many source files without duplicate
 * definitions.
 */
#pragma once

#include <string>

namespace tarnwick::texts {

// Input and option keys the cleaning reads.
inline constexpr char kListInput[] = "list";
inline constexpr char kEmailOption[] = "email";
inline constexpr char kNameOption[] = "name";
inline constexpr char kTyposOption[] = "typos";
inline constexpr char kRolesOption[] = "roles";

// Choice values, stored untranslated.
inline constexpr char kFixThem[] = "Fix them";
inline constexpr char kRemoveThem[] = "Remove them";
inline constexpr char kFlagThem[] = "Flag them";
inline constexpr char kKeepThem[] = "Keep them";

inline constexpr char kNeedList[] = "Add the contact list first.";
inline constexpr char kNeedEmailColumn[] = "Choose the email column.";

inline constexpr char kCleanListTitle[] = "Clean list";
inline constexpr char kRemovedTitle[] = "Removed";
inline constexpr char kCorrectedTitle[] = "Typos corrected";

inline constexpr char kReasonNoEmail[] = "No email";
// Stands before the suggested domain, with kReasonTypoEnd after it: "Domain typo (did you mean
// gmail.com?)".
inline constexpr char kReasonTypoStart[] = "Domain typo (did you mean ";
inline constexpr char kReasonTypoEnd[] = "?)";
inline constexpr char kReasonInvalid[] = "Not a valid email address";
inline constexpr char kReasonDisposable[] = "Disposable (temporary) address";
// Ends in a space because a row number follows, as in "Duplicate of row 12".
inline constexpr char kReasonDuplicateOf[] = "Duplicate of row ";
inline constexpr char kReasonRole[] = "Role address (shared inbox)";
inline constexpr char kNoteRole[] = "Role address";

inline constexpr char kMetricRows[] = "Rows";
inline constexpr char kMetricClean[] = "Clean, unique";
inline constexpr char kMetricRemoved[] = "Removed";
inline constexpr char kMetricTyposFixed[] = "Typos fixed";
inline constexpr char kMetricHealth[] = "List health";

inline constexpr char kFindingInvalid[] = "Invalid addresses";
// The details begin with a space so that a count can stand directly before them: "3 addresses are
// malformed and would bounce."
inline constexpr char kDetailInvalid[] = " addresses are malformed and would bounce.";
inline constexpr char kFindingDisposable[] = "Disposable addresses";
inline constexpr char kDetailDisposable[] = " sign-ups used temporary inboxes that stop working within hours.";
inline constexpr char kFindingTypos[] = "Domain typos";
// Says only that the domain is misspelt; the sentence for corrected addresses comes from
// typoFixedDetail().
inline constexpr char kDetailTyposRemoved[] = " addresses have a misspelt domain.";
inline constexpr char kFindingRoles[] = "Role addresses";
inline constexpr char kDetailRoles[] =
    " shared inboxes such as info@ or sales@. They engage less and are more likely to report spam.";
inline constexpr char kFindingDuplicates[] = "Duplicates";
inline constexpr char kDetailDuplicates[] =
    " repeats, including Gmail addresses that differ only by dots, capitals or a +tag.";
inline constexpr char kFindingEmpty[] = "Empty rows";
inline constexpr char kDetailEmpty[] = " rows have no email.";

// Starts with the full stop that ends the sentence placed before it.
inline constexpr char kSummaryEnd[] =
    ". Checks are offline: syntax, known typos, disposable domains and duplicates. It does not contact mail "
    "servers, so a well-formed address can still bounce.";

// " addresses had a misspelt domain (gmial.com, hotmail.con) and were corrected."
std::string typoFixedDetail();

}  // namespace tarnwick::texts
