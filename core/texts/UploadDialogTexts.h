#pragma once
// The upload window's texts: the buttons and notes from the session's interface texts; the browser's own
// messages of a failed upload stay fixed.
#include "core/texts/InterfaceTexts.h"
#include "platform/web/FileUpload.h"

inline web::TUniUploadMessages UploadDialogTexts(const TInterfaceTexts& t) {
  web::TUniUploadMessages m;
  m.Uploading = t.Lng_Uploading;
  m.PleaseWait = t.Lng_PleaseWait;
  m.Cancel = t.Lng_Cancel;
  m.Processing = t.Lng_Processing;
  m.UploadError = t.Lng_UploadError;
  m.Upload = t.Lng_Upload;
  m.NoFileSelected = t.Lng_NoFileSelected;
  m.BrowseText = t.Lng_Browse;
  m.TimeoutMessage = "Timeout occurred...";
  m.MaxSizeText = "File is bigger than maximum allowed size";
  m.MaxFilesText = "You can upload maximum %d files.";
  return m;
}
