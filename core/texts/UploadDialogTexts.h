#pragma once
// The upload window's texts: fixed, the same in every interface language (not from the language files).
#include "platform/web/FileUpload.h"

inline web::TUniUploadMessages UploadDialogTexts() {
  web::TUniUploadMessages m;
  m.Uploading = "Загрузка...";
  m.PleaseWait = "Подождите";
  m.Cancel = "Отмена";
  m.Processing = "Обработка...";
  m.UploadError = "Ошибка загрузки";
  m.Upload = "Загрузка";
  m.NoFileSelected = "Укажите файл";
  m.BrowseText = "Выбрать...";
  m.TimeoutMessage = "Timeout occurred...";
  m.MaxSizeText = "File is bigger than maximum allowed size";
  m.MaxFilesText = "You can upload maximum %d files.";
  return m;
}
