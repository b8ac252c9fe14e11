#pragma once
// Documents the app benchmarks load: written by the program's own writer
// into the temporary folder, removed again by their owner.
#include <string>

struct GrapherDocument;

// Writes doc to a file of the temporary folder whose name carries tag and
// the process id; its path, or "" when it cannot be written.
std::string WriteBenchDocument(const GrapherDocument& doc, const std::string& tag);
