/*
 * Finds button labels by a linear search over constant rows; the returned pointer refers to a
 * string literal, so callers must not free it.
 */
#include "resources/StringTable.h"

#include <iterator>

#include "resources/ResourceIds.h"

namespace res {
namespace {

struct StringDef {
    int id;
    const char* text;
};

constexpr StringDef kStrings[] = {
    {IDS_MENU, "&Menu"},
    {IDS_TOOLS, "&Outils"},
    {IDS_2D, "&2D"},
    {IDS_3D, "3D"},
};

} // namespace

const char* LoadString(int id)
{
    for (const StringDef& s : kStrings)
        if (s.id == id)
            return s.text;
    return nullptr;
}

} // namespace res
