#pragma once
// The record pages' windows fit the browser: their own size, or the browser's when that is smaller (the
// framework's window layer centres them).
#include <algorithm>

#include "platform/web/Form.h"

inline void FitWindow(web::TUniForm& form, int maxWidth, int maxHeight, int screenWidth, int screenHeight) {
  form.SetWidth(screenWidth > 0 ? std::min(maxWidth, screenWidth) : maxWidth);
  form.SetHeight(screenHeight > 0 ? std::min(maxHeight, screenHeight) : maxHeight);
}
