#pragma once

#include "Directory.h"
#include "FuzzCheck.h"
#include "ReferenceScan.h"

// A Found or NotFound verdict against the plain walk of the tables for the number text it
// read: the lookup's own search is faster, its answers must be the walk's.
inline void checkSearch(const directory::Directory& dir, const directory::LookupResult& r) {
    using directory::Verdict;
    if (r.Outcome != Verdict::Found && r.Outcome != Verdict::NotFound) {
        return;
    }
    const int row = reference::firstRow(dir, r.Phone);
    require((r.Outcome == Verdict::Found) == (row >= 0), "found exactly when a row holds it");
    if (row < 0) {
        return;
    }
    const directory::RangeTable& ranges = dir.ranges();
    require(r.Opsos == ranges.Opsos[row].view() && r.Region == ranges.Region[row].view() &&
                r.RegDate == ranges.RegDate[row].view(),
            "the first row that holds the number wins");
    const int link = reference::firstLinkRow(dir, row);
    require(r.LinkFound == (link >= 0), "a link row exactly when one has the key");
    if (link >= 0) {
        const directory::LinkTable& links = dir.links();
        require(r.Link1 == links.Link1[link].view() && r.Link2 == links.Link2[link].view() &&
                    r.LogoIndex == links.LogoIndex[link].view(),
                "the first link row with the key wins");
    }
}
