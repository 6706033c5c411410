#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "import/xml.h"

namespace tarnwick {

class ZipArchive;

// Which cell formats (by position under cellXfs) show dates.
class DateStyles {
public:
    void add(std::size_t index);
    bool contains(std::int64_t index) const {
        return index >= 0 && static_cast<std::uint64_t>(index) < flags_.size() && flags_[static_cast<std::size_t>(index)];
    }
    std::size_t size() const;

private:
    std::vector<bool> flags_;
};

// The date styles of a workbook's styles part; none when it has no such part.
DateStyles readDateStyleIndexes(ZipArchive& archive);
// The same, from the part already parsed.
DateStyles dateStylesFrom(const XmlDocument& part);

}  // namespace tarnwick
