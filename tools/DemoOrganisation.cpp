/*
 * Fills an object-manager database with a complete demo organisation in one of three languages. It
 * covers the company tree, staff positions, workers with photos and contacts, users, catalogues,
 * roles, documents, processes with diagrams, schemes, report templates, metrics with triggers and
 * values, messages and access rows. Static tables of three-language texts describe the content.
 * Builder::Run walks these tables in a fixed order, saves rows through Put and keeps the returned
 * ids in vectors, so later steps reach earlier rows by table index. The tables, their index enums
 * and those id vectors must stay aligned, and each step may rely only on steps run before it. The
 * public functions list the demo database files, list the demo users with their plain passwords,
 * and run the builder.
 */
#include "tools/DemoOrganisation.h"

#include <array>
#include <cmath>
#include <map>

#include "core/entities/Entities.h"
#include "core/metrics/TriggerSchedule.h"
#include "core/session/PasswordCodec.h"
#include "platform/imaging/Bmp.h"
#include "platform/orm/ObjectManager.h"
#include "tools/DemoDocuments.h"

namespace tools {
namespace {

// One text in the three languages of the demo databases.
struct Tr {
  // English text. T also returns it when the language option matches none of the three cases.
  const char* En;
  const char* Ru;
  const char* Uk;
};

// A worker's name in three languages plus gender and mail name. Contacts builds the e-mail
// address, the messenger handle and the social link from MailName.
struct PersonName {
  int Gender;  // 1 male, 2 female, 0 unknown
  Tr Name;
  const char* MailName;  // the local part of the worker's e-mail address
};

// The workers, in the order they take their posts (kPosts, holders one after another).
const PersonName kWorkers[] = {
    {1, {"Robert Harrison", "Соколов Андрей Викторович", "Коваленко Андрій Вікторович"}, "a.director"},
    {2, {"Margaret Ellison", "Кузнецова Ольга Петровна", "Бондаренко Олена Петрівна"}, "o.deputy"},
    {2, {"Emily Carter", "Новикова Анна Сергеевна", "Ткаченко Анна Сергіївна"}, "a.secretary"},
    {1, {"Daniel Brooks", "Морозов Дмитрий Алексеевич", "Шевчук Дмитро Олексійович"}, "d.sales"},
    {2, {"Sophie Turner", "Волкова Екатерина Игоревна", "Кравченко Катерина Ігорівна"}, "k.sales"},
    {1, {"James Walker", "Лебедев Максим Олегович", "Олійник Максим Олегович"}, "m.sales"},
    {1, {"Oliver Bennett", "Козлов Артём Николаевич", "Мельник Артем Миколайович"}, "a.sales"},
    {2, {"Grace Mitchell", "Павлова Мария Андреевна", "Поліщук Марія Андріївна"}, "m.sales2"},
    {1, {"Thomas Reed", "Смирнов Игорь Владимирович", "Лисенко Ігор Володимирович"}, "i.production"},
    {1, {"William Hayes", "Попов Сергей Михайлович", "Бойко Сергій Михайлович"}, "s.engineer"},
    {2, {"Charlotte Price", "Васильева Елена Дмитриевна", "Савченко Олена Дмитрівна"}, "e.engineer"},
    {1, {"George Foster", "Фёдоров Николай Иванович", "Руденко Микола Іванович"}, "n.foreman"},
    {1, {"Henry Collins", "Михайлов Алексей Павлович", "Мороз Олексій Павлович"}, "a.assembly"},
    {1, {"Jack Morgan", "Егоров Владимир Юрьевич", "Марченко Володимир Юрійович"}, "v.assembly"},
    {2, {"Lucy Parker", "Никитина Татьяна Викторовна", "Павленко Тетяна Вікторівна"}, "t.assembly"},
    {1, {"Samuel Hughes", "Захаров Павел Сергеевич", "Кузьменко Павло Сергійович"}, "p.assembly"},
    {1, {"Benjamin Ward", "Орлов Кирилл Андреевич", "Гончаренко Кирило Андрійович"}, "k.assembly"},
    {2, {"Alice Cole", "Андреева Наталья Борисовна", "Клименко Наталія Борисівна"}, "n.quality"},
    {1, {"Edward Gray", "Макаров Евгений Геннадьевич", "Левченко Євген Геннадійович"}, "e.quality"},
    {2, {"Hannah Fisher", "Сорокина Юлия Александровна", "Демченко Юлія Олександрівна"}, "j.quality"},
    {2, {"Victoria Lawson", "Белова Ирина Валерьевна", "Романенко Ірина Валеріївна"}, "i.accounting"},
    {2, {"Olivia Grant", "Григорьева Светлана Олеговна", "Гаврилюк Світлана Олегівна"}, "s.accounting"},
    {1, {"Peter Sullivan", "Романов Роман Игоревич", "Сидоренко Роман Ігорович"}, "r.accounting"},
    {1, {"Michael Dawson", "Жуков Антон Евгеньевич", "Литвиненко Антон Євгенович"}, "a.it"},
    {1, {"Andrew Kelly", "Киселёв Илья Константинович", "Павлюк Ілля Костянтинович"}, "i.developer"},
    {2, {"Natalie Rhodes", "Тихонова Дарья Максимовна", "Тарасенко Дарина Максимівна"}, "d.developer"},
    {1, {"Christopher Lane", "Комаров Денис Витальевич", "Карпенко Денис Віталійович"}, "d.developer2"},
    {1, {"Matthew Hunt", "Воробьёв Олег Станиславович", "Захарченко Олег Станіславович"}, "o.admin"},
    {2, {"Rachel Stone", "Фролова Людмила Анатольевна", "Юрченко Людмила Анатоліївна"}, "l.hr"},
    {0, {"Alex Morgan-Lee", "Ким Саша", "Кім Саша"}, "s.recruiter"},
};
// Number of workers, 30. The holders of all posts in kPosts must add up to this count, or
// staffOfWorker_.at(i) in Workers throws for the workers left without a position.
constexpr int kWorkerCount = static_cast<int>(std::size(kWorkers));

// Name of the root node of the org tree, also shown as the single block of the company org chart.
const Tr kCompany = {"Northfield Instruments Ltd", "ООО «Северный приборный завод»",
                     "ТОВ «Північний приладовий завод»"};

// Parent must name an earlier entry. Org resolves it through subdivisionIds_.at while still
// filling that vector, so a forward index throws std::out_of_range.
struct SubdivisionDef {
  Tr Name;
  int Parent;  // index of the parent subdivision, -1: the company
};
// Later code reaches some rows by position: 1 sales, 2 production (parent of 3 and 4, and of an
// org chart), 3 the assembly shop, 6 IT. Reordering these rows changes those links.
const SubdivisionDef kSubdivisions[] = {
    {{"Management", "Дирекция", "Дирекція"}, -1},
    {{"Sales department", "Отдел продаж", "Відділ продажу"}, -1},
    {{"Production", "Производство", "Виробництво"}, -1},
    {{"Assembly shop", "Сборочный цех", "Складальний цех"}, 2},
    {{"Quality control department", "Отдел технического контроля", "Відділ технічного контролю"}, 2},
    {{"Accounting", "Бухгалтерия", "Бухгалтерія"}, -1},
    {{"IT department", "Отдел информационных технологий", "Відділ інформаційних технологій"}, -1},
    {{"HR department", "Отдел кадров", "Відділ кадрів"}, -1},
};

// Subdivision indexes kSubdivisions. ParentPost must be an earlier post, because Org looks it up
// in postIds_ while filling it. Salary is monthly; Workers derives the hourly wage from it at 168
// hours.
struct PostDef {
  Tr Name;
  int Subdivision;
  int Holders;
  int ParentPost = -1;  // a post under another post
  double Salary = 0;
};
// Must list kPosts in exactly its order, because these values index both kPosts and postIds_.
enum PostIndex {
  kDirector, kDeputy, kSecretary, kHeadOfSales, kSalesManager, kLogistics, kProductionManager, kEngineer,
  kForeman, kAssembler, kHeadOfQuality, kInspector, kChiefAccountant, kAccountant, kHeadOfIt, kProgrammer,
  kSysAdmin, kHrManager, kRecruiter
};
// Fields per row: name, subdivision index, number of holders, parent post, salary. The secretary
// hangs under the director post, and the logistics post has no holders but still gets one open
// staff position.
const PostDef kPosts[] = {
    {{"General director", "Генеральный директор", "Генеральний директор"}, 0, 1, -1, 9000},
    {{"Deputy director", "Заместитель директора", "Заступник директора"}, 0, 1, -1, 7000},
    {{"Secretary", "Секретарь", "Секретар"}, 0, 1, kDirector, 2500},
    {{"Head of sales", "Начальник отдела продаж", "Начальник відділу продажу"}, 1, 1, -1, 5000},
    {{"Sales manager", "Менеджер по продажам", "Менеджер з продажу"}, 1, 4, -1, 3200},
    {{"Logistics specialist", "Специалист по логистике", "Фахівець з логістики"}, 1, 0, -1, 3000},
    {{"Production manager", "Начальник производства", "Начальник виробництва"}, 2, 1, -1, 5500},
    {{"Process engineer", "Инженер-технолог", "Інженер-технолог"}, 2, 2, -1, 4000},
    {{"Shop foreman", "Мастер цеха", "Майстер цеху"}, 3, 1, -1, 3800},
    {{"Assembler", "Сборщик", "Складальник"}, 3, 5, -1, 2800},
    {{"Head of quality control", "Начальник ОТК", "Начальник ВТК"}, 4, 1, -1, 4500},
    {{"Quality inspector", "Контролёр ОТК", "Контролер ВТК"}, 4, 2, -1, 3000},
    {{"Chief accountant", "Главный бухгалтер", "Головний бухгалтер"}, 5, 1, -1, 6000},
    {{"Accountant", "Бухгалтер", "Бухгалтер"}, 5, 2, -1, 3300},
    {{"Head of IT", "Начальник отдела ИТ", "Начальник відділу ІТ"}, 6, 1, -1, 5800},
    {{"Programmer", "Программист", "Програміст"}, 6, 3, -1, 4800},
    {{"System administrator", "Системный администратор", "Системний адміністратор"}, 6, 1, -1, 3900},
    {{"HR manager", "Менеджер по персоналу", "Менеджер з персоналу"}, 7, 1, -1, 3600},
    {{"Recruiter", "Рекрутер", "Рекрутер"}, 7, 1, -1, 2900},
};

// Users: (name or worker index, password, administrator).
struct UserDef {
  Tr Name;     // used when Worker is -1
  int Worker;  // the linked worker, -1: none
  // An empty string stores no password at all, because Users only encodes non-empty ones.
  const char* Password;
  // Selects user type 1 and makes the user keep its own Name even when linked to a worker.
  bool Administrator;
};
// Rows follow UserIndex. Worker indices follow kWorkers, so worker 9 is the first process engineer
// and worker 24 the first programmer.
const UserDef kUsers[] = {
    {{"Administrator", "Администратор", "Адміністратор"}, 0, "admin", true},
    {{}, 3, "demo", false},   // head of sales
    {{}, 4, "demo", false},   // sales manager
    {{}, 9, "demo", false},   // process engineer
    {{}, 20, "demo", false},  // chief accountant
    {{}, 24, "demo", false},  // programmer
    {{"Guest", "Гость", "Гість"}, -1, "", false},
};
// Indexes kUsers and userIds_. Access loops from kSalesHeadUser to kProgrammerUser, so the
// ordinary linked users must stay contiguous here.
enum UserIndex { kAdminUser, kSalesHeadUser, kSalesUser, kEngineerUser, kAccountantUser, kProgrammerUser, kGuestUser };

// A catalogue of the common pattern: three categories (the third below the first) and five items; item 0 is in
// category 0, item 1 in categories 0 and 1, item 2 in category 2, item 3 in category 1, item 4 in none.
struct CatalogueDef {
  // Fixed sizes 3 and 5 are also hard-coded in CategoryTree, the item loops of Catalogues and the
  // link pairs of Links.
  std::array<Tr, 3> Categories;
  std::array<Tr, 5> Items;
};

// Each catalogue below follows the pattern of CatalogueDef. The Catalogues step turns it into
// three category rows, five item rows and five link rows.
const CatalogueDef kCompetencies = {
    {{{"Professional skills", "Профессиональные навыки", "Професійні навички"},
      {"Management skills", "Управленческие навыки", "Управлінські навички"},
      {"Technical skills", "Технические навыки", "Технічні навички"}}},
    {{{"Negotiation", "Ведение переговоров", "Ведення переговорів"},
      {"Project planning", "Планирование проектов", "Планування проєктів"},
      {"Soldering and assembly", "Пайка и монтаж", "Паяння та монтаж"},
      {"Team leadership", "Руководство командой", "Керівництво командою"},
      {"Public speaking", "Публичные выступления", "Публічні виступи"}}}};
const CatalogueDef kProfessions = {
    {{{"Engineering professions", "Инженерные профессии", "Інженерні професії"},
      {"Office professions", "Офисные профессии", "Офісні професії"},
      {"Electronics", "Электроника", "Електроніка"}}},
    {{{"Electronics engineer", "Инженер-электроник", "Інженер-електронік"},
      {"Quality engineer", "Инженер по качеству", "Інженер з якості"},
      {"Electronic equipment assembler", "Монтажник радиоэлектронной аппаратуры", "Монтажник радіоелектронної апаратури"},
      {"Accountant", "Бухгалтер", "Бухгалтер"},
      {"Software developer", "Разработчик программного обеспечения", "Розробник програмного забезпечення"}}}};
const CatalogueDef kQualities = {
    {{{"Business qualities", "Деловые качества", "Ділові якості"},
      {"Personal traits", "Личные черты", "Особисті риси"},
      {"Communication", "Общение", "Спілкування"}}},
    {{{"Responsibility", "Ответственность", "Відповідальність"},
      {"Attention to detail", "Внимательность", "Уважність"},
      {"Sociability", "Коммуникабельность", "Комунікабельність"},
      {"Stress resistance", "Стрессоустойчивость", "Стресостійкість"},
      {"Initiative", "Инициативность", "Ініціативність"}}}};
const CatalogueDef kInfo = {
    {{{"Customer information", "Информация от клиентов", "Інформація від клієнтів"},
      {"Internal information", "Внутренняя информация", "Внутрішня інформація"},
      {"Complaints", "Жалобы", "Скарги"}}},
    {{{"Customer request by phone", "Заявка клиента по телефону", "Заявка клієнта телефоном"},
      {"Verbal instruction of the manager", "Устное распоряжение руководителя", "Усне розпорядження керівника"},
      {"Customer complaint", "Жалоба клиента", "Скарга клієнта"},
      {"Shift handover briefing", "Инструктаж при передаче смены", "Інструктаж під час передачі зміни"},
      {"Supplier's price quote", "Ценовое предложение поставщика", "Цінова пропозиція постачальника"}}}};
const CatalogueDef kEnvironments = {
    {{{"Customers", "Клиенты", "Клієнти"},
      {"Suppliers", "Поставщики", "Постачальники"},
      {"Key customers", "Ключевые клиенты", "Ключові клієнти"}}},
    {{{"Retail customers", "Розничные покупатели", "Роздрібні покупці"},
      {"Large distributor", "Крупный дистрибьютор", "Великий дистриб'ютор"},
      {"City hospital", "Городская больница", "Міська лікарня"},
      {"Component suppliers", "Поставщики комплектующих", "Постачальники комплектуючих"},
      {"Tax office", "Налоговая инспекция", "Податкова інспекція"}}}};
const CatalogueDef kSubjects = {
    {{{"Products", "Продукция", "Продукція"},
      {"Materials", "Материалы", "Матеріали"},
      {"Finished goods", "Готовая продукция", "Готова продукція"}}},
    {{{"Measuring instrument MX-100", "Измерительный прибор MX-100", "Вимірювальний прилад MX-100"},
      {"Printed circuit board", "Печатная плата", "Друкована плата"},
      {"Packaged device", "Упакованное изделие", "Упакований виріб"},
      {"Electronic components", "Электронные компоненты", "Електронні компоненти"},
      {"Spare parts kit", "Комплект запасных частей", "Комплект запасних частин"}}}};
const CatalogueDef kSoft = {
    {{{"Business applications", "Бизнес-приложения", "Бізнес-застосунки"},
      {"Databases", "Базы данных", "Бази даних"},
      {"Accounting", "Учёт", "Облік"}}},
    {{{"CRM system", "CRM-система", "CRM-система"},
      {"Organisation database", "База данных организации", "База даних організації"},
      {"Accounting system", "Бухгалтерская система", "Бухгалтерська система"},
      {"Product database", "База данных изделий", "База даних виробів"},
      {"Office suite", "Офисный пакет", "Офісний пакет"}}}};
const CatalogueDef kResources = {
    {{{"Equipment", "Оборудование", "Обладнання"},
      {"Premises", "Помещения", "Приміщення"},
      {"Tools", "Инструменты", "Інструменти"}}},
    {{{"Assembly line", "Сборочная линия", "Складальна лінія"},
      {"Test stand", "Испытательный стенд", "Випробувальний стенд"},
      {"Soldering station", "Паяльная станция", "Паяльна станція"},
      {"Office building", "Офисное здание", "Офісна будівля"},
      {"Delivery van", "Фургон для доставки", "Фургон для доставки"}}}};
const CatalogueDef kGroups = {
    {{{"Committees", "Комитеты", "Комітети"},
      {"Working groups", "Рабочие группы", "Робочі групи"},
      {"Quality", "Качество", "Якість"}}},
    {{{"Purchasing committee", "Закупочный комитет", "Закупівельний комітет"},
      {"Change advisory board", "Совет по изменениям", "Рада зі змін"},
      {"Quality board", "Совет по качеству", "Рада з якості"},
      {"Safety working group", "Рабочая группа по охране труда", "Робоча група з охорони праці"},
      {"Jubilee organising group", "Оргкомитет юбилея", "Оргкомітет ювілею"}}}};
// Indexes kGroups.Items and groups_. The fifth group has no enumerator and is not used by position
// elsewhere.
enum GroupIndex { kPurchasingGroup, kChangeBoard, kQualityBoard, kSafetyGroup };

// A row of the role tree. Parent must be an earlier row, because Roles resolves it through
// roles_.at while filling that vector.
struct RoleDef {
  Tr Name;
  int Parent;  // index of the parent row, -1 at the top
  int Type;    // 0 group, 1 role
  // Indices into kWorkers. Each one becomes a responsible row of the role.
  std::vector<int> Workers;
};
// Rows 0 and 3 are groups holding the roles after them. The mentor is a role at the top with no
// group.
const RoleDef kRoles[] = {
    {{"Management roles", "Управленческие роли", "Управлінські ролі"}, -1, 0, {}},
    {{"Project manager", "Руководитель проекта", "Керівник проєкту"}, 0, 1, {8, 23}},
    {{"Budget owner", "Владелец бюджета", "Власник бюджету"}, 0, 1, {20, 0}},
    {{"Quality roles", "Роли по качеству", "Ролі з якості"}, -1, 0, {}},
    {{"Internal auditor", "Внутренний аудитор", "Внутрішній аудитор"}, 3, 1, {17, 9}},
    {{"Safety officer", "Ответственный за охрану труда", "Відповідальний за охорону праці"}, 3, 1, {11}},
    {{"Mentor", "Наставник", "Наставник"}, -1, 1, {24, 5}},
};
// Positions of roles in kRoles and roles_. The gaps at 0 and 3 are the group rows.
enum RoleIndex { kProjectManagerRole = 1, kBudgetOwnerRole = 2, kAuditorRole = 4, kSafetyRole = 5, kMentorRole = 6 };

// Builds the whole demo organisation in one Run. It holds references to the object manager and the
// options, so both must outlive it; FillDemoOrganisation keeps it for exactly one call.
class Builder {
 public:
  // The password codec is built from the options' pass phrase and encodes every non-empty user
  // password.
  Builder(orm::TObjectManager& m, const DemoOptions& o) : m_(m), o_(o), codec_(o.PassPhrase) {}

