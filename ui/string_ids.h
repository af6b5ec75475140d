// Ids of the string table (100 to 155), named after their texts. The texts are in
// ui/strings.def, the one source of both the resource script and the host table.
#pragma once

enum StringId {
#define ZOX_STRING(id, name, text) name = id,
#include "ui/strings.def"
#undef ZOX_STRING
};

constexpr int kFirstStringId = 100;
constexpr int kLastStringId = 155;
