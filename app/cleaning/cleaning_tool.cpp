/*
 * Describes the contact-list cleaner as data: its wording, the one list it takes, the four options
 * and the function that does the work. The spec is built on the first request and shared from then
 * on. Inputs and options are tied to the work function by the text keys both sides use.
 */
#include "cleaning/cleaning_tool.h"

#include "cleaning/clean.h"
#include "cleaning/texts.h"

namespace tarnwick {

namespace {

// Each row shows one outcome of the cleaning, in this order: kept, kept,
// duplicate of row 2, role, typo, malformed, disposable, kept, kept, typo,
// role, kept with a +tag, kept, no address.
constexpr char kSampleCsv[] =
    "name,email,source\n"
    "Ana Lima,ana.lima@gmail.com,webinar\n"
    "Ben Carter,ben.carter@brightlane.com,trade show\n"
    "A. Lima,Ana.Lima@Gmail.COM,newsletter\n"
    "Sales Team,sales@brightlane.com,website\n"
    "Chloe Martin,chloe.martin@gmial.com,website\n"
    "Dev Patel,dev patel@fieldworks.net,import\n"
    "Test User,test123@mailinator.com,signup\n"
    "Emma Novak,emma.novak@outlook.com,webinar\n"
    "Farid Haddad,farid@haddad.co.uk,referral\n"
    "Grace Kim,grace.kim@hotmail.con,signup\n"
    "Office,info@haddad.co.uk,website\n"
    "Hannah Ross,hannah.ross+news@gmail.com,signup\n"
    "Ivan Petrov,ivan.petrov@yahoo.com,trade show\n"
    "Address missing,,import";

ToolSpec makeCleaningTool() {
    ToolSpec spec;
    spec.id = "tarnwick";
    spec.title = "Tarnwick";
    spec.tagline = "Clean an email list before you send";
    spec.description =
        "Load a contact list from your CRM, newsletter tool or a spreadsheet. Invalid, disposable and duplicate "
        "addresses are removed, common domain typos are fixed and role inboxes are flagged, so fewer emails bounce.";
    spec.runLabel = "Clean list";
    spec.resultsLabel = "Results";
    spec.icon = "mark_email_read";
    spec.inputs = {{texts::kListInput, "Contact list", "CSV or XLSX with an email column", kSampleCsv, false}};
    // cleanContacts looks these keys up again and falls back to the same defaults for the two
    // choices. It compares choices as whole texts: a typo value other than kFixThem removes the
    // rows, and a role value other than kKeepThem flags them. An empty name column is accepted, an
    // empty email column throws ToolError.
    spec.options = {
        {texts::kEmailOption, "Email", "", "", texts::kListInput, OptionKind::column,
         {"email", "e-mail", "mail", "email address"}, {}, false},
        {texts::kNameOption, "Name", "", "", texts::kListInput, OptionKind::column,
         {"name", "full name", "contact", "first name"}, {}, true},
        {texts::kTyposOption, "Domain typos", "", texts::kFixThem, "", OptionKind::choice, {},
         {texts::kFixThem, texts::kRemoveThem}, false},
        {texts::kRolesOption, "Role addresses (info@, sales@)", "Flag removes them from the clean list",
         texts::kFlagThem, "", OptionKind::choice, {}, {texts::kFlagThem, texts::kKeepThem}, false},
    };
    spec.run = cleanContacts;
    return spec;
}

}  // namespace

// The local static is initialised once, even when threads race to the first call, and the
// reference stays valid until static objects are destroyed at exit.
const ToolSpec& cleaningTool() {
    static const ToolSpec spec = makeCleaningTool();
    return spec;
}

}  // namespace tarnwick