  // Order matters: each step reads id vectors filled by the ones before it. Processes needs
  // documents, roles and groups; Templates and Metrics need references, processes and documents;
  // Access needs nearly everything.
  void Run() {
    Org();
    Workers();
    Users();
    Catalogues();
    Roles();
    ResponsibleGroupMembers();
    UserReferences();
    Documents();
    Processes();
    Schemes();
    Templates();
    Metrics();
    Messages();
    Access();
  }

 private:
  // Chooses the text of the configured language.
  std::string T(const Tr& t) const {
    switch (o_.Language) {
      case DemoLanguage::English: return t.En;
      case DemoLanguage::Russian: return t.Ru;
      case DemoLanguage::Ukrainian: return t.Uk;
    }
    // Reached only when Language holds a value outside the three enumerators.
    return t.En;
  }
  // The same text with a number, for names that come in series.
  template <class E>
  int Put(E e) {
    // Works on a copy of the entity. Save fills in the copy's Id, which is returned, while the
    // caller's object keeps its own Id; Org and Metrics therefore set Id by hand when they need
    // it.
    m_.Save(e);
    return e.Id;
  }
  // Wraps raw bytes, text or image, as a blob field value.
  static orm::TBlob Blob(std::string s) { return orm::TBlob{std::move(s)}; }
  // Translates the heading and every paragraph to the chosen language before building the RTF.
  orm::TBlob Rtf(const Tr& heading, std::vector<Tr> paragraphs) const {
    std::vector<std::string> p;
    for (const auto& t : paragraphs) p.push_back(T(t));
    return Blob(RtfDocument(T(heading), p));
  }
  // Midnight of the option's today shifted by offset days. Callers add a fraction of a day for the
  // time, e.g. Day(-1) + 0.75 is yesterday at 18:00.
  datetime::TDateTime Day(int offset) const { return datetime::IncDay(datetime::DateOf(o_.Today), offset); }

  // ---- org structure and people ----

