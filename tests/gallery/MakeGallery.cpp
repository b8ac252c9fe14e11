// grafivo-gallery: makes the gallery documents of examples/ from their
// sources in examples/src/<name>/, one <name>.crb each.
//
//   grafivo-gallery SRC_ROOT OUT_DIR            write every document
//   grafivo-gallery --check SRC_ROOT OUT_DIR    write nothing; fail when a
//                                               document differs from its source
//
// Every script is compiled as a curve first; a script that does not compile
// stops the tool, so no gallery document can hold a curve that draws nothing.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GallerySource.h"
#include "app/GrapherDocument.h"
#include "curves/Curve.h"

namespace {

// True when every curve of doc compiles and its "[Init]" runs cleanly.
bool CompilesCleanly(const GrapherDocument& doc, const std::string& name)
{
    bool clean = true;
    for (const GrapherCurveRecord& record : doc.Curves) {
        CCurve curve;
        int offset = curve.Setup(record.Source.c_str());
        if (offset != -1 || !curve.HasCode()) {
            std::fprintf(stderr, "%s: curve %s does not compile: error %d at offset %d\n", name.c_str(),
                         record.Name.c_str(), curve.ErrorCode(), offset);
            clean = false;
        }
    }
    return clean;
}

} // namespace

int main(int argc, char** argv)
{
    bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 3 && !check) {
        std::fprintf(stderr, "usage: grafivo-gallery [--check] SRC_ROOT OUT_DIR\n");
        return 64;
    }
    std::string root = argv[check ? 2 : 1];
    std::string out = argv[check ? 3 : 2];
    std::vector<std::string> names = ListGallerySources(root);
    if (names.empty()) {
        std::fprintf(stderr, "grafivo-gallery: no document sources under %s\n", root.c_str());
        return 1;
    }
    int failures = 0;
    for (const std::string& name : names) {
        GrapherDocument doc;
        GallerySourceError error;
        if (ReadGallerySource(root + "/" + name, doc, error) != GALLERY_OK) {
            std::fprintf(stderr, "%s: error %d at line %d: %s\n", name.c_str(), error.Code, error.Line,
                         error.Detail.c_str());
            ++failures;
            continue;
        }
        if (!CompilesCleanly(doc, name)) {
            ++failures;
            continue;
        }
        std::vector<unsigned char> bytes = SerializeGrapherDocument(doc);
        std::string path = out + "/" + name + ".crb";
        if (check) {
            std::vector<unsigned char> committed;
            if (DocumentResult r = ReadGrapherDocumentBytes(path.c_str(), committed); !r.Ok()) {
                std::fprintf(stderr, "%s: %s\n", path.c_str(), GrapherDocumentErrorText(r).c_str());
                ++failures;
            } else if (committed != bytes) {
                std::fprintf(stderr, "%s differs from its source; run grafivo-gallery %s %s\n", path.c_str(),
                             root.c_str(), out.c_str());
                ++failures;
            }
        } else if (DocumentResult r = WriteGrapherDocument(path.c_str(), doc); !r.Ok()) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), GrapherDocumentErrorText(r).c_str());
            ++failures;
        } else {
            std::printf("%s\n", path.c_str());
        }
    }
    return failures == 0 ? 0 : 1;
}
