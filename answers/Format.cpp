/*
 * Maps the exact lower-case names tsv, csv and jsonl to formats, others to nullopt.
 */
#include "Format.h"

std::optional<Format> formatNamed(std::string_view name) {
    if (name == "tsv") {
        return Format::Tsv;
    }
    if (name == "csv") {
        return Format::Csv;
    }
    if (name == "jsonl") {
        return Format::Jsonl;
    }
    return std::nullopt;
}