  void Org() {
    // The third value is 2 for the company row; subdivisions below use 1 and posts 0.
    TLiteOrgTree company{0, -1, 2, T(kCompany), 0x00A05A2C, 0, -1, 1};
    // The company row refers to itself, and its id exists only after the first save, so it is
    // saved, given its id and updated.
    companyId_ = Put(company);
    company.Id = companyId_;
    company.ElementCompanyID = companyId_;
    m_.Update(company);

    int order = 1;
    for (const auto& s : kSubdivisions) {
      // Top-level subdivisions hang under the company node; the others under an already saved
      // subdivision.
      const int parent = s.Parent < 0 ? companyId_ : subdivisionIds_.at(s.Parent);
      TLiteOrgTree node{0, parent, 1, T(s.Name), 0x00C08040, companyId_, 0, order++};
      // As with the company, the row's own id goes into ElementSubdivisionID, which needs a save
      // followed by an update.
      node.Id = Put(node);
      node.ElementSubdivisionID = node.Id;
      m_.Update(node);
      subdivisionIds_.push_back(node.Id);
    }
    order = 1;
    for (const auto& p : kPosts) {
      const int sub = subdivisionIds_.at(p.Subdivision);
      // A post sits under its subdivision unless it names a parent post, like the secretary under
      // the director.
      const int parent = p.ParentPost < 0 ? sub : postIds_.at(p.ParentPost);
      // Posts keep their own order counter, 1 to 19, separate from the subdivisions' 1 to 8.
      postIds_.push_back(Put(TLiteOrgTree{0, parent, 0, T(p.Name), 0x0040A0F0, companyId_, sub, order++}));
    }
  }

  void Workers() {
    // Staff positions are made post by post, and the workers fill the first Holders positions of
    // each post in turn; staffOfWorker_[i] is thus the position of worker i.
    int w = 0;
    for (std::size_t p = 0; p < std::size(kPosts); ++p) {
      const PostDef& def = kPosts[p];
      // A post without holders still has its open staff position.
      const int positions = def.Holders > 0 ? def.Holders : 1;
      for (int k = 0; k < positions; ++k) {
        TLiteStaff staff;
        staff.StaffName = T(def.Name);
        staff.OrgElementId = postIds_[p];
        staff.StaffWageRate = 1;
        staff.StaffSalary = def.Salary;
        // Hourly wage is the monthly salary over 168 hours, rounded to cents: 9000 / 168 =
        // 53.5714, stored as 53.57.
        staff.StaffHourlyWage = std::round(def.Salary / 168 * 100) / 100;
        staff.StaffCurrencyID = 1;
        staff.StaffHoursPerMonth = 168;
        staff.StaffMinAge = 18;
        staff.StaffMaxAge = 65;
        // Key positions are those of single-holder posts not placed under another post. The
        // secretary is not key, and neither is the logistics post with no holders.
        staff.KeyStaff = def.Holders == 1 && def.ParentPost < 0;
        const int staffId = Put(staff);
        // Positions beyond the holder count stay open and have no worker.
        if (k < def.Holders) {
          staffOfWorker_.push_back(staffId);
          ++w;
        }
      }
    }
    (void)w;

    for (int i = 0; i < kWorkerCount; ++i) {
      const PersonName& pn = kWorkers[i];
      TLiteWorker worker;
      worker.WorkerName = T(pn.Name);
      worker.WorkerGender = pn.Gender;
      // Every seventh worker (i = 6, 13, 20, 27) has no birth date. For i = 3 the formula gives
      // 1965 + 21 = 1986, month 4, day 16. Days never exceed 28, so every month is valid.
      if (i % 7 != 6) worker.WorkerBirthDate = datetime::EncodeDate(1965 + (i * 7) % 35, 1 + i % 12, 1 + (i * 5) % 28);
      worker.WorkerCountryID = 1;
      worker.WorkerCityID = 1;
      worker.WorkerHouse = std::to_string(3 + i * 2);
      // Workers at multiples of 3 have a house number but no flat.
      if (i % 3 != 0) worker.WorkerFlat = std::to_string(10 + i);
      // Marital status cycles 0 to 2 and the number of kids 0 to 3.
      worker.WorkerMaritalStatus = i % 3;
      worker.WorkerKids = i % 4;
      worker.WorkerInfoData = Rtf({"Notes", "Заметки", "Нотатки"},
                                  {{"Joined the company after a successful probation period.",
                                    "Принят в компанию после успешного испытательного срока.",
                                    "Прийнятий до компанії після успішного випробувального терміну."}});
      // No user yet; Users writes the user id back for linked workers.
      worker.WorkerUserId = -1;
      // Two workers have no photo, so the portal shows its default pictures for them.
      if (i != 13 && i != 29) {
        // The seed is a fixed base plus the worker index, so each worker gets a different picture
        // and every run gives the same ones.
        const imaging::Picture photo = PortraitPicture(0xC0FFEEull * 31 + static_cast<std::uint64_t>(i), 160);
        worker.WorkerPhotoName = "photo-" + std::to_string(i + 1) + ".bmp";
        // The full picture is stored with square thumbnails of 64, 96 and 128 pixels.
        worker.WorkerPhotoData = Blob(imaging::EncodeBmp32(photo));
        worker.WorkerPhotoData64 = Blob(imaging::SquareThumbnailBmp(photo, 64));
        worker.WorkerPhotoData96 = Blob(imaging::SquareThumbnailBmp(photo, 96));
        worker.WorkerPhotoData128 = Blob(imaging::SquareThumbnailBmp(photo, 128));
      }
      const int id = Put(worker);
      workerIds_.push_back(id);

      // The current post of the worker, status 0. Start dates run from 400 days ago in steps of
      // nine days.
      Put(TLiteWorkerStaff{0, id, staffOfWorker_.at(i), 0, 0, Day(-400 + i * 9)});
      Contacts(i, id);
    }
    // An earlier post of one worker: rows with a status other than 0 are history.
    Put(TLiteWorkerStaff{0, workerIds_[9], staffOfWorker_[12], 1, 0, Day(-900)});
  }

  void Contacts(int i, int workerId) {
    const std::string mail = std::string(kWorkers[i].MailName) + "@northfield.example.com";
    // For i = 5, digits is "105". The English numbers append it whole; the other languages drop
    // its first digit and use "05".
    const std::string digits = std::to_string(100 + i);
    std::string mobile, landline;
    // There is no default case, so an unknown language leaves both numbers empty.
    switch (o_.Language) {
      case DemoLanguage::English: mobile = "+44 7700 900" + digits; landline = "+44 20 7946 0" + digits; break;
      case DemoLanguage::Russian: mobile = "+7 900 555-01-" + digits.substr(1); landline = "+7 495 555-02-" + digits.substr(1); break;
      case DemoLanguage::Ukrainian: mobile = "+380 67 555 01 " + digits.substr(1); landline = "+380 44 555 02 " + digits.substr(1); break;
    }
    const Tr work = {"work", "рабочий", "робочий"};
    const Tr personal = {"personal", "личный", "особистий"};
    // Contact type 0 carries the mobile number and type 2 the e-mail address. Every worker gets
    // both.
    Put(TLiteWorkerContact{0, workerId, 0, mobile, T(work)});
    Put(TLiteWorkerContact{0, workerId, 2, mail, T(work)});
    // Every third worker also has a landline (type 1), every fourth a messenger handle with no
    // label (type 3), and every fifth a social link (type 4). Worker 0 gets all five.
    if (i % 3 == 0) Put(TLiteWorkerContact{0, workerId, 1, landline, T(work)});
    if (i % 4 == 0) Put(TLiteWorkerContact{0, workerId, 3, "@" + std::string(kWorkers[i].MailName), std::nullopt});
    if (i % 5 == 0)
      Put(TLiteWorkerContact{0, workerId, 4, "https://social.example.com/" + std::string(kWorkers[i].MailName),
                             T(personal)});
  }

  void Users() {
    for (const auto& u : kUsers) {
      TLiteUsersList user;
      // Linked ordinary users take the worker's name; the administrator and the guest use their
      // own names.
      user.UserName = u.Worker >= 0 && !u.Administrator ? T(kWorkers[u.Worker].Name) : T(u.Name);
      // The guest's empty password leaves UserPassword unset.
      if (*u.Password) user.UserPassword = codec_.Encode(u.Password);
      user.UserType = u.Administrator ? 1 : 0;
      user.UserOnlineStatus = 0;
      // Last action yesterday at 18:00; all users are offline.
      user.ActionDateTime = Day(-1) + 0.75;
      const int id = Put(user);
      userIds_.push_back(id);
      // Writes the new user id back into the linked worker, updating only that column. The
      // administrator is linked to worker 0 as well.
      if (u.Worker >= 0) {
        auto worker = m_.Find<TLiteWorker>(workerIds_[u.Worker]);
        worker->WorkerUserId = id;
        m_.Update(*worker, {"WorkerUserId"});
      }
    }
  }

  // ---- catalogues ----

  // Categories of the common pattern: two at the top, the third below the first.
  template <class Category>
  std::array<int, 3> CategoryTree(const CatalogueDef& def) {
    // Categories 0 and 1 are roots (-1 parent) and category 2 takes category 0's fresh id as its
    // parent, so category 0 must be saved before category 2. Orders are 1 to 3.
    std::array<int, 3> ids{};
    for (int c = 0; c < 3; ++c) {
      Category cat;
      cat.CategoryParentID = c == 2 ? ids[0] : -1;
      cat.CategoryName = T(def.Categories[c]);
      cat.ElementOrder = c + 1;
      ids[c] = Put(cat);
    }
    return ids;
  }

  // Links item i to its categories by the pattern of CatalogueDef.
  template <class Make>
  void Links(const std::array<int, 3>& cats, const std::vector<int>& items, Make make) {
    // Pairs are (item, category): item 1 appears twice and item 4 not at all. Each catalogue thus
    // gets five link rows, built by the caller's factory for its own link entity.
    const std::vector<std::pair<int, int>> pairs = {{0, 0}, {1, 0}, {1, 1}, {2, 2}, {3, 1}};
    for (auto [item, cat] : pairs) Put(make(items[item], cats[cat]));
  }

