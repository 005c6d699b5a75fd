#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Directory.h"
#include "FuzzCheck.h"

// The range and link searches exactly as the rules word them: a scan from the first row with
// plain text comparisons. The lookup's own search is faster; its answers must be these.
struct ReferenceAnswer {
    int row = -1;
    int link = -1;
};

inline ReferenceAnswer ReferenceSearch(const directory::Directory& dir, std::string_view phone) {
    ReferenceAnswer a;
    const directory::RangeTable& ranges = dir.Ranges();
    for (int i = 0; i < dir.TableCount[0]; ++i) {
        if (ranges.NumFrom[i].view() <= phone && phone <= ranges.NumTo[i].view()) {
            a.row = i;
            break;
        }
    }
    if (a.row < 0) {
        return a;
    }
    std::string key(ranges.Opsos[a.row].view());
    key.append(1, ' ').append(ranges.Region[a.row].view());
    const directory::LinkTable& links = dir.Links();
    for (int i = 0; i < dir.TableCount[1]; ++i) {
        if (links.LinkName[i].view() == key) {
            a.link = i;
            break;
        }
    }
    return a;
}

// A Found or NotFound verdict against the reference search for the number text it read.
inline void CheckSearch(const directory::Directory& dir, const directory::LookupResult& r) {
    using directory::Verdict;
    if (r.Outcome != Verdict::Found && r.Outcome != Verdict::NotFound) {
        return;
    }
    const ReferenceAnswer a = ReferenceSearch(dir, dir.Phone);
    Require((r.Outcome == Verdict::Found) == (a.row >= 0), "found exactly when a row holds it");
    if (a.row < 0) {
        return;
    }
    const directory::RangeTable& ranges = dir.Ranges();
    Require(dir.FoundOpsos == ranges.Opsos[a.row].view() &&
                dir.FoundRegion == ranges.Region[a.row].view() &&
                dir.FoundDate == ranges.RegDate[a.row].view(),
            "the first row that holds the number wins");
    Require(r.LinkFound == (a.link >= 0), "a link row exactly when one has the key");
    if (a.link >= 0) {
        const directory::LinkTable& links = dir.Links();
        Require(r.Link1 == links.Link1[a.link].view() && r.Link2 == links.Link2[a.link].view() &&
                    r.LogoIndex == links.LogoIndex[a.link].view(),
                "the first link row with the key wins");
    }
}
