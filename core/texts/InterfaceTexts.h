/*
 * One X-macro list, KR_INTERFACE_TEXTS, generates the interface texts in three forms: the
 * std::string members of TInterfaceTexts, the rows that Table returns with each member's address,
 * and the constant defaults table behind InterfaceTextDefaults. Adding, removing or moving an
 * entry therefore changes the field, its load position and its default together. Load builds Table
 * for the object and hands the rows, with their pointers to this object's fields, to
 * LoadLanguageTexts. FillText copies a text and its arguments piece by piece and never passes the
 * text to a formatting function.
 */
#pragma once
// The session's interface texts: one field per language-file key, named as the key, each with its section and its
// built-in (Russian) default. The table below is the load order; loading follows the language files'
// load-and-complete rule (core/texts/LanguageFile.h).
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts/LanguageFile.h"

// X(section, key, built-in default), in load order.
#define KR_INTERFACE_TEXTS(X)                                                                                      \
  X(Razazi, Lng_UserWorkerLink, "<пользователь не связан с физ. лицом>")                                          \
  X(Razazi, Lng_UserPostLink, "<пользователь не связан с должностями>")                                           \
  X(Razazi, Lng_Reminders, "Напоминания")                                                                         \
  X(Razazi, Lng_Personal, "Персональная информация")                                                              \
  X(Razazi, Lng_Assignments, "Мои назначения")                                                                    \
  X(Razazi, Lng_MyFunctions, "Мои процессы и функции")                                                            \
  X(Razazi, Lng_MyDocuments, "Мои документы")                                                                     \
  X(Razazi, Lng_ChangePhoto, "Сменить фото")                                                                      \
  X(Razazi, Lng_Change, "Сменить")                                                                                \
  X(Razazi, Lng_ShortWorkerName, "Физ. лицо")                                                                     \
  X(Razazi, Lng_NotSaved, "Не забудьте сохранить изменения")                                                      \
  X(Razazi, Lng_Saved, "Изменения сохранены")                                                                     \
  X(Razazi, Lng_ContactsWarning, "Свяжите пользователя с физ. лицом для редактирования контактов")               \
  X(Razazi, Lng_SearchInFunctions, "Искать в функциях")                                                           \
  X(Razazi, Lng_UserReference, "Пользовательский справочник")                                                     \
  X(Razazi, Lng_ChooseUserWorkerWarning, "Сначала выберите физическое лицо для ассоциации с данным пользователем") \
  X(Razazi, Lng_ImageWarning, "Данный формат файла не поддерживается")                                            \
  X(Razazi, Lng_WorkerStatus1, "Занимает должность")                                                              \
  X(Razazi, Lng_WorkerStatus2, "Руководитель подразделения")                                                      \
  /* The first letter is a Latin capital C, as the installed files have it. */                                   \
  X(Razazi, Lng_WorkerStatus3, "Cотрудник подразделения")                                                         \
  X(Razazi, Lng_WorkerStatus4, "Внештатный сотрудник")                                                            \
  X(Razazi, Lng_Uses, "Использует")                                                                               \
  X(Razazi, Lng_PasswordMismatch, "Введённые пароли не совпадают")                                                \
  X(Razazi, Lng_Mobile, "Мобильный телефон")                                                                      \
  X(Razazi, Lng_Phone, "Стационарный телефон")                                                                    \
  X(Razazi, Lng_Messenger, "Мессенджер")                                                                          \
  X(Razazi, Lng_Social, "Социальная сеть")                                                                        \
  X(Razazi, Lng_LinkRestriction,                                                                                  \
    "Данную ссылку нельзя открыть из портала. Запустите полную версию программы Korvel и откройте её оттуда.")    \
  X(Razazi, Lng_ReGenerateReport, "Сгенерировать отчёт заново")                                                   \
  X(Razazi, Lng_Queue, "Документов в очереди")                                                                    \
  X(Razazi, Lng_WorkerUserWarning, "За данным физическим лицом уже закреплён пользователь \"%s\"")                \
  X(Config, Lng_FailedToConnect, "Не удалось соединиться с БД")                                                   \
  X(Interface, Lng_Login, "Авторизация")                                                                          \
  X(Interface, Lng_User, "Пользователь")                                                                          \
  X(Interface, Lng_Password, "Пароль")                                                                            \
  X(Interface, Lng_SavePassword, "Запомнить пароль")                                                              \
  X(Interface, Lng_Language, "Язык")                                                                              \
  X(Interface, Lng_Login2, "Войти")                                                                               \
  X(Interface, Lng_Close, "Закрыть")                                                                              \
  X(Interface, Lng_Cancel, "Отмена")                                                                              \
  X(Interface, Lng_WrongPassword, "Вы ввели неверный пароль")                                                     \
  X(Interface, Lng_TryAgainIn, "Слишком много неверных паролей. Повторите попытку через %s с.")                   \
  X(Interface, Lng_Messages, "Сообщения")                                                                         \
  X(Interface, Lng_Exit, "Выход")                                                                                 \
  X(Interface, Lng_Manual, "Справка")                                                                             \
  X(Interface, Lng_ReportsTab, "Отчёты")                                                                          \
  X(Interface, Lng_Save, "Сохранить")                                                                             \
  X(Interface, Lng_ContactsInfo, "Контактная информация")                                                         \
  X(Interface, Lng_Add, "Добавить")                                                                               \
  X(Interface, Lng_Delete, "Удалить")                                                                             \
  X(Interface, Lng_ReRead, "Перечитать")                                                                          \
  X(Interface, Lng_Search2, "Поиск")                                                                              \
  X(Interface, Lng_Strict, "Точное вхождение")                                                                    \
  X(Interface, Lng_Companies, "Предприятия")                                                                      \
  X(Interface, Lng_Company, "Предприятие")                                                                        \
  X(Interface, Lng_Competencies, "Компетенции")                                                                   \
  X(Interface, Lng_Documents, "Документы")                                                                        \
  X(Interface, Lng_Environments, "Внешняя среда")                                                                 \
  X(Interface, Lng_Functions, "Функции")                                                                          \
  X(Interface, Lng_Infos, "Устная информация")                                                                    \
  X(Interface, Lng_Interactions, "Схемы взаимодействий")                                                          \
  X(Interface, Lng_Movements, "Схемы движений")                                                                   \
  X(Interface, Lng_NoLink, "Без привязки")                                                                        \
  X(Interface, Lng_Report, "Отчёт")                                                                               \
  X(Interface, Lng_OrgCharts, "Схемы оргструктуры")                                                               \
  X(Interface, Lng_PersonalQualities, "Личные качества")                                                          \
  X(Interface, Lng_Posts, "Должности")                                                                            \
  X(Interface, Lng_ProcessesList, "Процессы")                                                                     \
  X(Interface, Lng_Professions, "Профессии")                                                                      \
  X(Interface, Lng_Resources, "Ресурсы")                                                                          \
  X(Interface, Lng_ResponsiblesGroups, "Группы ответственных")                                                    \
  X(Interface, Lng_Roles, "Внештатные должности")                                                                 \
  X(Interface, Lng_SoftDB, "Софт/БД")                                                                             \
  X(Interface, Lng_Subdivisions, "Подразделения")                                                                 \
  X(Interface, Lng_Subdivision, "Подразделение")                                                                  \
  X(Interface, Lng_Subjects, "Субъекты")                                                                          \
  X(Interface, Lng_Workers, "Физические лица")                                                                    \
  X(Interface, Lng_Post, "Должность")                                                                             \
  X(Interface, Lng_Select, "Выбрать")                                                                             \
  X(Interface, Lng_DeleteItem, "Удалить \"%s\"?")                                                                 \
  X(Interface, Lng_NoCategory, "Без категории")                                                                   \
  X(Interface, Lng_Responsible3, "Отвечает")                                                                      \
  X(Interface, Lng_Executes, "Выполняет")                                                                         \
  X(Interface, Lng_Controller3, "Контролирует")                                                                   \
  X(Interface, Lng_TakesPart, "Участвует")                                                                        \
  X(Interface, Lng_UserExists, "Пользователь с таким названием уже существует")                                   \
  X(Interface, Lng_AllSubdivisions, "Все подразделения")                                                          \
  X(Interface, Lng_LoadFile, "Загрузка файла")                                                                    \
  X(Interface, Lng_Link, "Ссылка")                                                                                \
  X(Interface, Lng_File, "Файл")                                                                                  \
  X(Interface, Lng_OldPassword, "Старый пароль")                                                                  \
  X(Interface, Lng_NewPassword, "Новый пароль")                                                                   \
  X(Interface, Lng_RepeatPassword, "Повтор пароля")                                                               \
  X(Interface, Lng_Contact, "Контакт")                                                                            \
  X(Interface, Lng_Type, "Тип")                                                                                   \
  X(Interface, Lng_AdditionalInfo, "Примечание")                                                                  \
  X(Interface, Lng_Document, "Документ")                                                                          \
  X(Interface, Lng_Info, "Информация")                                                                            \
  X(Interface, Lng_AttachedFiles, "Прикрепленные файлы")                                                          \
  X(Interface, Lng_Function, "Функция")                                                                           \
  X(Interface, Lng_FunctionName2, "Название функции")                                                             \
  X(Interface, Lng_ShortInfo, "Краткое описание функции")                                                         \
  X(Interface, Lng_LongInfo, "Подробное описание функции")                                                        \
  X(Interface, Lng_Picture, "Картинка")                                                                           \
  X(Interface, Lng_Send, "Отправить")                                                                             \
  X(Interface, Lng_ChooseUser, "Выберите пользователя в списке слева, которому хотите отправить сообщение")       \
  X(Interface, Lng_EnterData, "Ввод данных")                                                                      \
  X(Interface, Lng_DateAndTime, "Дата и время")                                                                   \
  X(Interface, Lng_ElementValue, "Значение")                                                                      \
  X(Interface, Lng_Yes, "Да")                                                                                     \
  X(Interface, Lng_No, "Нет")                                                                                     \
  X(Interface, Lng_ReplaceFile, "Заменить файл?")                                                                 \
  X(Interface, Lng_FillInParameters, "Заполнение показателей")                                                    \
  X(Interface, Lng_TriggerPeriod, "Период")                                                                       \
  X(Interface, Lng_ValueDate, "Дата и время измерения")                                                           \
  X(Interface, Lng_Parameter, "Показатель")                                                                       \
  X(Interface, Lng_Object, "Объект")                                                                              \
  X(Interface, Lng_HideFilledInParameters, "Скрыть заполненные показатели")                                       \
  X(Interface, Lng_ProcessCategory2, "Категория процесса")                                                        \
  X(Interface, Lng_Process, "Процесс")                                                                            \
  X(Interface, Lng_Name, "Название")                                                                             \
  X(Interface, Lng_DatabaseError, "Не удалось выполнить операцию с БД")                                           \
  X(Interface, Lng_ConnectionsBusy, "All %s database connections are in use and none came free within %s s")    \
  X(Interface, Lng_FileNotStored, "The file could not be stored.")                                              \
  X(Interface, Lng_HistoryNotShown, "Сообщение отправлено, но переписку не удалось показать")                    \
  X(Interface, Lng_SessionTimedOut, "Сеанс завершён после периода бездействия. Войдите снова.")                  \
  X(Interface, Lng_Loading, "Loading...")                                                                         \
  X(Interface, Lng_BackWarning,                                                                                   \
    "Please use the buttons of the page; the browser's Back button would leave the portal.")                      \
  X(Interface, Lng_Menu, "Меню")                                                                                  \
  X(Interface, Lng_Users, "Пользователи")                                                                         \
  X(Interface, Lng_Uploading, "Загрузка...")                                                                      \
  X(Interface, Lng_PleaseWait, "Подождите")                                                                       \
  X(Interface, Lng_Processing, "Обработка...")                                                                    \
  X(Interface, Lng_UploadError, "Ошибка загрузки")                                                                \
  X(Interface, Lng_Upload, "Загрузка")                                                                            \
  X(Interface, Lng_NoFileSelected, "Укажите файл")                                                                \
  X(Interface, Lng_Browse, "Выбрать...")