  void Catalogues() {
    // One shared paragraph placed under each item's own name as heading, forming the item's RTF
    // description.
    const Tr about = {"A catalogue entry of the demo organisation.", "Запись справочника демонстрационной организации.",
                      "Запис довідника демонстраційної організації."};
    auto info = [&](const Tr& name) { return Rtf(name, {about}); };
    {
      // Every block below repeats the same steps for one catalogue: category tree, five items in
      // order 1 to 5 kept in the catalogue's id vector, then the five links.
      auto cats = CategoryTree<TLiteCompetenceCategories>(kCompetencies);
      for (int i = 0; i < 5; ++i)
        competencies_.push_back(Put(TLiteCompetencies{0, T(kCompetencies.Items[i]), info(kCompetencies.Items[i]), i + 1}));
      Links(cats, competencies_, [](int item, int cat) { return TLiteCompetenceCategory{0, item, cat}; });
    }
    {
      auto cats = CategoryTree<TLiteProfessionCategories>(kProfessions);
      for (int i = 0; i < 5; ++i)
        professions_.push_back(Put(TLiteProfessions{0, T(kProfessions.Items[i]), info(kProfessions.Items[i]), i + 1}));
      Links(cats, professions_, [](int item, int cat) { return TLiteProfessionCategory{0, item, cat}; });
    }
    {
      auto cats = CategoryTree<TLitePersonalQualityCategories>(kQualities);
      for (int i = 0; i < 5; ++i)
        qualities_.push_back(Put(TLitePersonalQualities{0, T(kQualities.Items[i]), info(kQualities.Items[i]), i + 1}));
      Links(cats, qualities_, [](int item, int cat) { return TLitePersonalQualityCategory{0, item, cat}; });
    }
    {
      auto cats = CategoryTree<TLiteInfoCategories>(kInfo);
      for (int i = 0; i < 5; ++i) info_.push_back(Put(TLiteInfo{0, T(kInfo.Items[i]), info(kInfo.Items[i]), i + 1}));
      Links(cats, info_, [](int item, int cat) { return TLiteInfoCategory{0, item, cat}; });
    }
    {
      auto cats = CategoryTree<TLiteEnvironmentCategories>(kEnvironments);
      for (int i = 0; i < 5; ++i)
        environments_.push_back(Put(TLiteEnvironments{0, T(kEnvironments.Items[i]), info(kEnvironments.Items[i]), i + 1}));
      Links(cats, environments_, [](int item, int cat) { return TLiteEnvironmentCategory{0, item, cat}; });
    }
    {
      auto cats = CategoryTree<TLiteSubjectCategories>(kSubjects);
      for (int i = 0; i < 5; ++i)
        subjects_.push_back(Put(TLiteSubjects{0, T(kSubjects.Items[i]), 0, i % 2, "SUB-" + std::to_string(101 + i),
                                              info(kSubjects.Items[i]), i + 1}));
      Links(cats, subjects_, [](int item, int cat) { return TLiteSubjectCategory{0, item, cat}; });
    }
    {
      auto cats = CategoryTree<TLiteSoftCategories>(kSoft);
      for (int i = 0; i < 5; ++i)
        soft_.push_back(Put(TLiteSoft{0, T(kSoft.Items[i]), 0, i % 2, "SW-" + std::to_string(11 + i), info(kSoft.Items[i]), i + 1}));
      Links(cats, soft_, [](int item, int cat) { return TLiteSoftCategory{0, item, cat}; });
    }
    {
      auto cats = CategoryTree<TLiteResourceCategories>(kResources);
      const Tr pieces = {"pcs", "шт.", "шт."};
      for (int i = 0; i < 5; ++i)
        resources_.push_back(Put(TLiteResources{0, T(kResources.Items[i]), 0, i % 3, "RES-" + std::to_string(201 + i),
                                                T(pieces), 1, 1500.0 * (i + 1), 12.5 * (i + 1),
                                                info(kResources.Items[i]), i + 1}));
      Links(cats, resources_, [](int item, int cat) { return TLiteResourcesCategory{0, item, cat}; });
    }
    {
      auto cats = CategoryTree<TLiteResponsibleGroupCategories>(kGroups);
      for (int i = 0; i < 5; ++i)
        groups_.push_back(Put(TLiteResponsibleGroups{0, T(kGroups.Items[i]), info(kGroups.Items[i]), i + 1}));
      Links(cats, groups_, [](int item, int cat) { return TLiteResponsibleGroupCategory{0, item, cat}; });
    }
  }

  void Roles() {
    int order = 1;
    for (const auto& r : kRoles) {
      TLiteRoles role;
      // The parent is resolved from roles_ while it is filled, so a row can only hang under an
      // earlier row.
      role.ParentId = r.Parent < 0 ? -1 : roles_.at(r.Parent);
      role.RoleType = r.Type;
      role.RoleName = T(r.Name);
      // Codes exist only on roles and take the shared row counter, giving R-2, R-3, R-5, R-6 and
      // R-7 with gaps at the group rows.
      if (r.Type == 1) role.RoleCode = "R-" + std::to_string(order);
      // The colour value rises by 0x10 from row to row.
      role.RoleColor = 0x00608000 + order * 0x10;
      role.RoleInfoData = Rtf(r.Name, {{"A role of the demo organisation.", "Роль демонстрационной организации.",
                                         "Роль демонстраційної організації."}});
      role.RoleOrder = order++;
      roles_.push_back(Put(role));
    }
    // One responsible row per listed worker. The value is 12 plus the worker index, e.g. 20.0 for
    // worker 8.
    for (std::size_t r = 0; r < std::size(kRoles); ++r)
      for (int w : kRoles[r].Workers) Put(TLiteRoleResponsible{0, roles_[r], workerIds_.at(w), 12.0 + w, 1});
  }

  void ResponsibleGroupMembers() {
    // Members are either posts (last value 0, an id from postIds_) or roles (last value 1, an id
    // from roles_). The helpers pick the kind, so a group index is never confused with a member
    // kind.
    auto post = [&](int group, int p) { Put(TLiteResponsibleGroupMembers{0, groups_[group], postIds_[p], 0}); };
    auto role = [&](int group, int r) { Put(TLiteResponsibleGroupMembers{0, groups_[group], roles_[r], 1}); };
    // The last group has no members; the safety group holds a role and a post.
    post(kPurchasingGroup, kDirector);
    post(kPurchasingGroup, kChiefAccountant);
    role(kPurchasingGroup, kBudgetOwnerRole);
    post(kChangeBoard, kHeadOfIt);
    post(kChangeBoard, kProgrammer);
    post(kQualityBoard, kHeadOfQuality);
    post(kQualityBoard, kEngineer);
    role(kQualityBoard, kAuditorRole);
    role(kSafetyGroup, kSafetyRole);
    post(kSafetyGroup, kForeman);
  }

  void UserReferences() {
    const Tr equipment = {"Equipment register", "Реестр оборудования", "Реєстр обладнання"};
    const Tr projects = {"Projects", "Проекты", "Проєкти"};
    // Two user-defined references. Their ids also appear as report template kinds and metric
    // objects, counted from 21 plus the id.
    references_.push_back(Put(TLiteUserReferences{0, T(equipment), 0, 0, 3, 1}));
    references_.push_back(Put(TLiteUserReferences{0, T(projects), 0, 0, 7, 2}));

    // ref indexes references_, parent is a category id or -1 for a root, and order runs through
    // both references.
    auto category = [&](int ref, int parent, const Tr& name, int order) {
      return Put(TLiteUserElementCategories{0, parent, T(name), references_[ref], order});
    };
    const int measuring = category(0, -1, {"Measuring equipment", "Измерительное оборудование", "Вимірювальне обладнання"}, 1);
    const int computers = category(0, -1, {"Computers", "Компьютеры", "Комп'ютери"}, 2);
    // Laptops hang under computers, so computers must be created first.
    const int laptops = category(0, computers, {"Laptops", "Ноутбуки", "Ноутбуки"}, 3);
    const int internal = category(1, -1, {"Internal projects", "Внутренние проекты", "Внутрішні проєкти"}, 1);
    const int customer = category(1, -1, {"Customer projects", "Проекты для заказчиков", "Проєкти для замовників"}, 2);

    struct ElementDef {
      int Ref;
      Tr Name;
      int Category;  // -1: none
    };
    const ElementDef elements[] = {
        {0, {"Oscilloscope OS-200", "Осциллограф OS-200", "Осцилограф OS-200"}, measuring},
        {0, {"Multimeter MM-5", "Мультиметр MM-5", "Мультиметр MM-5"}, measuring},
        {0, {"Workstation WS-01", "Рабочая станция WS-01", "Робоча станція WS-01"}, computers},
        {0, {"Laptop LT-14", "Ноутбук LT-14", "Ноутбук LT-14"}, laptops},
        {0, {"Label printer", "Принтер этикеток", "Принтер етикеток"}, -1},
        {1, {"New product line", "Новая линейка продукции", "Нова лінійка продукції"}, internal},
        {1, {"ERP upgrade", "Обновление ERP", "Оновлення ERP"}, internal},
        {1, {"Order for the city hospital", "Заказ для городской больницы", "Замовлення для міської лікарні"}, customer},
    };
    // Element orders run 1 to 8 across both references. Every element but the label printer gets
    // one category link.
    int order = 1;
    for (const auto& e : elements) {
      const int id = Put(TLiteUserElements{0, T(e.Name), references_[e.Ref], -1, order++});
      userElements_.push_back(id);
      if (e.Category >= 0) Put(TLiteUserElementCategory{0, id, e.Category});
    }
  }

  // ---- documents ----

