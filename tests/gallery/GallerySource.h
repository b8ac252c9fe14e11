#pragma once
// A gallery document written as text: a description file "document.txt"
// beside the curve scripts it names. The committed ".crb" files of
// examples/ are made from these, so a lesson is read and reviewed as
// plain scripts and the binary never drifts from them.
//
// document.txt, one setting per line ('#' starts a comment line):
//
//   view 2d|3d                      which view the document opens in
//   grid on|off    axes on|off
//   bounds XMIN XMAX YMIN YMAX      steps XPAS YPAS
//   family MMIN MMAX MPAS on|off    the M row and the family box
//   rotation RZ RY RX               offset OX OY OZ   (the 3D view)
//   curve FILE [NAME]               a curve; the lines below it, up to the
//     colour R G B                  next "curve", belong to it
//     t MIN MAX STEP                the t (or @) range
//     u MIN MAX STEP    v MIN MAX STEP
//
// A curve without a name is named after its position, a curve without a
// colour takes the one the curve list gives its position.

#include <cstdint>
#include <string>
#include <vector>

#include "app/GrapherDocument.h"

enum {
    GALLERY_OK = 0,
    GALLERY_ERR_OPEN = 1,     // the description or a script cannot be read
    GALLERY_ERR_SYNTAX = 2,   // a line of the description is not understood
    GALLERY_ERR_NO_CURVE = 3, // a curve setting before any "curve" line, or no curve at all
};

struct GallerySourceError {
    int Code = GALLERY_OK;
    int Line = 0;       // 1-based line of document.txt, 0 when none
    std::string Detail; // the file or the line's text
};

// Reads folder/document.txt and the scripts it names into doc.
int ReadGallerySource(const std::string& folder, GrapherDocument& doc, GallerySourceError& error);

// The sub-folders of root that hold a document.txt, sorted by name.
std::vector<std::string> ListGallerySources(const std::string& root);
