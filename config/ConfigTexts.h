/*
 * One X-macro list is the single source for the tool's texts. Here each entry becomes a
 * std::string member with its built-in text, and ConfigTexts.cpp expands the same list into the
 * kDefaults table and into the table that Load fills. Load pairs kDefaults[i] with table[i] by
 * position, so all three expansions must come from this list unchanged. Adding a text therefore
 * means adding one X line. The kind of colon is applied twice: in the field's initial value
 * through BuiltIn, and after each load through the colon pass in Load.
 */
#pragma once
// The configuration tool's texts: one field per language-file key, named as the key, with its section, its
// built-in (Russian) text and how a colon goes with it. The table is the load order; loading follows the language
// files' load-and-complete rule (core/texts/LanguageFile.h), the same rule the server uses.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// How a text goes with its colon:
//   Plain: shown as it stands;
//   Colon: the field gets ":" appended when the language is loaded;
//   LabelColon: the field keeps the bare text (the database hints show it so); its label appends ":".
enum class TextColon { Plain, Colon, LabelColon };

// X(section, key, colon, built-in text), in load order: [Config] (49 keys), then [Interface] (28 keys).
#define KR_CONFIG_TEXTS(X)                                                                                         \
  X(Config, Lng_Portal, Plain, "Портал")                                                                           \
  X(Config, Lng_PortalPort, Colon, "Порт портала")                                                                 \
  X(Config, Lng_PortalStatus, Colon, "Статус портала")                                                             \
  X(Config, Lng_NotStarted, Plain, "Не запущен")                                                                   \
  X(Config, Lng_Started, Plain, "Запущен")                                                                         \
  X(Config, Lng_StartService, Plain, "Запустить")                                                                  \
  X(Config, Lng_AutoStart, Plain, "Запускать автоматически")                                                       \
  X(Config, Lng_LocalAddress, Colon, "Локальный адрес")                                                            \
  X(Config, Lng_OpenPortal, Plain, "Открыть портал")                                                               \
  X(Config, Lng_PortalMonitor, Colon, "Монитор портала")                                                           \
  X(Config, Lng_OpenMonitor, Plain, "Открыть монитор")                                                             \
  X(Config, Lng_RemoteAddress, Colon, "Внешний адрес")                                                             \
  X(Config, Lng_PortalInfo1, Plain,                                                                                \
    "Чтобы предоставить доступ к порталу за пределами локальной сети – используйте внешний адрес.")               \
  X(Config, Lng_PortalInfo2, Plain, "Определить адрес можно при помощи сайта ifconfig.me.")                        \
  X(Config, Lng_PortalInfo3, Plain, "Возможно, вам потребуется дополнительная настройка маршрутизатора и Firewall.") \
  X(Config, Lng_Restrictions, Plain, "Ограничения")                                                                \
  X(Config, Lng_MaxConnections, Colon, "Макс. кол-во соединений")                                                  \
  X(Config, Lng_MaxSessions, Colon, "Макс. кол-во активных сессий")                                                \
  X(Config, Lng_SessionRestrict, Colon, "Ограничения сессий")                                                      \
  X(Config, Lng_AjaxTimeout, Colon, "Время ожидания ответа")                                                       \
  X(Config, Lng_ConnectionTimeout, Colon, "Время жизни соединения")                                                \
  X(Config, Lng_SessionTimeout, Colon, "Время жизни сессии")                                                       \
  X(Config, Lng_Secs, Plain, "сек.")                                                                               \
  X(Config, Lng_EnableSSL, Plain, "Разрешить шифрование SSL")                                                      \
  X(Config, Lng_CertFile, Colon, "Сертификат домена")                                                              \
  X(Config, Lng_RootCertFile, Colon, "Корневой сертификат")                                                        \
  X(Config, Lng_KeyFile, Colon, "Ключ сертификата")                                                                \
  X(Config, Lng_SSLPassword, Colon, "Пароль (опционально)")                                                        \
  X(Config, Lng_SSLVersion, Colon, "Версия SSL")                                                                   \
  X(Config, Lng_SSLInfo1, Plain,                                                                                   \
    "При использовании шифрования SSL обращайтесь к порталу исключительно по протоколу HTTPS.")                    \
  X(Config, Lng_SSLInfo2, Plain, "Портал поддерживает только текстовый формат ключей (.PEM, X.509v3, ASCII Base64).") \
  X(Config, Lng_MailServer, Plain, "Почтовый сервер")                                                              \
  X(Config, Lng_CheckMessages, Plain, "Уведомлять каждые")                                                         \
  X(Config, Lng_Minutes, Plain, "минут")                                                                           \
  X(Config, Lng_FromAddress, Colon, "Адрес отправителя")                                                           \
  X(Config, Lng_Login, Colon, "Логин")                                                                             \
  X(Config, Lng_Password, Colon, "Пароль")                                                                         \
  X(Config, Lng_SendEmail, Plain, "Тестовое сообщение")                                                            \
  X(Config, Lng_ConnectedSuccessfuly, Plain, "Соединение с БД установлено")                                        \
  X(Config, Lng_FailedToConnect, Plain, "Не удалось соединиться с БД")                                             \
  X(Config, Lng_SettingsSaved, Plain,                                                                              \
    "Изменения сохранены. Чтобы они вступили в силу, необходимо перезапустить сервис портала (завершите процесс "  \
    "«kr_service.exe» и запустите заново).")                                                                       \
  X(Config, Lng_MessageSent, Plain,                                                                                \
    "Тестовое письмо было отправлено на указанный почтовый ящик. Проверьте его получение.")                        \
  X(Config, Lng_SendMail, Plain, "Отправить сообщение")                                                            \
  X(Config, Lng_UserEmail, Colon, "Адрес получателя")                                                              \
  X(Config, Lng_MailTitle, Colon, "Заголовок письма")                                                              \
  X(Config, Lng_MailText, Colon, "Содержание письма")                                                              \
  X(Config, Lng_MailTitleInfo, Plain, "Тест почтового сервера")                                                    \
  X(Config, Lng_MailTextInfo, Plain, "Если вы получили данное письмо, то почтовый сервер был настроен корректно.") \
  X(Config, Lng_EnableDBCache, Plain, "Разрешить кэширование части запросов")                                      \
  X(Interface, Lng_Language, Plain, "Язык")                                                                        \
  X(Interface, Lng_Save, Plain, "Сохранить")                                                                       \
  X(Interface, Lng_Close, Plain, "Закрыть")                                                                        \
  X(Interface, Lng_Database, Plain, "База данных")                                                                 \
  X(Interface, Lng_DatabaseType, LabelColon, "Тип базы данных")                                                    \
  X(Interface, Lng_DBUserName, LabelColon, "Имя пользователя")                                                     \
  X(Interface, Lng_DBPassword, LabelColon, "Пароль к БД")                                                          \
  X(Interface, Lng_Server, LabelColon, "Сервер")                                                                   \
  X(Interface, Lng_Port, LabelColon, "Порт")                                                                       \
  X(Interface, Lng_DatabaseName, LabelColon, "Название БД")                                                        \
  X(Interface, Lng_Connect, Plain, "Соединиться")                                                                  \
  X(Interface, Lng_DatabaseInfo1, Plain, "Клиент-серверная БД")                                                    \
  X(Interface, Lng_DB2Info, Plain,                                                                                 \
    "Для работы с базой данных DB2 необходимо установить драйвер ODBC для доступа к серверу. Рекомендуемая версия " \
    "не ниже 9.7.50")                                                                                              \
  X(Interface, Lng_InterbaseInfo, Plain,                                                                           \
    "Работа осуществляется через библиотеку gds32.dll. При возникновении проблем удалите файл gds32.dll и "        \
    "установите клиентскую часть Interbase на данный ПК. Рекомендуемая версия не ниже XE 10.0.3")                  \
  X(Interface, Lng_MySQLInfo, Plain,                                                                               \
    "Работа с базой данных MySQL осуществляется напрямую. Рекомендуемая версия не ниже 5.5.17 Server")            \
  X(Interface, Lng_MSSQLServerInfo, Plain,                                                                         \
    "Работа с MS SQL Server осуществляется напрямую. При возникновении проблем может понадобиться установка "      \
    "клиентской части этой базы данных на данный ПК. Рекомендуемая версия не ниже 2008 R2 10.50.1600")             \
  X(Interface, Lng_OracleInfo, Plain,                                                                              \
    "Для работы с базой данных Oracle необходимо установить клиентскую часть базы данных Oracle на данный ПК. "    \
    "Рекомендуемая версия не ниже 10g Express 10.2.0.1.0")                                                         \
  X(Interface, Lng_PostgreSQLInfo, Plain,                                                                          \
    "Работа с базой данных PostgreSQL осуществляется напрямую. Рекомендуемая версия не ниже 9.1")                 \
  X(Interface, Lng_DatabaseInfo2, Plain, "Файл-серверная БД")                                                      \
  X(Interface, Lng_SQLiteInfo, Plain,                                                                              \
    "Работа с базами данных SQLite осуществляется через библиотеку sqlite3.dll. Не рекомендуется использовать "    \
    "эту базу данных для работы по сети.")                                                                         \
  X(Interface, Lng_DBUserNameInfo, Plain,                                                                          \
    "Укажите имя пользователя, который имеет максимально возможный уровень доступа к выбранной базе данных.")      \
  X(Interface, Lng_DBPasswordInfo, Plain, "Пароль будет сохранен в зашифрованном виде.")                           \
  X(Interface, Lng_ServerInfo, Plain,                                                                              \
    "Для работы по сети укажите IP-адрес сервера базы данных; если база данных находится на этом компьютере, "     \
    "укажите localhost.")                                                                                          \
  X(Interface, Lng_PortInfo1, Plain, "Стандартный порт для подключения: 50000")                                    \
  X(Interface, Lng_PortInfo2, Plain, "Стандартный порт для подключения: 3306")                                     \
  X(Interface, Lng_PortInfo3, Plain, "Стандартный порт для подключения: 5432")                                     \
  X(Interface, Lng_DatabaseNameInfo2, Plain,                                                                       \
    "База данных должна быть предварительно создана на сервере, пользователь должен иметь к ней максимально "      \
    "возможный доступ.")                                                                                           \
  X(Interface, Lng_Send, Plain, "Отправить")