  void Documents() {
    // Category orders 1 to 5 run over the whole tree. Sub-categories take the parent's fresh id,
    // so parents come first.
    auto category = [&](int parent, const Tr& name, int order) {
      return Put(TLiteDocCategories{0, parent, T(name), order});
    };
    const int regulations = category(-1, {"Regulations", "Регламенты", "Регламенти"}, 1);
    const int salesRegs = category(regulations, {"Sales regulations", "Регламенты продаж", "Регламенти продажу"}, 2);
    const int quality = category(-1, {"Quality documents", "Документы по качеству", "Документи з якості"}, 3);
    const int instructions = category(quality, {"Work instructions", "Рабочие инструкции", "Робочі інструкції"}, 4);
    const int forms = category(-1, {"Forms and templates", "Формы и шаблоны", "Форми та шаблони"}, 5);
    // Positions in docCategories_ are what process document-group blocks and template rules refer
    // to.
    docCategories_ = {regulations, salesRegs, quality, instructions, forms};

    struct DocDef {
      Tr Name;
      const char* Code;
      std::vector<int> Categories;
      Tr Text;
    };
    const DocDef docs[] = {
        {{"Sales policy", "Положение о продажах", "Положення про продаж"}, "REG-001", {salesRegs},
         {"Prices, discounts and terms of payment for customers.", "Цены, скидки и условия оплаты для клиентов.",
          "Ціни, знижки та умови оплати для клієнтів."}},
        {{"Quality manual", "Руководство по качеству", "Настанова з якості"}, "QM-001", {quality},
         {"How the company plans, checks and improves the quality of its products.",
          "Как компания планирует, проверяет и улучшает качество продукции.",
          "Як компанія планує, перевіряє та покращує якість продукції."}},
        {{"Assembly instruction MX-100", "Инструкция по сборке MX-100", "Інструкція зі складання MX-100"}, "WI-012",
         {instructions},
         {"Step-by-step assembly of the measuring instrument.", "Пошаговая сборка измерительного прибора.",
          "Покрокове складання вимірювального приладу."}},
        {{"Invoice form", "Форма счёта", "Форма рахунку"}, "FRM-003", {forms},
         {"The form used for every invoice to a customer.", "Форма, по которой выставляется каждый счёт клиенту.",
          "Форма, за якою виставляється кожен рахунок клієнту."}},
        {{"IT security policy", "Политика информационной безопасности", "Політика інформаційної безпеки"}, "REG-007",
         {regulations, forms},
         {"Passwords, access rights and backups.", "Пароли, права доступа и резервное копирование.",
          "Паролі, права доступу та резервне копіювання."}},
        {{"Employee handbook", "Памятка сотрудника", "Пам'ятка працівника"}, "HR-001", {},
         {"Working hours, holidays and whom to ask.", "Рабочее время, отпуска и к кому обращаться.",
          "Робочий час, відпустки та до кого звертатися."}},
    };
    int order = 1;
    for (const auto& d : docs) {
      // The fourth value is the order modulo 3, giving 1, 2, 0, 1, 2, 0 for the six documents. The
      // order is advanced on the next line, outside the braced list.
      const int id = Put(TLiteDocument{0, T(d.Name), 0, order % 3, std::string(d.Code), Rtf(d.Name, {d.Text}), order});
      ++order;
      documents_.push_back(id);
      // The handbook has no category and the IT security policy has two.
      for (int c : d.Categories) Put(TLiteDocumentCategory{0, id, c});
      // Every document gets a plain text file named by its code, e.g. "REG-001.txt", holding its
      // name and text.
      Put(TLiteDocumentFiles{0, id, std::string(d.Code) + ".txt", Blob(T(d.Name) + "\n\n" + T(d.Text) + "\n")});
    }
    const Tr portalLink = {"Price list on the web.url", "Прайс-лист на сайте.url", "Прайс-лист на сайті.url"};
    // The first document also gets an internet shortcut file, and the third a bitmap.
    Put(TLiteDocumentFiles{0, documents_[0], T(portalLink), Blob(InternetShortcut("https://www.example.com/prices"))});
    Put(TLiteDocumentFiles{0, documents_[2], "assembly-scheme.bmp",
                           Blob(imaging::EncodeBmp32(PortraitPicture(77, 96)))});
    // A second file beside the policy's text: the card opens several selected files at once.
    const Tr discounts = {"Discounts.csv", "Скидки.csv", "Знижки.csv"};
    // Semicolon-separated table whose header row is translated; the numbers are the same in every
    // language.
    const Tr discountTable = {"Order value;Discount\n1000;2%\n5000;5%\n", "Сумма заказа;Скидка\n1000;2%\n5000;5%\n",
                              "Сума замовлення;Знижка\n1000;2%\n5000;5%\n"};
    Put(TLiteDocumentFiles{0, documents_[0], T(discounts), Blob(T(discountTable))});

    // Responsibles: 0 a worker, 1 a post, 2 a role.
    Put(TLiteDocumentResponsible{0, documents_[0], workerIds_[3], 0});
    // The third value picks the kind of responsible: 0 means the id is a worker, 1 a post, 2 a
    // role.
    Put(TLiteDocumentResponsible{0, documents_[0], postIds_[kSalesManager], 1});
    Put(TLiteDocumentResponsible{0, documents_[1], postIds_[kHeadOfQuality], 1});
    Put(TLiteDocumentResponsible{0, documents_[1], roles_[kAuditorRole], 2});
    Put(TLiteDocumentResponsible{0, documents_[2], postIds_[kForeman], 1});
    Put(TLiteDocumentResponsible{0, documents_[3], workerIds_[20], 0});
    Put(TLiteDocumentResponsible{0, documents_[4], postIds_[kHeadOfIt], 1});
    Put(TLiteDocumentResponsible{0, documents_[5], postIds_[kHrManager], 1});
  }

  // ---- processes ----

  struct FunctionDef {
    // Posts and Roles are indices into postIds_ and roles_, Groups into groups_, Documents into
    // documents_. Each becomes a link row keyed by the function's diagram id.
    Tr Name;
    std::vector<int> Posts;
    std::vector<int> Roles;
    std::vector<int> Groups;      // responsible-group blocks that execute the function
    std::vector<int> Documents;   // document blocks the function uses
    std::vector<int> DocGroups;   // document-group blocks (indices of docCategories_)
    int Controller;               // a post index, or a role / group index by ControllerType
    const char* ControllerType;   // "0" post, "1" role, "3" group
  };

  struct ProcessDef {
    Tr Name;
    int Category;         // index into processCategories_, -1 none
    int Responsible;      // post, role or group index by the type
    int ResponsibleType;  // 0, 1, 3
    std::vector<FunctionDef> Functions;
  };

  // Turns a table index into a saved id by the same type codes as ControllerType: 0 post, 1 role,
  // 3 group. Any other type yields -1.
  int Responsible(int index, int type) const {
    switch (type) {
      case 0: return postIds_.at(index);
      case 1: return roles_.at(index);
      case 3: return groups_.at(index);
    }
    return -1;
  }

  void Processes() {
    struct CategoryDef {
      Tr Name;
      int Parent;
      int Responsible, Type;
    };
    // Parent must name an earlier row. Responsible is read as a post, a role or a group index by
    // Type, so kProjectManagerRole here indexes roles_ and kPurchasingGroup indexes groups_.
    const CategoryDef categories[] = {
        {{"Core processes", "Основные процессы", "Основні процеси"}, -1, kDirector, 0},
        {{"Sales", "Продажи", "Продаж"}, 0, kHeadOfSales, 0},
        {{"Production", "Производство", "Виробництво"}, 0, kProjectManagerRole, 1},
        {{"Support processes", "Вспомогательные процессы", "Допоміжні процеси"}, -1, kPurchasingGroup, 3},
        {{"Finance", "Финансы", "Фінанси"}, 3, kChiefAccountant, 0},
        {{"IT support", "ИТ-поддержка", "ІТ-підтримка"}, 3, kHeadOfIt, 0},
    };
    // Category indexes the category table above, -1 for none. Every process sits in a
    // sub-category, and the hiring process in none.
    const ProcessDef processes[] = {
        {{"Order handling", "Обработка заказа", "Обробка замовлення"}, 1, kHeadOfSales, 0,
         {{{"Receive the customer's order", "Принять заказ клиента", "Прийняти замовлення клієнта"},
           {kSalesManager}, {}, {}, {0}, {}, kHeadOfSales, "0"},
          {{"Check stock and delivery dates", "Проверить наличие и сроки поставки", "Перевірити наявність і терміни постачання"},
           {kEngineer}, {}, {}, {}, {}, kProjectManagerRole, "1"},
          {{"Issue the invoice", "Выставить счёт", "Виставити рахунок"},
           {kAccountant}, {}, {}, {3}, {}, kChiefAccountant, "0"},
          {{"Approve a discount", "Согласовать скидку", "Погодити знижку"},
           {}, {}, {kPurchasingGroup}, {0}, {}, kPurchasingGroup, "3"},
          {{"Ship the goods and confirm delivery", "Отгрузить товар и подтвердить доставку", "Відвантажити товар і підтвердити доставку"},
           {kSalesManager}, {kProjectManagerRole}, {}, {}, {1}, kHeadOfSales, "0"}}},
        {{"Product assembly", "Сборка изделия", "Складання виробу"}, 2, kProjectManagerRole, 1,
         {{{"Plan the production batch", "Спланировать партию", "Спланувати партію"},
           {kProductionManager}, {kProjectManagerRole}, {}, {}, {}, kDirector, "0"},
          {{"Assemble the devices", "Собрать приборы", "Зібрати прилади"},
           {kAssembler, kForeman}, {}, {}, {2}, {2}, kForeman, "0"},
          {{"Inspect the quality", "Проверить качество", "Перевірити якість"},
           {kInspector}, {kAuditorRole}, {kQualityBoard}, {1}, {}, kQualityBoard, "3"},
          {{"Pack the finished goods", "Упаковать готовую продукцию", "Упакувати готову продукцію"},
           {kAssembler}, {}, {}, {}, {}, kSafetyRole, "1"}}},
        {{"Monthly closing", "Закрытие месяца", "Закриття місяця"}, 4, kPurchasingGroup, 3,
         {{{"Collect the primary documents", "Собрать первичные документы", "Зібрати первинні документи"},
           {kAccountant}, {}, {}, {3}, {}, kChiefAccountant, "0"},
          {{"Reconcile the accounts", "Сверить счета", "Звірити рахунки"},
           {kChiefAccountant}, {kBudgetOwnerRole}, {}, {}, {}, kBudgetOwnerRole, "1"},
          {{"Prepare the management report", "Подготовить управленческий отчёт", "Підготувати управлінський звіт"},
           {kChiefAccountant, kDeputy}, {}, {}, {}, {0}, kDirector, "0"}}},
        {{"User support request", "Обращение пользователя в поддержку", "Звернення користувача до підтримки"}, 5,
         kHeadOfIt, 0,
         {{{"Register the request", "Зарегистрировать обращение", "Зареєструвати звернення"},
           {kSysAdmin}, {}, {}, {}, {}, kHeadOfIt, "0"},
          {{"Solve the problem", "Решить проблему", "Розв'язати проблему"},
           {kProgrammer, kSysAdmin}, {}, {kChangeBoard}, {4}, {}, kChangeBoard, "3"},
          {{"Confirm the solution with the user", "Подтвердить решение с пользователем", "Підтвердити рішення з користувачем"},
           {kSysAdmin}, {}, {}, {}, {}, kHeadOfIt, "0"}}},
        {{"Hiring a new employee", "Приём нового сотрудника", "Прийом нового працівника"}, -1, kHrManager, 0,
         {{{"Publish the vacancy", "Опубликовать вакансию", "Опублікувати вакансію"},
           {kRecruiter}, {}, {}, {}, {}, kHrManager, "0"},
          {{"Interview the candidates", "Провести собеседования", "Провести співбесіди"},
           {kHrManager}, {kMentorRole}, {}, {}, {}, kDeputy, "0"},
          {{"Prepare the employment documents", "Оформить документы о приёме", "Оформити документи про прийом"},
           {kHrManager}, {}, {}, {5}, {}, kHrManager, "0"}}},
    };

    int order = 1;
    for (const auto& c : categories) {
      TLiteProcessCategories cat;
      // The parent id comes from processCategories_ while it is filled, so a parent row must come
      // earlier.
      cat.CategoryParentID = c.Parent < 0 ? -1 : processCategories_.at(c.Parent);
      cat.CategoryName = T(c.Name);
      cat.CategoryResponsible = Responsible(c.Responsible, c.Type);
      cat.CategoryResposponsibleType = c.Type;
      cat.ElementOrder = order++;
      processCategories_.push_back(Put(cat));
    }
    // Category diagrams show the processes of the category as blocks.
    for (std::size_t c = 0; c < std::size(categories); ++c) {
      std::vector<DiagramBlock> blocks;
      int k = 0;
      for (const auto& p : processes)
        if (p.Category == static_cast<int>(c))
          blocks.push_back({"TFlowActionBlock", "P" + std::to_string(++k), T(p.Name), 40, 40 + 100 * (k - 1)});
      if (blocks.empty()) continue;
      // The category was saved without a diagram; it is read back and only CategoryData is
      // updated.
      auto cat = m_.Find<TLiteProcessCategories>(processCategories_[c]);
      cat->CategoryData = Blob(DiagramStream(blocks));
      m_.Update(*cat, {"CategoryData"});
    }

    order = 1;
    for (const auto& p : processes) Process(p, order++);
  }

