#pragma once

#include <optional>
#include <string_view>

// How answers are written: tab-separated lines, CSV with a header row, or JSON lines.
enum class Format { Tsv, Csv, Jsonl };

// The format named on the command line (tsv, csv, jsonl), if it is one.
std::optional<Format> formatNamed(std::string_view name);
