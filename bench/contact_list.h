#pragma once

// A realistic 200,000-row contact list, made the same way on every run: five
// columns, some quoted fields, and a mix of clean, malformed, duplicate,
// misspelt, role, temporary-mail and empty addresses. With 20 columns, as a
// CRM export has them, fifteen more follow, short and often empty, and the
// notes are shorter, so that the file still fits under the 20 MB a chosen
// file may have.

#include <cstdint>
#include <string>

namespace tarnwick::bench {

inline std::string makeContactList(std::size_t rows = 200'000, std::size_t columns = 5) {
    static const char* first[] = {"Ana", "Ben", "Chloe", "Dev", "Emma", "Farid", "Grace", "Hannah", "Ivan", "Jun",
                                  "Karin", "Luis", "Mona", "Nils", "Olga", "Pedro"};
    static const char* last[] = {"Lima", "Carter", "Martin", "Patel", "Novak", "Haddad", "Kim", "Ross", "Petrov",
                                 "Okafor", "Svensson", "García", "Dubois", "Müller", "Rossi", "Tanaka"};
    static const char* domains[] = {"gmail.com", "outlook.com", "yahoo.com", "brightlane.com", "haddad.co.uk",
                                    "northwind.io", "hotmail.com", "icloud.com"};
    static const char* typos[] = {"gmial.com", "hotmail.con", "yaho.com", "outlok.com"};
    static const char* cities[] = {"Lisbon", "Berlin", "New York, NY", "São Paulo", "Tokyo", "Nairobi"};

    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };

    static const char* extraHeaders[] = {"Phone",    "Country", "Tags",   "Owner",   "Stage",
                                         "Source",   "Created", "Score",  "Opt-in",  "Language",
                                         "Segment",  "Region",  "Lead ID", "Updated", "Consent"};
    static const char* extraValues[] = {"DE", "PT", "US", "B2B", "lead", "won", "yes", "no", "en", "pt", "EMEA", "web"};
    const bool wide = columns == 20;  // otherwise the five

    std::string out = "Full Name,Email Address,Company,City,Notes";
    if (wide) {
        for (const char* h : extraHeaders) out += std::string(",") + h;
    }
    out += "\n";
    out.reserve(rows * 105);
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string f = first[next() % 16], l = last[next() % 16];
        const std::uint64_t kind = next() % 100;
        std::string local = f + "." + l + std::to_string(i % 50'000);
        for (char& c : local) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        std::string email;
        if (kind < 70) email = local + "@" + domains[next() % 8];
        else if (kind < 76) email = local + " x@" + domains[next() % 8];           // malformed
        else if (kind < 84) email = local + "@" + typos[next() % 4];               // typo
        else if (kind < 88) email = std::string(next() % 2 ? "info" : "sales") + "@" + domains[3 + next() % 3];
        else if (kind < 91) email = "tmp" + std::to_string(i) + "@mailinator.com";
        else if (kind < 95) email = "";                                             // empty
        else email = "\"" + f + " " + l + "\" <" + local + "@gmail.com>";         // display name: malformed
        out += f + " " + l + ",";
        out += email.find(',') != std::string::npos || email.find('"') != std::string::npos
                   ? "\"" + [&] {
                         std::string q;
                         for (char c : email) q += c == '"' ? std::string("\"\"") : std::string(1, c);
                         return q;
                     }() + "\""
                   : email;
        out += ",\"" + l + " & Co, Ltd\",";
        const std::string city = cities[next() % 6];
        out += city.find(',') != std::string::npos ? "\"" + city + "\"" : city;
        if (!wide) {
            out += ",Fair lead; follow up on plan " + std::to_string(next() % 1000) + "\n";
            continue;
        }
        out += ",plan " + std::to_string(next() % 1000);
        for (std::size_t c = 0; c < 15; ++c) {
            out += ',';
            const std::uint64_t pick = next() % 36;
            if (pick < 12) out += extraValues[pick];  // two in three extra cells are empty
        }
        out += "\n";
    }
    return out;
}

}  // namespace tarnwick::bench