  void Process(const ProcessDef& p, int order) {
    TLiteProcesses proc;
    proc.ProcessName = T(p.Name);
    // The code is numbered by order, e.g. "PR-2" for the second process.
    proc.CategoryId = p.Category < 0 ? -1 : processCategories_.at(p.Category);
    proc.ProcessCode = "PR-" + std::to_string(order);
    proc.ProcessResposponsible = Responsible(p.Responsible, p.ResponsibleType);
    proc.ProcessResposponsibleType = p.ResponsibleType;
    proc.ProcessFrequency = 1;
    // Frequency type cycles by order; the start time is noon, 189 days ago for the first process
    // and 11 days later for each one after.
    proc.ProcessFrequencyType = order % 3;
    proc.ProcessSaveHistory = true;
    proc.ProcessDateTime = Day(-200 + order * 11) + 0.5;
    proc.ElementOrder = order;

    std::vector<DiagramBlock> blocks;
    for (std::size_t f = 0; f < p.Functions.size(); ++f) {
      // The first function is an input block, functions with a responsible group are decision
      // blocks, and the rest are action blocks. Blocks stack 110 units apart from Top 40.
      const char* cls = f == 0 ? "TFlowInputBlock" : (p.Functions[f].Groups.empty() ? "TFlowActionBlock" : "TFlowDecisionBlock");
      // Block names F1, F2, ... equal the FunctionID of the function rows below. That match ties
      // each function's text, files and participants to its diagram block.
      blocks.push_back({cls, "F" + std::to_string(f + 1), T(p.Functions[f].Name), 60, 40 + 110 * static_cast<int>(f)});
    }
    proc.ProcessData = Blob(DiagramStream(blocks));
    const int processId = Put(proc);
    processes_.push_back(processId);

    // One counter for all group, document and document-group blocks of a process, so their ids are
    // unique within it. In order handling it gives D1, D2, G3, D4 and C5.
    int blockNo = 0;
    for (std::size_t f = 0; f < p.Functions.size(); ++f) {
      const FunctionDef& fd = p.Functions[f];
      const std::string functionId = "F" + std::to_string(f + 1);
      TLiteProcessFunctionsBlocks block;
      block.ProcessId = processId;
      block.FunctionName = T(fd.Name);
      // The number is the process order and the function position, e.g. "2.3" for the third
      // function of the second process.
      block.FunctionNumber = std::to_string(order) + "." + std::to_string(f + 1);
      block.KeyFunction = f == 0;
      block.Frequency = 1;
      // Durations grow by 15 per function: 30, 45, 60 stored as a number, and 60, 75, 90 stored as
      // text.
      block.Duration = 30 + static_cast<int>(f) * 15;
      block.AllowedDuration = std::to_string(60 + static_cast<int>(f) * 15);
      const std::string type = fd.ControllerType;
      // "0" resolves a post and "1" a role; every other type string is treated as a group index.
      block.ControllerID = type == "0" ? postIds_.at(fd.Controller) : type == "1" ? roles_.at(fd.Controller) : groups_.at(fd.Controller);
      block.ControllerType = type;
      block.Info = T(fd.Name) + ": " +
                   T({"see the long description.", "см. подробное описание.", "див. докладний опис."});
      block.FunctionID = functionId;
      // Only the first function of each process gets a checklist file and a picture. Their saved
      // ids are kept as text, owned by the administrator, 30 days ago at 09:36.
      if (f == 0) {
        const int fileId = Put(TLiteProcessFunctionFiles{
            0, T({"Checklist.txt", "Контрольный список.txt", "Контрольний список.txt"}),
            Blob(T(fd.Name) + "\n- 1\n- 2\n- 3\n"), userIds_[kAdminUser], Day(-30) + 0.4});
        block.FileID = std::to_string(fileId);
        const int pictureId = Put(TLiteProcessFunctionPictures{
            0, "scheme-" + std::to_string(order) + ".bmp",
            Blob(imaging::EncodeBmp32(PortraitPicture(1000 + static_cast<std::uint64_t>(order), 96))),
            userIds_[kAdminUser], Day(-30) + 0.4});
        block.PictureID = std::to_string(pictureId);
      }
      Put(block);
      // The long description is keyed by process and function id, not by the block row's id.
      Put(TLiteProcessFunctionTextData{
          0, processId, functionId,
          Rtf(fd.Name, {{"Purpose: the step is done the same way every time, by the people named on the diagram.",
                         "Цель: шаг выполняется всегда одинаково теми, кто указан на схеме.",
                         "Мета: крок виконується завжди однаково тими, хто зазначений на схемі."},
                        {"Result: the next step can start.", "Результат: можно начинать следующий шаг.",
                         "Результат: можна починати наступний крок."}})});

      // Each participant becomes a link row of the process and the function id. Groups, documents
      // and document groups also get a block row of their own, linked by its block id.
      for (int post : fd.Posts) Put(TLiteProcessPostIDFunctionIDBlocks{0, processId, postIds_.at(post), functionId});
      for (int role : fd.Roles) Put(TLiteProcessRoleIDFunctionIDBlocks{0, processId, roles_.at(role), functionId});
      for (int group : fd.Groups) {
        const std::string blockId = "G" + std::to_string(++blockNo);
        Put(TLiteProcessResponsibleGroupsBlocks{0, processId, groups_.at(group), true, blockId});
        Put(TLiteProcessResponsibleGroupIDFunctionIDBlocks{0, processId, blockId, functionId});
      }
      for (int doc : fd.Documents) {
        const std::string blockId = "D" + std::to_string(++blockNo);
        Put(TLiteProcessDocumentsBlocks{0, processId, documents_.at(doc), -1, blockId});
        Put(TLiteProcessDocumentIDFunctionIDBlocks{0, processId, blockId, functionId});
      }
      for (int cat : fd.DocGroups) {
        const std::string blockId = "C" + std::to_string(++blockNo);
        Put(TLiteProcessDocumentGroupsBlocks{0, processId, docCategories_.at(cat), -1, blockId});
        Put(TLiteProcessDocumentGroupIDFunctionIDBlocks{0, processId, blockId, functionId});
      }
    }
    // A connector block of the diagram: stored without a function name, never listed as a function.
    TLiteProcessFunctionsBlocks connector;
    connector.ProcessId = processId;
    // The connector takes the id X1, which differs from every function and participant block id.
    connector.FunctionID = "X1";
    Put(connector);
  }

  // ---- schemes ----

  void Schemes() {
    const int interactionCat = Put(TLiteInteractionCategories{0, -1, T({"Customer interactions", "Взаимодействие с клиентами", "Взаємодія з клієнтами"}), 1});
    const int interactionCat2 = Put(TLiteInteractionCategories{0, -1, T({"Internal interactions", "Внутреннее взаимодействие", "Внутрішня взаємодія"}), 2});
    const Tr i1 = {"Order intake", "Приём заказов", "Приймання замовлень"};
    const Tr i2 = {"Service desk", "Служба поддержки", "Служба підтримки"};
    // Each interaction carries a one-block diagram of its own name. The third is uncategorised
    // with no diagram.
    interactions_.push_back(Put(TLiteInteractions{0, T(i1), interactionCat, 0, Blob(DiagramStream({{"TFlowActionBlock", "I1", T(i1)}})), 1}));
    interactions_.push_back(Put(TLiteInteractions{0, T(i2), interactionCat2, 0, Blob(DiagramStream({{"TFlowActionBlock", "I1", T(i2)}})), 2}));
    interactions_.push_back(Put(TLiteInteractions{0, T({"Supplier meetings", "Встречи с поставщиками", "Зустрічі з постачальниками"}), -1, 0, {}, 3}));

    const int movementCat = Put(TLiteMovementCategories{0, -1, T({"Goods flows", "Товарные потоки", "Товарні потоки"}), 1});
    const Tr m1 = {"Finished goods to the warehouse", "Готовая продукция на склад", "Готова продукція на склад"};
    const Tr m2 = {"Components from the supplier", "Комплектующие от поставщика", "Комплектуючі від постачальника"};
    // The first movement is tied to the foreman post and to the second process (product assembly)
    // and names the assembly shop. The second has no category, post or process and no diagram.
    movements_.push_back(Put(TLiteMovements{0, T(m1), movementCat, 0, postIds_[kForeman], 0, processes_[1],
                                            T(kSubdivisions[3].Name), Blob(DiagramStream({{"TFlowDataBlock", "M1", T(m1)}})), 1}));
    movements_.push_back(Put(TLiteMovements{0, T(m2), -1, 0, -1, -1, -1, T(kEnvironments.Items[3]), {}, 2}));

    const int chartCat = Put(TLiteOrgChartCategories{0, -1, T({"Company charts", "Схемы компании", "Схеми компанії"}), 1});
    const Tr c1 = {"Company structure", "Структура компании", "Структура компанії"};
    const Tr c2 = {"Production structure", "Структура производства", "Структура виробництва"};
    // The company chart starts at the company node and the production chart at the production
    // subdivision, each with a single block.
    orgCharts_.push_back(Put(TLiteOrgCharts{0, T(c1), chartCat, 0, companyId_, Blob(DiagramStream({{"TFlowActionBlock", "O1", T(kCompany)}})), 1}));
    orgCharts_.push_back(Put(TLiteOrgCharts{0, T(c2), chartCat, 0, subdivisionIds_[2], Blob(DiagramStream({{"TFlowActionBlock", "O1", T(kSubdivisions[2].Name)}})), 2}));
  }

  // ---- report templates ----

