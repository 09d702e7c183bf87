// front_end_pictures.h -- the pictures of the front end's screens: the
// logos, the main menu, the options, battle setup, force purchase, the map
// preview's panel and the save box, with the controls ("Gizmos\") they
// share. Each background carries every control's idle look and label; a
// state picture is exactly its control's rectangle, painted over the same
// background so that it sits in it without a seam.
#pragma once
#include <string>
#include <vector>

#include "hgcontent/pictures.h"

namespace content::front_end {

// Every picture by its game path under "menus\" (backslashes), in writing order.
struct NamedPicture {
    std::string name;
    pictures::Picture picture;
};
std::vector<NamedPicture> FrontEndPictures();

bool WriteFrontEndPictures(const std::string& out);

}  // namespace content::front_end