// What the session module holds: the texts of the session's language (the built-in defaults until a load).
struct TInterfaceTexts {
// Each entry becomes a std::string member named exactly as its key and initialised with its
// built-in default, so a fresh object already holds the built-in texts and code reads them as,
// say, texts.Lng_Login. The section argument is unused here. Keys must therefore be valid
// identifiers and unique across all sections: a repeated key would be a second member of the same
// name and stop compilation. Renaming a key in the list also renames the field that callers use.
#define KR_TEXT_FIELD(section, key, def) std::string key{def};
  // Table takes `&key` inside a member function, which is the member of this very object. Rows
  // taken from one object are valid only while it lives, and they keep pointing at that object,
  // not at any copy of it. Defaults with "%s", such as Lng_TryAgainIn or Lng_ConnectionsBusy, are
  // filled by FillText in argument order: Lng_ConnectionsBusy with {"20", "5"} gives "All 20
  // database connections are in use and none came free within 5 s".
  KR_INTERFACE_TEXTS(KR_TEXT_FIELD)
#undef KR_TEXT_FIELD

  // Loads every text from `languageFile` by the load-and-complete rule and writes the completed file back (under
  // the language files' lock). A missing file is created with every default. When the file cannot be read or
  // written, every field still holds what was loaded (the defaults at least) and ini::IniError goes to the caller.
  void Load(const std::filesystem::path& languageFile);

  // One row per field, in load order, pointing at this object's fields.
  std::vector<LanguageText> Table();
};

// Section, key and built-in default of one interface text.
struct InterfaceTextDefault {
  // All three views point at string literals. Section and Key are the macro arguments turned into
  // strings by "#", e.g. "Interface" and "Lng_Login", and Default is the literal itself. The views
  // therefore stay valid for the whole run and can be handed out through the span without copies.
  std::string_view Section, Key, Default;
};
// The 137 texts in load order.
std::span<const InterfaceTextDefault> InterfaceTextDefaults();

// Fills the "%s" placeholders of an interface text with `args`, in order; "%%" gives "%". The text is never used as
// a format: any other "%" stays as it stands, and a "%s" without an argument left stays "%s". The result is plain
// text, to be escaped wherever it goes into HTML.
std::string FillText(std::string_view text, std::initializer_list<std::string_view> args);