  void Templates() {
    struct Rule {
      // Code is a rule kind and Element the saved id it points at. Most rules use -1; a few point
      // at the sales subdivision, the company, a document category, a document or a process
      // category.
      int Code;
      int Element;
    };
    struct TemplateDef {
      Tr Name;
      int StoredKind;
      int Status;
      std::vector<Rule> Rules;
    };
    // Position matters: Access gives the guest rows for templates_[4] (worker card) and
    // templates_.back() (staff headcount). The equipment passport's kind is 21 plus the first
    // reference's id, the same number its metric field uses as object.
    const std::vector<TemplateDef> templates = {
        {{"Post profile", "Профиль должности", "Профіль посади"}, 1, 0, {{0, -1}}},
        {{"Posts of the subdivision", "Должности подразделения", "Посади підрозділу"}, 1, 0, {{1, subdivisionIds_[1]}, {2, companyId_}}},
        {{"Subdivision staff list", "Штатное расписание подразделения", "Штатний розпис підрозділу"}, 2, 0, {{1, -1}}},
        {{"Company structure report", "Отчёт о структуре компании", "Звіт про структуру компанії"}, 3, 0, {{2, -1}}},
        {{"Worker card", "Карточка сотрудника", "Картка працівника"}, 4, 0, {{4, -1}}},
        {{"Draft worker report", "Черновик отчёта о сотруднике", "Чернетка звіту про працівника"}, 4, 1, {{4, -1}}},
        {{"Document register", "Реестр документов", "Реєстр документів"}, 5, 0, {{6, docCategories_[0]}, {5, documents_[3]}}},
        {{"Subject passport", "Паспорт объекта", "Паспорт об'єкта"}, 6, 0, {{7, -1}}},
        {{"Software register", "Реестр программ", "Реєстр програм"}, 7, 0, {{9, -1}}},
        {{"Resource usage", "Использование ресурсов", "Використання ресурсів"}, 8, 0, {{11, -1}}},
        {{"Role description", "Описание роли", "Опис ролі"}, 9, 0, {}},
        {{"Process description", "Описание процесса", "Опис процесу"}, 10, 0, {{15, -1}}},
        {{"Processes of the sales category", "Процессы категории продаж", "Процеси категорії продажу"}, 10, 0, {{16, processCategories_[1]}}},
        {{"Competence profile", "Профиль компетенции", "Профіль компетенції"}, 11, 0, {{17, -1}}},
        {{"Information flow report", "Отчёт об информационных потоках", "Звіт про інформаційні потоки"}, 12, 0, {{19, -1}}},
        {{"External environment report", "Отчёт о внешней среде", "Звіт про зовнішнє середовище"}, 13, 0, {{21, -1}}},
        {{"Responsible group members", "Состав ответственной группы", "Склад відповідальної групи"}, 14, 0, {{23, -1}}},
        {{"Interaction scheme report", "Отчёт по схеме взаимодействия", "Звіт за схемою взаємодії"}, 15, 0, {}},
        {{"Movement scheme report", "Отчёт по схеме перемещений", "Звіт за схемою переміщень"}, 16, 0, {}},
        {{"Org chart report", "Отчёт по оргсхеме", "Звіт за оргсхемою"}, 17, 0, {}},
        {{"Function card report", "Карточка функции", "Картка функції"}, 18, 0, {}},
        {{"Profession requirements", "Требования профессии", "Вимоги професії"}, 19, 0, {{25, -1}}},
        {{"Personal quality report", "Отчёт о личном качестве", "Звіт про особисту якість"}, 20, 0, {{27, -1}}},
        {{"Equipment passport", "Паспорт оборудования", "Паспорт обладнання"}, references_[0] + 21, 0, {}},
        {{"Organisation summary", "Сводка по организации", "Зведення по організації"}, 0, 0, {}},
        {{"Staff headcount", "Численность персонала", "Чисельність персоналу"}, 0, 0, {}},
    };
    for (const auto& t : templates) {
      // Each body only records the kind, e.g. `<template kind="4"/>` for the worker card and its
      // draft, which differs only in status 1.
      const int id = Put(TLiteTemplates{0, T(t.Name), t.StoredKind, t.Status, Blob("<template kind=\"" + std::to_string(t.StoredKind) + "\"/>")});
      templates_.push_back(id);
      for (const auto& r : t.Rules) Put(TLiteTemplateApplyList{0, id, r.Code, r.Element});
    }
  }

  // ---- metrics ----

  void Metrics() {
    struct FieldDef {
      Tr Name;
      // Object is the kind of element the metric belongs to. Type picks the value table in Values:
      // 48 real, 49 text, 50 yes/no, 51 file. Mask is set only for the real types.
      int Object;
      int Type;
      std::optional<std::string> Mask;
    };
    const FieldDef fields[] = {
        {{"Sales volume, thousand", "Объём продаж, тыс.", "Обсяг продажу, тис."}, 0, 48, "0.00"},
        {{"Customer satisfaction score", "Оценка удовлетворённости клиентов", "Оцінка задоволеності клієнтів"}, 3, 48, "0.0"},
        {{"Weekly status report", "Еженедельный отчёт о состоянии", "Щотижневий звіт про стан"}, 9, 49, std::nullopt},
        {{"Workplace safety check passed", "Проверка охраны труда пройдена", "Перевірку охорони праці пройдено"}, 1, 50, std::nullopt},
        {{"Monthly quality report file", "Файл ежемесячного отчёта о качестве", "Файл щомісячного звіту про якість"}, 4, 51, std::nullopt},
        {{"Equipment check note", "Отметка о проверке оборудования", "Позначка про перевірку обладнання"}, 21 + references_[0], 49, std::nullopt},
    };
    int order = 1;
    // fields_ follows the table, so trigger Field values index both fields and fields_.
    for (const auto& f : fields) fields_.push_back(Put(TLiteUserFields{0, T(f.Name), f.Object, f.Type, f.Mask, order++}));

    const Tr thousand = {"thousand", "тыс.", "тис."};
    const Tr points = {"points", "баллов", "балів"};
    // Plan settings per field and element: the sales volume for the sales manager post and for the
    // head of sales post, and the satisfaction score for worker 4.
    const TLiteUserFieldMetric settings[] = {
        {0, T(thousand), true, true, true, 120, 150, 80, fields_[0], postIds_[kSalesManager]},
        {0, T(thousand), true, false, false, 300, 0, 0, fields_[0], postIds_[kHeadOfSales]},
        {0, T(points), true, true, true, 4.5, 5, 3.5, fields_[1], workerIds_[4]},
    };
    for (const auto& s : settings) {
      Put(s);
      // Kept by (field id, element id) so Values can copy the plan and its bounds into each real
      // value it makes.
      plans_[{s.UserFieldId, s.ElementId}] = s;
    }

    struct TriggerDef {
      int User, Field, Element, Type;
      double Time;  // time of day
      int Delay;
      int Frequency = 1;
      bool IgnoreWeekends = false;
      std::vector<int> Days = {};  // weekdays 1..7 for type 2, days of the month for type 3
      bool LastDay = false;
    };
    // User indexes userIds_ through UserIndex, Field indexes fields, and Element is already a
    // saved id of the kind the field's object implies.
    const TriggerDef triggers[] = {
        {kAdminUser, 0, postIds_[kHeadOfSales], 0, 9.0 / 24, 1},
        {kSalesHeadUser, 0, postIds_[kHeadOfSales], 0, 18.0 / 24, 2},
        {kSalesHeadUser, 2, processes_[0], 2, 10.0 / 24, 3, 1, false, {1, 4}},
        {kSalesUser, 0, postIds_[kSalesManager], 0, 17.5 / 24, 1},
        {kSalesUser, 1, workerIds_[4], 1, 12.0 / 24, 1, 3, true},
        {kEngineerUser, 3, subdivisionIds_[3], 2, 0.0, 0, 1, false, {5}},
        {kEngineerUser, 5, userElements_[0], 1, 8.0 / 24, 2, 7},
        {kAccountantUser, 4, documents_[1], 3, 9.5 / 24, 5, 1, false, {1, 15}, true},
        {kProgrammerUser, 2, processes_[3], 3, 16.0 / 24, 3, 1, false, {10, 20, 30}, true},
        {kProgrammerUser, 3, subdivisionIds_[6], 0, 0.0, 0},
    };
    int n = 0;
    for (const auto& t : triggers) {
      TLiteUserFieldMetricTrigger tr;
      tr.TriggerType = t.Type;
      // Triggers start 45 days before today at their time of day, the same span Values fills, and
      // end a year after today.
      tr.TriggerStartDate = Day(-45) + t.Time;
      tr.TriggerEndDate = Day(365);
      tr.TriggerFrequencyDays = t.Frequency;
      tr.TriggerIgnoreWeekends = t.IgnoreWeekends;
      // Pointers to the weekday and month-day flags, so the 1-based day numbers of the table can
      // set them by index: weekday 1 is Mon, month day 15 is n15. Any day outside 1 to 7 or 1 to
      // 31 indexes past the arrays.
      bool* week[] = {&tr.Mon, &tr.Tue, &tr.Wed, &tr.Thu, &tr.Fri, &tr.Sat, &tr.Sun};
      bool* month[] = {&tr.n1,  &tr.n2,  &tr.n3,  &tr.n4,  &tr.n5,  &tr.n6,  &tr.n7,  &tr.n8,  &tr.n9,  &tr.n10, &tr.n11,
                       &tr.n12, &tr.n13, &tr.n14, &tr.n15, &tr.n16, &tr.n17, &tr.n18, &tr.n19, &tr.n20, &tr.n21, &tr.n22,
                       &tr.n23, &tr.n24, &tr.n25, &tr.n26, &tr.n27, &tr.n28, &tr.n29, &tr.n30, &tr.n31};
      for (int d : t.Days) *(t.Type == 2 ? week[d - 1] : month[d - 1]) = true;
      tr.LastDayOfMonth = t.LastDay;
      tr.UserFieldId = fields_[t.Field];
      // The object comes from the field definition so each value row can repeat it.
      tr.UserFieldObject = fields[t.Field].Object;
      tr.ElementId = t.Element;
      tr.UserId = userIds_[t.User];
      tr.AllowedDelayDays = t.Delay;
      // Put saves a copy, so the new id is stored back before the trigger goes to Values.
      tr.Id = Put(tr);
      // The trigger's position, 0 to 9, seeds Values so the triggers miss different slots and get
      // different curves.
      Values(tr, fields[t.Field].Type, n++);
    }
  }

  // Values for most past slots of a trigger; the latest few stay open, so the filling page has work to show.
  void Values(const TLiteUserFieldMetricTrigger& t, int type, int seed) {
    // k counts the days that have at least one slot; one value is made per such day at
    // TriggerSlotTime. Days -2 to 0 are never filled.
    int k = 0;
    for (int d = -45; d <= -3; ++d) {
      const datetime::TDateTime day = Day(d);
      const int slots = TriggerSlotsOnDay(t, day);
      if (slots == 0) continue;
      ++k;
      // For seed 0 the slot days k = 4, 8, 12, ... stay empty; for seed 1 the days k = 3, 7, 11,
      // ....
      if ((k + seed) % 4 == 0) continue;  // a missed slot now and then
      const datetime::TDateTime at = TriggerSlotTime(t, day);
      switch (type) {
        case 48: {
          // Values and their plan as they were when the value was entered.
          const auto plan = plans_.find({t.UserFieldId, t.ElementId});
          // Without a plan the value-initialised setting is used, so plan and bounds are stored as
          // zero and the base falls back to 100.
          const TLiteUserFieldMetric p = plan == plans_.end() ? TLiteUserFieldMetric{} : plan->second;
          const double base = p.PlannedValueData > 0 ? p.PlannedValueData : 100;
          // Swings between 0.75 and 1.25 of the base, rounded to cents. With base 120, k = 1 and
          // seed 0: sin 0.7 = 0.6442, 120 × 1.1611 = 139.33.
          const double v = std::round(base * (1 + 0.25 * std::sin(0.7 * k + seed)) * 100) / 100;
          Put(TLiteUserFieldMetricDataReal{0, at, t.UserId, v, p.PlannedValueData, p.UpperValueData, p.LowerValueData,
                                           t.UserFieldId, t.UserFieldObject, t.ElementId});
          break;
        }
        case 49:
          Put(TLiteUserFieldMetricDataString{
              0, at, t.UserId,
              T({"Everything goes to plan.", "Всё идёт по плану.", "Усе йде за планом."}) + " #" + std::to_string(k),
              t.UserFieldId, t.UserFieldObject, t.ElementId});
          break;
        case 50:
          // Every fifth slot day records false, the others true.
          Put(TLiteUserFieldMetricDataBoolean{0, at, t.UserId, k % 5 != 0, t.UserFieldId, t.UserFieldObject, t.ElementId});
          break;
        case 51:
          Put(TLiteUserFieldMetricDataFile{0, at, t.UserId, "quality-report-" + std::to_string(k) + ".txt",
                                           Blob(T({"Quality report", "Отчёт о качестве", "Звіт про якість"}) + "\n"),
                                           t.UserFieldId, t.UserFieldObject, t.ElementId});
          break;
      }
    }
  }

