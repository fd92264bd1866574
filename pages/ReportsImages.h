#pragma once
// The pictures of the reports tab's trees, 16 pixels square.
#include "platform/web/ExtCtrls.h"

// 45 pictures: 0 to 20 the element kinds by ReportObjectCode, 21 to 41 the icons a user reference can choose
// (IconType 0 to 20), 42 the no-category node, 43 a category folder, 44 a role group.
void AddTemplatesTreeImages(web::TUniImageList& list);
// 3 pictures: 0 post, 1 subdivision, 2 company.
void AddPostsImages(web::TUniImageList& list);
