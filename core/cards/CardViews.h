#pragma once
// What a record card shows of a stored rich text or diagram: the blob is written into the session's scratch
// folder under the card's name for it, converted there, and shown from the folder's URL ("temp/<folder>/").
#include <string>
#include <string_view>

// The HTML of the stored RTF `rtf`, written as `scratchName` (an old copy replaced) and converted by the
// session's RTFtoHTML, its pictures' src pointing into the scratch folder. "" when the old copy could not be
// removed. Throws what the conversion or the write throws.
std::string DescriptionHtml(const std::string& scratchName, std::string_view rtf);

// Every src=" (in any letter case) followed by `prefix`.
std::string PointSourcesAt(std::string html, const std::string& prefix);

// The server path of the bitmap that the stored diagram `diagram` draws into, written as `scratchName` (an old
// copy replaced) and drawn by the session's ProcesstoBMP. "" when nothing is to be shown: the old copy could not
// be removed, or the diagram is empty. Throws what the drawing or the write throws.
std::string DiagramPictureUrl(const std::string& scratchName, std::string_view diagram);