  // ---- messages ----

  void Messages() {
    struct MessageDef {
      int From, To;
      int DaysAgo;
      double Time;
      bool Read;
      Tr Text;
    };
    const MessageDef messages[] = {
        {kAdminUser, kSalesHeadUser, 12, 0.40, true, {"Good morning! Please send me the sales plan for next month.", "Доброе утро! Пришлите, пожалуйста, план продаж на следующий месяц.", "Доброго ранку! Надішліть, будь ласка, план продажу на наступний місяць."}},
        {kSalesHeadUser, kAdminUser, 12, 0.42, true, {"Good morning, it will be ready by Friday.", "Доброе утро, будет готов к пятнице.", "Доброго ранку, буде готовий до п'ятниці."}},
        {kSalesHeadUser, kSalesUser, 6, 0.55, true, {"Please check the order of the city hospital.", "Проверьте, пожалуйста, заказ городской больницы.", "Перевірте, будь ласка, замовлення міської лікарні."}},
        {kSalesUser, kSalesHeadUser, 6, 0.58, true, {"Checked: the delivery date is confirmed.", "Проверил: срок поставки подтверждён.", "Перевірив: термін постачання підтверджено."}},
        {kEngineerUser, kProgrammerUser, 3, 0.47, false, {"The test stand program hangs after the update.", "Программа испытательного стенда зависает после обновления.", "Програма випробувального стенда зависає після оновлення."}},
        {kAccountantUser, kAdminUser, 2, 0.63, false, {"The monthly report is in the documents.", "Ежемесячный отчёт лежит в документах.", "Щомісячний звіт лежить у документах."}},
        {kAdminUser, kSalesUser, 1, 0.38, false, {"Welcome to the portal! Your metrics are on the filling page.", "Добро пожаловать на портал! Ваши показатели на странице заполнения.", "Ласкаво просимо на портал! Ваші показники на сторінці заповнення."}},
        {kProgrammerUser, kEngineerUser, 0, 0.35, false, {"Fixed, please try again.", "Исправил, попробуйте ещё раз.", "Виправив, спробуйте ще раз."}},
    };
    for (const auto& msg : messages) {
      // Time is a fraction of the day (0.40 is 09:36) and is cut to whole seconds.
      const datetime::TDateTime at = datetime::TruncToSecond(Day(-msg.DaysAgo) + msg.Time);
      Message(userIds_[msg.From], userIds_[msg.To], T(msg.Text), at, msg.Read);
    }
    // A long message goes in pieces of MessagePieceLength characters, all with one time.
    std::string longText;
    const std::string sentence =
        T({"Minutes of the quality meeting: defects fell, the new inspection plan starts on Monday. ",
           "Протокол совещания по качеству: брак снизился, новый план контроля действует с понедельника. ",
           "Протокол наради з якості: браку поменшало, новий план контролю діє з понеділка. "});
    while (CodePointCount(longText) < 1500) longText += sentence;
    const datetime::TDateTime at = datetime::TruncToSecond(Day(-4) + 0.6);
    // All pieces share one time and go from the administrator to the engineer, already read. None
    // splits a multi-byte character.
    for (const auto& piece : SplitCodePoints(longText, MessagePieceLength))
      Message(userIds_[kAdminUser], userIds_[kEngineerUser], piece, at, true);
  }

  void Message(int from, int to, std::string text, datetime::TDateTime at, bool read) {
    TLiteMessages m;
    m.FromUserId = from;
    m.ToUserId = to;
    // The sender's copy is always read; only the recipient's flag comes from the table.
    m.FromMessageRead = true;
    m.ToMessageRead = read;
    m.MessageName = std::move(text);
    m.ElementType = -1;
    m.ElementId = -1;
    m.ActionDateTime = at;
    Put(m);
  }

  static std::size_t CodePointCount(const std::string& s) {
    std::size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), i.e. one per character:
    // "Да" is four bytes and two code points.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  }
  // Cuts at character starts once piece code points are collected, then flushes the rest at the
  // end. With piece 3, "abcdefg" gives "abc", "def", "g". An empty string gives no pieces; a piece
  // of 0 or less gives the whole string as one piece.
  static std::vector<std::string> SplitCodePoints(const std::string& s, int piece) {
    std::vector<std::string> out;
    std::size_t start = 0, count = 0;
    // The loop runs to s.size() inclusive so the end counts as a boundary and the last piece is
    // flushed.
    for (std::size_t i = 0; i <= s.size(); ++i) {
      const bool boundary = i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
      if (!boundary) continue;
      if (count == static_cast<std::size_t>(piece) || i == s.size()) {
        if (i > start) out.push_back(s.substr(start, i - start));
        start = i;
        count = 0;
      }
      ++count;
    }
    return out;
  }

  // ---- access ----

  void Access() {
    // Ordinary users: every module at level 4 (whole module, item level 2), with a few modules at level 0 where
    // the per-item rows decide. The administrator's levels are fixed by the portal.
    for (int u = kSalesHeadUser; u <= kProgrammerUser; ++u)
      for (int module = 1; module <= 29; ++module) {
        int level = 4;
        // The sales manager user gets level 0 for modules 6 and 7, and the engineer user for
        // module 1, so the per-item rows below decide for them.
        if (u == kSalesUser && (module == 6 || module == 7)) level = 0;
        if (u == kEngineerUser && module == 1) level = 0;
        if (u == kAccountantUser && module == 22) level = 3;
        if (u == kProgrammerUser && module == 2) level = 2;
        Put(TLiteUsersAccess{0, userIds_[u], module, level});
      }
    const int sales = userIds_[kSalesUser];
    // Per-item levels for the sales manager user, on processes and documents.
    Put(TLiteProcessAccess{0, processes_[0], sales, 2});
    Put(TLiteProcessAccess{0, processes_[4], sales, 1});
    Put(TLiteDocumentAccess{0, documents_[0], sales, 2});
    Put(TLiteDocumentAccess{0, documents_[3], sales, 1});
    Put(TLiteDocumentAccess{0, documents_[5], sales, 0});
    const int engineer = userIds_[kEngineerUser];
    Put(TLiteOrgAccess{0, companyId_, engineer, 0});           // inherited by everything below
    Put(TLiteOrgAccess{0, subdivisionIds_[2], engineer, 2});   // production and below: full
    // Every user from the administrator to the programmer gets level 4 on both user references.
    for (int u = kAdminUser; u <= kProgrammerUser; ++u)
      for (int ref : references_) Put(TLiteUserReferencesAccess{0, ref, userIds_[u], 4});

    // The guest has every module at level 0: only the per-item rows below give access.
    const int guest = userIds_[kGuestUser];
    // Only the guest's per-item rows below give it access.
    for (int module = 1; module <= 29; ++module) Put(TLiteUsersAccess{0, guest, module, 0});
    Put(TLiteOrgAccess{0, subdivisionIds_[1], guest, 1});
    Put(TLiteWorkerAccess{0, workerIds_[3], guest, 1});
    Put(TLiteWorkerAccess{0, workerIds_[4], guest, 0});
    Put(TLiteCompetenceAccess{0, competencies_[0], guest, 1});
    Put(TLiteInfoAccess{0, info_[0], guest, 0});
    Put(TLiteEnvironmentAccess{0, environments_[1], guest, 1});
    Put(TLiteProcessAccess{0, processes_[0], guest, 0});
    Put(TLiteDocumentAccess{0, documents_[0], guest, 0});
    Put(TLiteRoleAccess{0, roles_[0], guest, 0});  // the group and the roles below it
    Put(TLiteResponsibleGroupAccess{0, groups_[0], guest, 0});
    Put(TLiteSubjectAccess{0, subjects_[0], guest, 1});
    Put(TLiteSoftAccess{0, soft_[1], guest, 0});
    Put(TLiteResourcesAccess{0, resources_[0], guest, 0});
    Put(TLiteInteractionAccess{0, interactions_[0], guest, 0});
    // templates_.back() is the staff headcount template.
    Put(TLiteTemplateAccess{0, templates_.back(), guest, 0});
    Put(TLiteTemplateAccess{0, templates_[4], guest, 1});
    Put(TLiteMovementAccess{0, movements_[0], guest, 0});
    Put(TLiteOrgChartAccess{0, orgCharts_[0], guest, 0});
    Put(TLiteProfessionAccess{0, professions_[0], guest, 1});
    Put(TLitePersonalQualityAccess{0, qualities_[0], guest, 0});
    Put(TLiteUserReferencesAccess{0, references_[0], guest, 0});
    Put(TLiteUserElementAccess{0, userElements_[0], guest, 1});
    Put(TLiteUserElementAccess{0, userElements_[2], guest, 0});
  }

  // The manager receives every row. The options give language, today and pass phrase; both must
  // outlive the builder.
  orm::TObjectManager& m_;
  const DemoOptions& o_;
  PasswordCodec codec_;

  // Saved ids, each vector in the order of its table, so table indices and enums index them
  // directly.
  int companyId_ = 0;
  std::vector<int> subdivisionIds_, postIds_, staffOfWorker_, workerIds_, userIds_;
  std::vector<int> competencies_, professions_, qualities_, info_, environments_, subjects_, soft_, resources_, groups_;
  std::vector<int> roles_, references_, userElements_, documents_, docCategories_;
  std::vector<int> processCategories_, processes_, interactions_, movements_, orgCharts_, templates_, fields_;
  std::map<std::pair<int, int>, TLiteUserFieldMetric> plans_;  // by metric and element
};

}  // namespace

// A function-local static, built once on first use, naming the database file of each language.
const std::vector<DemoDatabaseFile>& DemoDatabaseFiles() {
  static const std::vector<DemoDatabaseFile> files = {
      {DemoLanguage::Russian, "Демонстрационная база (на русском).sqlite"},
      {DemoLanguage::English, "Demo Database (English).sqlite"},
      {DemoLanguage::Ukrainian, "Демонстраційна база (українською).sqlite"},
  };
  return files;
}

// Chooses names as Users does, but reads the language field directly: any value other than English
// or Russian gives Ukrainian, where T falls back to English. Passwords are the plain table
// strings, not encoded.
std::vector<DemoUser> DemoUsers(DemoLanguage language) {
  std::vector<DemoUser> out;
  for (const auto& u : kUsers) {
    const Tr& name = u.Worker >= 0 && !u.Administrator ? kWorkers[u.Worker].Name : u.Name;
    const char* text = language == DemoLanguage::English ? name.En : language == DemoLanguage::Russian ? name.Ru : name.Uk;
    out.push_back({text, u.Password, u.Administrator});
  }
  return out;
}

void FillDemoOrganisation(orm::TObjectManager& manager, const DemoOptions& options) {
  // A temporary builder runs the whole sequence once against the given manager.
  Builder(manager, options).Run();
}

}  // namespace tools
