// The document reader on arbitrary bytes. A rejected file must leave the
// open document exactly as it was; an accepted one must write back to bytes
// that read again to the same document (the writer's fixed point).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/GrapherDocument.h"

namespace {

// An open document unlike any default, so that a reader that touched it on
// the way to a rejection shows.
GrapherDocument OpenDocument()
{
    GrapherDocument doc;
    GrapherCurveRecord a;
    a.Source = "y=sin(x)";
    a.Name = "open";
    a.Colour = 0x123456;
    a.TRange[0] = 7.0;
    doc.Curves.push_back(a);
    doc.Curves.push_back(GrapherCurveRecord{});
    doc.XMin = -3.0;
    doc.YPas = 0.25;
    doc.FamilySwitch = 1;
    doc.ViewFlags = DOC_VIEW_3D;
    doc.RotY = 12.0f;
    return doc;
}

bool SameFlags(const GrapherDocument& a, const GrapherDocument& b)
{
    return a.Version == b.Version && a.HasCurveData == b.HasCurveData && a.HasNames == b.HasNames &&
           a.HasTRange == b.HasTRange && a.HasUVRanges == b.HasUVRanges && a.HasBounds == b.HasBounds &&
           a.HasFamily == b.HasFamily && a.HasView == b.HasView;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const GrapherDocument before = OpenDocument();
    const std::vector<unsigned char> beforeBytes = SerializeGrapherDocument(before);

    GrapherDocument doc = before;
    const DocumentResult result = ParseGrapherDocument(data, size, doc);
    if (!result.Ok()) {
        // Bytes alone can only be no document or a damaged one, and a
        // damaged one names a byte of the file (or its end).
        if (result.Reason != DOC_ERR_NOT_A_DOCUMENT && !result.IsDamaged())
            __builtin_trap();
        if (result.IsDamaged() && result.Offset > size)
            __builtin_trap();
        if (DocumentReasonText(result).empty())
            __builtin_trap();
        if (!SameFlags(doc, before) || SerializeGrapherDocument(doc) != beforeBytes)
            __builtin_trap();
        return 0;
    }
    // A document is never larger than the bytes that held it allow.
    if (doc.Curves.size() > size)
        __builtin_trap();
    const std::vector<unsigned char> once = SerializeGrapherDocument(doc);
    GrapherDocument again = OpenDocument();
    if (!ParseGrapherDocument(once.data(), once.size(), again).Ok())
        __builtin_trap();
    if (SerializeGrapherDocument(again) != once)
        __builtin_trap();
    return 0;
}