// The texts of the tool's current language (the built-in texts until a load). The main window owns one and
// hands it to the test-mail dialog.
struct TConfigTexts {
// Each entry yields a member named as its key. For example, X(Config, Lng_PortalPort, Colon, "…")
// gives a field Lng_PortalPort holding that text with ":" appended, while Plain and LabelColon
// entries keep the bare text. Calling BuiltIn here is allowed although it is declared further
// down, since default member initializers see the complete class.
#define KR_CONFIG_TEXT_FIELD(section, key, colon, text) std::string key = BuiltIn(text, TextColon::colon);
  // The fields follow the list order, the same order as the load table in Load and as kDefaults.
  KR_CONFIG_TEXTS(KR_CONFIG_TEXT_FIELD)
#undef KR_CONFIG_TEXT_FIELD

  // Loads every text of `languageFile` by the load-and-complete rule, then appends the colons, and writes the
  // completed file back once (under the language files' locks). A missing file is created with every built-in
  // text. When the file cannot be read or written the fields hold what was loaded (the built-in texts at least,
  // with their colons) and ini::IniError goes to the caller.
  void Load(const std::filesystem::path& languageFile);

  // Only Colon adds the colon; a LabelColon text stays bare because its label adds ":". Load does
  // not call this: it resets each field to the bare text and appends ":" afterwards, so this rule
  // and Load's colon pass have to agree.
  static std::string BuiltIn(std::string_view text, TextColon colon) {
    return colon == TextColon::Colon ? std::string(text) + ":" : std::string(text);
  }
};

// Section, key, colon and built-in text of one of the tool's texts.
struct ConfigTextDefault {
  // Section and Key are the stringized macro arguments and Text is the literal itself, so all
  // three views refer to string literals that live for the whole program.
  std::string_view Section, Key;
  // Plain, Colon or LabelColon, copied from the list entry. Load in ConfigTexts.cpp reads it by
  // index to decide which fields get ":".
  TextColon Colon;
  // The bare built-in text, without a colon even for Colon entries.
  std::string_view Text;
};
// The 77 texts in load order.
std::span<const ConfigTextDefault> ConfigTextDefaults();
